// The game's dialogs as the page's own: the names dialog and its limit message, and About.
import { $ } from './shared.js';
import { canvas, stage } from './canvas.js';
import { limitNameEdit, characterCount } from './names.js';

const kMaxNameCharacters = 20;
const kBelowClientBottom = 40;

// Shows a modal dialog and settles when it closes; the game waits on it as on the desktop's modal loop.
// The keyboard goes back where it was.
export function showModal(dialog, place) {
  const before = document.activeElement;
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => {
      const back = before && before !== document.body && before.isConnected ? before : canvas;
      back.focus({ preventScroll: true });
      resolve(dialog.returnValue);
    }, { once: true });
    dialog.returnValue = '';
    dialog.showModal();
    if (place) place(dialog);
  });
}

export const namesDialog = {
  init() {
    for (const edit of [$('name-a'), $('name-b')]) {
      edit.dataset.accepted = '';
      edit.addEventListener('input', () => {
        const limited = limitNameEdit(edit.dataset.accepted, edit.value, kMaxNameCharacters, edit.selectionStart);
        if (limited.text !== edit.value) {
          edit.value = limited.text;
          edit.setSelectionRange(limited.cursor, limited.cursor);
        }
        edit.dataset.accepted = edit.value;
      });
    }
    $('names-cancel').addEventListener('click', () => $('names-dialog').close('cancel'));
    $('names-ok').addEventListener('click', async (e) => {
      // Names given to the dialog longer than the limit stay as they are until OK refuses them.
      for (const edit of [$('name-a'), $('name-b')]) {
        if (characterCount(edit.value) > kMaxNameCharacters) {
          e.preventDefault();
          await showModal($('names-limit'));
          edit.focus();
          edit.select();
          return;
        }
      }
    });
  },
  async run(nameA, nameB, clientWidth, clientHeight) {
    const dialog = $('names-dialog');
    for (const [edit, name] of [[$('name-a'), nameA], [$('name-b'), nameB]]) {
      edit.value = name;
      edit.dataset.accepted = name;
    }
    // Its right edge at the client width and its bottom edge 40 pixels below the client height, moved as
    // little as needed to lie inside the page so that its buttons can be reached.
    const place = (d) => {
      const origin = stage.getBoundingClientRect();
      const x = origin.left + clientWidth - d.offsetWidth;
      const y = origin.top + clientHeight + kBelowClientBottom - d.offsetHeight;
      d.style.left = `${Math.max(0, Math.min(x, window.innerWidth - d.offsetWidth))}px`;
      d.style.top = `${Math.max(0, Math.min(y, window.innerHeight - d.offsetHeight))}px`;
      $('name-a').focus();
    };
    const result = await showModal(dialog, place);
    return result === 'ok' ? [$('name-a').value, $('name-b').value] : null;
  },
};

