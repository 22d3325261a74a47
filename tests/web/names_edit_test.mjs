// The web page's names edit rules, on the same cases as the desktop dialog's: run by Node.js.
import assert from 'node:assert/strict';

import { limitNameEdit, characterCount } from '../../web/names.js';

const repeat = (piece, times) => piece.repeat(times);
const family = '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}\u200D\u{1F466}';
const flag = '\u{1F1EB}\u{1F1F7}';
const accentE = 'e\u0301';
const full = repeat('a', 20);
const nineteen = repeat('a', 19);

let failures = 0;
function check(what, fn) {
  try {
    fn();
    console.log(`ok:   ${what}`);
  } catch (error) {
    failures += 1;
    console.log(`FAIL: ${what}\n${error.message}`);
  }
}

check('characters are what a player sees', () => {
  assert.equal(characterCount(''), 0);
  assert.equal(characterCount('Zoe'), 3);
  assert.equal(characterCount(accentE + family + flag + '李שׁ'), 5);
});

// [what, before, after (the edit as the user makes it), cursor in, expected text, cursor out]
const cases = [
  ['21st typed at the end', full, full + 'b', 21, full, 20],
  ['21st typed in the middle', full, 'aaaaab' + repeat('a', 15), 6, full, 5],
  ['20th typed', nineteen, nineteen + 'b', 20, nineteen + 'b', 20],
  ['long paste into empty box', '', repeat('xy', 20), 40, repeat('xy', 10), 20],
  ['paste into selection', 'abc', 'aZZZZc', 5, 'aZZZZc', 5],
  ['emoji family as 20th', nineteen, nineteen + family, 30, nineteen + family, 30],
  ['emoji family as 21st', full, full + family, 31, full, 20],
  ['flag as 21st', full, full + flag, 24, full, 20],
  ['accent on the 20th', full, full + '\u0301', 21, full + '\u0301', 21],
  ['newline and tab pasted', '', 'A\nB\tC\r', 6, 'A B C ', 6],
  ['line separator pasted', '', 'A\u2028B', 3, 'A B', 3],
  ['deleting from a long name', repeat('a', 25), repeat('a', 24), 24, repeat('a', 24), 24],
  ['typing into a long name', repeat('a', 25), repeat('a', 25) + 'b', 26, repeat('a', 25), 25],
  ['flag after an emoji as 20th', repeat('a', 18) + family, repeat('a', 18) + family + flag, 33,
    repeat('a', 18) + family + flag, 33],
  ['emoji swapped at full length', nineteen + '\u{1F600}', nineteen + '\u{1F603}', 21, nineteen + '\u{1F603}', 21],
  ['flood of combining marks', 'a', 'a' + repeat('\u0301', 5000), 5001, 'a', 1],
];
for (const [what, before, after, cursorIn, expected, cursorOut] of cases) {
  check(what, () => {
    assert.deepEqual(limitNameEdit(before, after, 20, cursorIn), { text: expected, cursor: cursorOut });
  });
}

process.exitCode = failures ? 1 : 0;
