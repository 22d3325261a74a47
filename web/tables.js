// The page's menus, shortcuts, keys and sounds, read from the tables the core exports as JSON: nothing here
// copies a number or a name of theirs. Also loaded by the tests under Node.js.

const kShift = 1;
const kCtrl = 2;
const kAlt = 4;

// "E&xit" -> { text: "Exit", mnemonic: 1 } ("&&" is a literal ampersand; -1: none).
function parseMnemonic(label) {
  let text = '';
  let mnemonic = -1;
  for (let i = 0; i < label.length; ++i) {
    if (label[i] === '&' && i + 1 < label.length) {
      ++i;
      if (label[i] !== '&' && mnemonic < 0) mnemonic = text.length;
    }
    text += label[i];
  }
  return { text, mnemonic };
}

// A menu's element name: the last word of its title ("Game Difficulty" -> "difficulty").
const menuName = (title) => parseMnemonic(title).text.trim().split(/\s+/).pop().toLowerCase();

function menus(tables) {
  return tables.menus.map((menu) => ({
    name: menuName(menu.title),
    title: parseMnemonic(menu.title),
    items: menu.items.map((item) => (item.command === 0 ? { separator: true }
      : { command: item.command, label: parseMnemonic(item.text), shortcut: item.shortcut })),
  }));
}

// The virtual-key code a KeyboardEvent.code names, for the keys the tables use; 0 for others.
function vkOfCode(code) {
  let m = /^Key([A-Z])$/.exec(code);
  if (m) return m[1].charCodeAt(0);
  m = /^F([1-9][0-9]?)$/.exec(code);
  if (m && Number(m[1]) <= 24) return 0x6f + Number(m[1]);
  switch (code) {
    case 'Backspace': return 0x08;
    case 'Tab': return 0x09;
    case 'End': return 0x23;
    case 'Home': return 0x24;
    case 'Insert': return 0x2d;
    case 'Delete': return 0x2e;
    default: return 0;
  }
}

const modifiersOf = (e) => (e.shiftKey ? kShift : 0) | (e.ctrlKey ? kCtrl : 0) | (e.altKey ? kAlt : 0);

// The game's keys. Keypad keys are read by their place on the keypad while Num Lock is on (the key is a
// digit); with it off, the keypad's Home, End, Insert and Delete are those keys and its arrows are nothing.
function keyTranslator(tables) {
  const byCode = new Map(tables.keys.map((k) => [k.code, k.vk]));
  const named = new Map(tables.keys.filter((k) => !k.code.startsWith('Numpad')).map((k) => [k.code, k.vk]));
  return (e) => {
    if (/^Numpad[0-9]$/.test(e.code)) {
      if (/^[0-9]$/.test(e.key)) return byCode.get(e.code) || 0;
      return named.get(e.key) || 0;
    }
    if (e.code === 'NumpadDecimal') return e.key === 'Delete' ? named.get('Delete') || 0 : 0;
    return named.get(e.key) || 0;
  };
}

// The command of the accelerator a key press is, or 0: all its modifiers held and no other.
function acceleratorOf(tables) {
  const table = tables.accelerators;
  return (e) => {
    const vk = vkOfCode(e.code) || vkOfCode(e.key);
    if (!vk) return 0;
    const modifiers = modifiersOf(e);
    const hit = table.find((a) => a.vk === vk && a.modifiers === modifiers);
    return hit ? hit.command : 0;
  };
}

// The keys the touch controls offer: the named keys, then the keypad's digits in the keypad's rows.
function controlKeys(tables) {
  const named = tables.keys.filter((k) => !k.code.startsWith('Numpad'));
  const digit = (k) => Number(k.code.slice(6));
  const pad = tables.keys.filter((k) => /^Numpad[1-9]$/.test(k.code))
    .sort((a, b) => (Math.floor((9 - digit(a)) / 3) - Math.floor((9 - digit(b)) / 3)) || (digit(a) - digit(b)));
  return { named, pad: pad.map((k) => ({ ...k, digit: digit(k) })) };
}

function soundFiles(tables, folder) {
  return tables.sounds.map((s) => ({ id: s.id, url: `${folder}/${s.file}`, blocks: s.blocks }));
}

export { parseMnemonic, menus, vkOfCode, keyTranslator, acceleratorOf, controlKeys, soundFiles };
