// The names dialog's edit rule: a name keeps at most 20 characters as a player sees them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace retrax {

inline constexpr int32_t kMaxNameCharacters = 20;
// What an edit box holds at most, whatever the characters: a paste of a book stops here.
inline constexpr int32_t kMaxNameCodeUnits = 1024;

// Where each character ends, in UTF-16 units. A character is a code point with what joins it: combining
// marks, variation selectors, emoji skin tones, the code point after a zero-width joiner, and the second of
// a pair of regional indicators (a flag). Close to Unicode's grapheme clusters without a Unicode library.
std::vector<size_t> characterEnds(std::u16string_view text);
int32_t characterCount(std::u16string_view text);

// The edit from before to after as it may stand: when after has too many characters, the inserted
// characters are kept as far as they fit, whole; line breaks and other control characters typed or
// pasted become blanks. cursor is set to the end of what was inserted.
std::u16string limitNameEdit(std::u16string_view before, std::u16string_view after, int32_t limit, size_t& cursor);

}  // namespace retrax
