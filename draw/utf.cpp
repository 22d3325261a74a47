// UTF conversions for text that comes from outside (typed names) or goes to a front end.
#include "utf.h"

#include <cstdint>

namespace retrax {

// Decodes one sequence per pass. ASCII is copied through. A lead byte sets the number of
// continuation bytes, the payload bits it carries and the smallest code point that length may
// encode. On any failure only the lead byte is consumed, so the bytes after it are looked at
// again. A stray continuation byte starts no sequence and so becomes its own U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int more = 0;
    char32_t c = 0, least = 0;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and leads from 0xF5 up would pass
    // U+10FFFF. These, like 0x80 to 0xBF, leave more at 0 and so fail.
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1, c = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, c = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, c = b & 0x07, least = 0x10000;
    }
    bool ok = more > 0;
    for (int k = 1; ok && k <= more; ++k) {
      // Running past the end of the input counts as a truncated sequence, not an out-of-range
      // read.
      if (i + static_cast<size_t>(k) >= n || (s[i + static_cast<size_t>(k)] & 0xC0) != 0x80) {
        ok = false;
      } else {
        c = (c << 6) | (s[i + static_cast<size_t>(k)] & 0x3F);
      }
    }
    // Overlong forms, surrogates and code points past Unicode are not characters.
    if (ok && (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) ok = false;
    if (!ok) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    // Code points above the BMP become a surrogate pair. For U+1F600, subtracting 0x10000 gives
    // 0xF600, which yields 0xD83D (0xD800 + 0x3D) and 0xDE00 (0xDC00 + 0x200).
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += static_cast<size_t>(more) + 1;
  }
  return out;
}

// A high surrogate followed by a low one joins into one code point. A lone surrogate of either
// kind becomes U+FFFD, so each code point is written as 1 to 4 bytes of UTF-8.
std::string utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace retrax
