// The names dialog's edit rules: a name keeps at most 20 characters as a player sees them (grapheme clusters),
// and line-breaking controls typed or pasted into it become blanks. Also loaded by the tests under Node.js.

const kMaxNameCodeUnits = 1024;

const segmenter = typeof Intl === 'object' && Intl.Segmenter ? new Intl.Segmenter('en', { granularity: 'grapheme' }) : null;

// Where each character (grapheme cluster) of a text ends, in UTF-16 units.
function characterEnds(text) {
  const ends = [];
  if (segmenter) {
    for (const { index, segment } of segmenter.segment(text)) ends.push(index + segment.length);
  } else {
    let at = 0;
    for (const c of text) ends.push((at += c.length));
  }
  return ends;
}
const characterCount = (text) => characterEnds(text).length;

// The result of an edit that turned `before` into `after`: what was inserted is cut at a character boundary
// so the text keeps at most `limit` characters, and line-breaking controls inserted become blanks.
function limitNameEdit(before, after, limit, cursor) {
  const common = Math.min(before.length, after.length);
  let prefix = 0;
  while (prefix < common && before[prefix] === after[prefix]) ++prefix;
  let suffix = 0;
  while (suffix < common - prefix && before[before.length - 1 - suffix] === after[after.length - 1 - suffix]) ++suffix;
  if (prefix + suffix === after.length) return { text: after, cursor };
  const editStart = prefix;
  const ends = characterEnds(after);
  prefix = ends.filter((e) => e <= prefix).pop() || 0;
  const insertEnd = ends.find((e) => e >= after.length - suffix) ?? after.length;
  const text = after.slice(0, prefix)
    + after.slice(prefix, insertEnd).replace(/[\u0000-\u001f\u007f-\u009f\u2028\u2029]/g, ' ')
    + after.slice(insertEnd);
  const fits = (t) => t.length <= kMaxNameCodeUnits && characterCount(t) <= limit;
  if (fits(text)) return { text, cursor };
  const tail = text.slice(insertEnd);
  let kept = -1;
  for (const cut of characterEnds(text)) {
    if (cut <= prefix) continue;
    if (cut > insertEnd || !fits(text.slice(0, cut) + tail)) break;
    kept = cut;
  }
  if (kept < 0) return { text: before, cursor: editStart };
  return { text: text.slice(0, kept) + tail, cursor: kept };
}

export { limitNameEdit, characterCount };
