// The menu bar and its menus, built from the core's menu table.
import { app, $ } from './shared.js';
import { canvas } from './canvas.js';
import { post } from './events.js';
import { menus as menuModel } from './tables.js';

// The menu bar, built from the app.core's menu table. A click opens a menu; F10 or a lone Alt press puts the
// keyboard on the bar, where the arrows move, Enter, Space or Down open and press, and Escape leaves.
export const menus = {
  open: null,
  // Where the keyboard was before the bar took it, given back when it leaves.
  returnFocus: null,
  altAlone: false,
  build() {
    const bar = $('menubar');
    for (const menu of menuModel(app.tables)) {
      const wrapper = document.createElement('div');
      wrapper.className = 'menu';
      wrapper.setAttribute('role', 'none');
      const title = document.createElement('button');
      title.type = 'button';
      title.className = 'menu-title';
      title.id = `menu-${menu.name}`;
      title.setAttribute('role', 'menuitem');
      title.setAttribute('aria-haspopup', 'menu');
      title.setAttribute('aria-expanded', 'false');
      title.setAttribute('aria-controls', `${title.id}-items`);
      title.tabIndex = -1;
      title.append(labelled(menu.title));
      const list = document.createElement('div');
      list.className = 'menu-items';
      list.id = `${title.id}-items`;
      list.setAttribute('role', 'menu');
      list.setAttribute('aria-labelledby', title.id);
      list.hidden = true;
      for (const item of menu.items) {
        if (item.separator) {
          const line = document.createElement('hr');
          line.setAttribute('role', 'separator');
          list.append(line);
          continue;
        }
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'menu-item';
        button.setAttribute('role', 'menuitem');
        button.tabIndex = -1;
        button.dataset.cmd = String(item.command);
        button.append(labelled(item.label));
        if (item.shortcut) {
          const shortcut = document.createElement('span');
          shortcut.className = 'shortcut';
          shortcut.textContent = item.shortcut;
          button.append(shortcut);
          button.setAttribute('aria-keyshortcuts', item.shortcut.replace(/\s/g, ''));
        }
        list.append(button);
      }
      wrapper.append(title, list);
      bar.append(wrapper);
    }
    this.init();
  },
  titles() {
    return [...document.querySelectorAll('.menu-title')];
  },
  init() {
    for (const title of this.titles()) {
      title.addEventListener('pointerdown', (e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        if (this.open === title) this.close(); else this.show(title);
      });
      title.addEventListener('click', (e) => {
        // Keyboard activation of the title (pointer presses are handled above).
        if (e.detail === 0) {
          if (this.open === title) this.close(); else this.show(title, true);
        }
      });
      title.addEventListener('pointerenter', (e) => {
        if (e.pointerType === 'mouse' && this.open && this.open !== title) this.show(title);
      });
    }
    for (const item of document.querySelectorAll('.menu-item')) {
      item.addEventListener('click', () => {
        const id = Number(item.dataset.cmd);
        this.close();
        if (!item.disabled) post('command', id);
      });
    }
    // A press outside an open menu only closes it, as a desktop menu takes that click for itself.
    document.addEventListener('pointerdown', (e) => {
      if (this.open && !e.target.closest('.menu')) {
        this.close();
        e.stopPropagation();
        e.preventDefault();
      }
    }, true);
  },
  itemsOf(title) {
    return $(`${title.id}-items`);
  },
  // The keyboard is on the bar: a title has focus, with or without its menu open.
  active() {
    return this.open !== null || (document.activeElement && document.activeElement.classList.contains('menu-title'));
  },
  enter() {
    if (this.active()) return;
    const first = this.titles()[0];
    if (!first) return;
    this.returnFocus = document.activeElement;
    first.tabIndex = 0;
    first.focus();
  },
  leave() {
    this.close(false);
    for (const title of this.titles()) title.tabIndex = -1;
    const back = this.returnFocus && this.returnFocus.isConnected ? this.returnFocus : canvas;
    this.returnFocus = null;
    back.focus({ preventScroll: true });
  },
  // The enable rules are asked as the menu opens, as the desktop asks them.
  show(title, byKey) {
    if (!this.returnFocus && !this.active()) this.returnFocus = document.activeElement;
    this.close(false);
    for (const item of this.itemsOf(title).querySelectorAll('.menu-item')) {
      item.disabled = !app.core || app.core._retraxCommandEnabled(Number(item.dataset.cmd)) === 0;
      item.setAttribute('aria-disabled', String(item.disabled));
    }
    this.itemsOf(title).hidden = false;
    title.classList.add('open');
    title.setAttribute('aria-expanded', 'true');
    this.open = title;
    if (byKey) {
      const first = this.itemsOf(title).querySelector('.menu-item:not(:disabled)');
      (first || title).focus();
    }
  },
  // Closes the open menu; the keyboard goes back where it was unless it stays on the bar.
  close(giveBack = true) {
    if (this.open) {
      this.itemsOf(this.open).hidden = true;
      this.open.classList.remove('open');
      this.open.setAttribute('aria-expanded', 'false');
      this.open = null;
    }
    if (giveBack) this.leave();
  },
  // Escape closes, the arrows move; Enter and Space press the item in focus. Other keys do nothing here.
  onKey(e) {
    const titles = this.titles();
    const title = this.open || document.activeElement;
    const at = titles.indexOf(title);
    const step = (d) => titles[(at + d + titles.length) % titles.length];
    if (e.key === 'Alt') return;
    if (e.key === 'Escape' || e.key === 'F10') {
      if (this.open) {
        const was = this.open;
        this.close(false);
        was.focus();
      } else {
        this.leave();
      }
    } else if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      const next = step(e.key === 'ArrowRight' ? 1 : -1);
      if (this.open) {
        this.show(next, true);
      } else {
        for (const t of titles) t.tabIndex = t === next ? 0 : -1;
        next.focus();
      }
    } else if (!this.open && (e.key === 'ArrowDown' || e.key === 'Enter' || e.key === ' ')) {
      if (at >= 0) this.show(titles[at], true);
    } else if (this.open && (e.key === 'ArrowDown' || e.key === 'ArrowUp')) {
      const items = [...this.itemsOf(this.open).querySelectorAll('.menu-item:not(:disabled)')];
      const now = items.indexOf(document.activeElement);
      if (items.length) items[(now + (e.key === 'ArrowDown' ? 1 : items.length - 1) + items.length) % items.length].focus();
    } else if ((e.key === 'Enter' || e.key === ' ') && document.activeElement.classList.contains('menu-item')) {
      return;
    }
    e.preventDefault();
  },
};

// A label with its mnemonic underlined.
function labelled({ text, mnemonic }) {
  const span = document.createElement('span');
  if (mnemonic < 0) {
    span.textContent = text;
  } else {
    const u = document.createElement('u');
    u.textContent = text[mnemonic];
    span.append(text.slice(0, mnemonic), u, text.slice(mnemonic + 1));
  }
  return span;
}

