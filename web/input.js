// The player's keys and clicks, and the touch controls that send the same keys.
import { app, $ } from './shared.js';
import { canvas, deviceScale } from './canvas.js';
import { post } from './events.js';
import { menus } from './menus.js';
import { sounds } from './sounds.js';
import { controlKeys } from './tables.js';

const dialogOpen = () => document.querySelector('dialog[open]') !== null;

export function onKeyDown(e) {
  if (app.ended || dialogOpen()) return;
  menus.altAlone = e.key === 'Alt' && !e.ctrlKey && !e.shiftKey && !e.metaKey && !e.repeat;
  // The menu bar, and an open menu, have the keyboard, as a desktop menu does.
  if (menus.active()) {
    menus.onKey(e);
    return;
  }
  if (e.key === 'F10' && !e.altKey && !e.ctrlKey && !e.metaKey) {
    e.preventDefault();
    menus.enter();
    return;
  }
  // The system's keys (menus, Alt+F4) are never the game's.
  if (e.altKey || e.metaKey) return;
  sounds.unlock();
  // The accelerators consume their keys and do nothing, as on the desktop.
  if (app.acceleratorOf(e)) {
    e.preventDefault();
    return;
  }
  const code = app.translateKey(e);
  // The browser must not act on the game's keys (F1 help, Tab focus, Home and End scrolling).
  if (code !== 0 || e.code.startsWith('Numpad')) e.preventDefault();
  post('key', code);
}

// Alt pressed and let go with no other key puts the keyboard on the menu bar, or takes it off.
export function onKeyUp(e) {
  if (app.ended || dialogOpen() || e.key !== 'Alt' || !menus.altAlone) return;
  menus.altAlone = false;
  e.preventDefault();
  if (menus.active()) menus.leave(); else menus.enter();
}

export function onPointerDown(e) {
  if (app.ended || e.button !== 0 || !e.isPrimary) return;
  e.preventDefault();
  sounds.unlock();
  if (menus.active()) menus.leave();
  // The device pixel under the pointer, as the core maps device pixels to its logical ones.
  const rect = canvas.getBoundingClientRect();
  const x = Math.floor((e.clientX - rect.left) * deviceScale() + 1e-3);
  const y = Math.floor((e.clientY - rect.top) * deviceScale() + 1e-3);
  post('click', x, y);
}

// The game's keys as buttons around the canvas, for a player with no keyboard: the named keys, then the
// keypad. They send the same keys; the canvas stays the desktop's picture.
export function buildControls() {
  const { named, pad } = controlKeys(app.tables);
  const button = (key, text) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'control';
    b.textContent = text;
    b.dataset.vk = String(key.vk);
    b.setAttribute('aria-label', key.label);
    b.addEventListener('click', () => {
      sounds.unlock();
      post('key', key.vk);
    });
    return b;
  };
  $('control-keys').append(...named.map((k) => button(k, k.label)));
  $('control-pad').append(...pad.map((k) => button(k, String(k.digit))));
}

