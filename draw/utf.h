// UTF-8 to UTF-16, as every front end must turn a typed name into text.
#pragma once

#include <string>
#include <string_view>

namespace retrax {

// Each byte that starts no valid sequence, and each truncated sequence, becomes one U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace retrax
