// The "Change Player Name(s)" dialog (template 131): two names of at most 20 characters.
#pragma once

#include "win/windows_headers.h"

#include <cstdint>
#include <string>

#include "win/name_edit.h"

namespace retrax {

// Modal; true for OK, with the names written back (UTF-8). The dialog's right edge goes to the owner's
// client width and its bottom edge 40 pixels below its client height, in screen coordinates, then inside
// the work area so that its buttons can be reached.
bool runPlayerNamesDialog(HWND owner, std::string& nameA, std::string& nameB, int32_t clientWidth,
                          int32_t clientHeight);

// The About box (template 100).
void runAboutBox(HWND owner);

std::wstring toWide(const std::string& utf8);
std::string toUtf8(const std::wstring& text);

}  // namespace retrax
