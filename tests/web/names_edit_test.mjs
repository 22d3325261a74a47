// The web page's names edit rules, on the cases the desktop dialog's test reads too: run by Node.js.
import assert from 'node:assert/strict';
import { test as check } from 'node:test';
import fs from 'node:fs';

import { limitNameEdit, characterCount } from '../../web/names.js';

const data = JSON.parse(fs.readFileSync(new URL('../data/names_edit_cases.json', import.meta.url), 'utf8'));

// A text as the data file writes it: pieces, each a string, [string, times] or {piece: name}.
function text(pieces) {
  return pieces.map((p) => (typeof p === 'string' ? p : Array.isArray(p) ? p[0].repeat(p[1]) : data.pieces[p.piece]))
    .join('');
}


check('characters are what a player sees', () => {
  assert.ok(data.counts.length > 0);
  for (const c of data.counts) assert.equal(characterCount(text(c.text)), c.characters);
});

check('all the edit cases are there', () => assert.equal(data.cases.length, 16));
for (const c of data.cases) {
  check(c.what, () => {
    assert.deepEqual(limitNameEdit(text(c.before), text(c.after), data.limit, c.cursorIn),
      { text: text(c.expected), cursor: c.cursorOut });
  });
}

