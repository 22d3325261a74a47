// The names dialog's edit rule, standard library only.
#include "win/name_edit.h"

#include <algorithm>

namespace retrax {

namespace {

// Reads the code point starting at unit i and reports in units how many UTF-16 units it took. A
// high surrogate followed by a low one combines, e.g. D83C DFB2 gives 0x10000 + (0x3C << 10) +
// 0x3B2 = 0x1F3B2. A lone or unpaired surrogate comes back as itself, one unit long.
char32_t codePointAt(std::u16string_view text, size_t i, size_t* units) {
  const char16_t c = text[i];
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
    *units = 2;
    return 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
  }
  *units = 1;
  return c;
}

// Code points that attach to the character before them instead of starting a new one; 0x200D
// itself joins too, besides making the next code point join.
bool extendsCharacter(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || c == 0x200D;
}

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// Tests single units, so a surrogate half never counts as a control.
bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

}  // namespace

std::vector<size_t> characterEnds(std::u16string_view text) {
  std::vector<size_t> ends;
  char32_t previous = 0;
  bool openFlag = false;  // the last character is a single regional indicator
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    const char32_t c = codePointAt(text, i, &units);
    // The first code point never joins, because there is nothing to join it to, so a leading mark
    // stands as a character of its own.
    const bool joins = !ends.empty() && (extendsCharacter(c) || previous == 0x200D ||
                                         (openFlag && isRegionalIndicator(c)));
    // A second indicator that joins clears the flag, so the pair is closed: three indicators give
    // a flag and a new single one, two characters.
    openFlag = isRegionalIndicator(c) && !(joins && openFlag);
    i += units;
    if (joins) {
      ends.back() = i;
    } else {
      ends.push_back(i);
    }
    previous = c;
  }
  return ends;
}

int32_t characterCount(std::u16string_view text) { return static_cast<int32_t>(characterEnds(text).size()); }

std::u16string limitNameEdit(std::u16string_view before, std::u16string_view after, int32_t limit, size_t& cursor) {
  const size_t common = std::min(before.size(), after.size());
  size_t prefix = 0;
  while (prefix < common && before[prefix] == after[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < common - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;
  cursor = after.size() - suffix;
  // A pure deletion stands even over the limit; a 22-character name cut to 21 keeps its 21.
  if (prefix + suffix == after.size()) return std::u16string(after);  // only deleted

  // Widen the inserted span to whole characters, so that no cut below splits one.
  const std::vector<size_t> ends = characterEnds(after);
  // upper_bound finds the first end past prefix, and the end before it is where that character
  // starts, so a prefix inside a surrogate pair or before a combining mark moves back.
  const auto startIt = std::upper_bound(ends.begin(), ends.end(), prefix);
  prefix = startIt == ends.begin() ? 0 : *(startIt - 1);
  // Rounds the end of the insertion up to the end of the character it falls in.
  const auto endIt = std::lower_bound(ends.begin(), ends.end(), after.size() - suffix);
  const size_t insertEnd = endIt == ends.end() ? after.size() : *endIt;

  std::u16string text(after);
  // Only inserted units are replaced, so a control character the name already had is left.
  for (size_t i = prefix; i < insertEnd; ++i) {
    if (isControl(text[i])) text[i] = u' ';
  }
  const auto fits = [limit](std::u16string_view t) {
    return t.size() <= static_cast<size_t>(kMaxNameCodeUnits) && characterCount(t) <= limit;
  };
  cursor = insertEnd;
  if (fits(text)) return text;

  // Keep the longest run of whole inserted characters that still fits.
  const std::u16string head = text.substr(0, prefix), tail = text.substr(insertEnd);
  std::vector<size_t> cuts{prefix};
  for (size_t e : ends) {
    if (e > prefix && e <= insertEnd) cuts.push_back(e);
  }
  // Longest first. In "a paste in the middle keeps the end", 2 + 22 + 2 = 26 characters; the cuts
  // run from 24 down to 18, where 2 + 16 + 2 = 20 fits. The cut at prefix is taken whatever its
  // size.
  for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
    std::u16string candidate = head + text.substr(prefix, *it - prefix) + tail;
    if (fits(candidate) || *it == prefix) {
      cursor = *it;
      return candidate;
    }
  }
  cursor = prefix;
  return head + tail;
}

}  // namespace retrax
