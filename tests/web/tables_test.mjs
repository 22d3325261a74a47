// The page's menus, keys, accelerators and sounds as it builds them from the core's tables: run by Node.js
// with the program that prints the tables.  node tables_test.js PRINT_TABLES
import assert from 'node:assert/strict';
import { test as check } from 'node:test';
import { execFileSync } from 'node:child_process';

import * as T from '../../web/tables.js';
const tables = JSON.parse(execFileSync(process.argv[2], { encoding: 'utf8' }));


check('mnemonics: the marked letter, a doubled ampersand, none', () => {
  for (const [label, text, mnemonic] of [['E&xit', 'Exit', 1], ['&File', 'File', 0], ['Game Difficulty', 'Game Difficulty', -1],
    ['A && B', 'A & B', -1], ['&A &B', 'A B', 0], ['trailing&', 'trailing&', -1]]) {
    assert.deepEqual(T.parseMnemonic(label), { text, mnemonic }, label);
  }
});

check('the menus: names the page and its test use, separators, shortcuts shown', () => {
  const menus = T.menus(tables);
  assert.deepEqual(menus.map((m) => m.name), ['file', 'difficulty', 'help']);
  assert.deepEqual(menus.map((m) => m.title.text), ['File', 'Game Difficulty', 'Help']);
  const file = menus[0].items;
  assert.deepEqual(file.map((i) => (i.separator ? '-' : i.label.text)),
    ['-', 'Print...', 'Print Preview', 'Print Setup...', '-', 'Exit']);
  assert.equal(file[1].shortcut, 'Ctrl+P');
  assert.equal(file[5].command, tables.close.command, 'Exit is the close key\'s command');
  assert.deepEqual(menus[1].items.map((i) => i.command), tables.difficulties.map((d) => d.command));
});

// [code, key, expected key label or null for none]
const keyCases = [
  ['End', 'End', 'End'], ['Home', 'Home', 'Home'], ['Tab', 'Tab', 'Tab'], ['F1', 'F1', 'F1'],
  ['Insert', 'Insert', 'Insert'], ['Delete', 'Delete', 'Delete'],
  ['Numpad7', '7', 'Keypad 7'], ['Numpad3', '3', 'Keypad 3'], ['Numpad5', '5', 'Keypad 5'],
  // Num Lock off: the keypad's own Home, End, Insert and Delete; its arrows are nothing.
  ['Numpad7', 'Home', 'Home'], ['Numpad1', 'End', 'End'], ['Numpad0', 'Insert', 'Insert'],
  ['NumpadDecimal', 'Delete', 'Delete'], ['Numpad8', 'ArrowUp', null], ['NumpadDecimal', '.', null],
  // The digits above the letters are not the keypad.
  ['Digit7', '7', null], ['KeyA', 'a', null], ['F10', 'F10', null], ['Escape', 'Escape', null],
];
check('keys: the game\'s by the table, keypad keys by their place', () => {
  const translate = T.keyTranslator(tables);
  const vkOf = (label) => (label ? tables.keys.find((k) => k.label === label).vk : 0);
  for (const [code, key, label] of keyCases) assert.equal(translate({ code, key }), vkOf(label), `${code} ${key}`);
});

// [code, key, modifiers, consumed]
const acceleratorCases = [
  ['KeyN', 'n', { ctrlKey: true }, true], ['KeyP', 'p', { ctrlKey: true }, true], ['KeyV', 'v', { ctrlKey: true }, true],
  ['Insert', 'Insert', { shiftKey: true }, true], ['Delete', 'Delete', { shiftKey: true }, true],
  ['Insert', 'Insert', { ctrlKey: true }, true], ['F6', 'F6', {}, true], ['F6', 'F6', { shiftKey: true }, true],
  ['Backspace', 'Backspace', { altKey: true }, true],
  ['Insert', 'Insert', {}, false], ['Delete', 'Delete', {}, false], ['KeyN', 'N', { ctrlKey: true, shiftKey: true }, false],
  ['KeyA', 'a', { ctrlKey: true }, false], ['F4', 'F4', { altKey: true }, false], ['F6', 'F6', { ctrlKey: true }, false],
];
check('accelerators: every modifier as the table has it and no other', () => {
  const acceleratorOf = T.acceleratorOf(tables);
  for (const [code, key, mods, consumed] of acceleratorCases) {
    assert.equal(acceleratorOf({ code, key, shiftKey: false, ctrlKey: false, altKey: false, ...mods }) !== 0, consumed,
      `${JSON.stringify(mods)} ${code}`);
  }
});

check('the touch controls: each named key once, the keypad in its rows (7 8 9 / 4 5 6 / 1 2 3)', () => {
  const { named, pad } = T.controlKeys(tables);
  assert.deepEqual(named.map((k) => k.label).sort(), ['Delete', 'End', 'F1', 'Home', 'Insert', 'Tab']);
  assert.deepEqual(pad.map((k) => k.digit), [7, 8, 9, 4, 5, 6, 1, 2, 3]);
});

check('the sounds: every one under the folder, with whether the game waits for it', () => {
  const files = T.soundFiles(tables, 'sounds');
  assert.equal(files.length, tables.sounds.length);
  for (const f of files) assert.match(f.url, /^sounds\/[a-z]+\.wav$/);
  assert.ok(files.some((f) => f.blocks) && files.some((f) => !f.blocks));
});

