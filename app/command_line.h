// The command line: --help, --version and bad arguments are answered before anything needs a display.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace retrax {

// Reads the program's arguments. Returns the exit status when the program ends here: 0 after --help or
// --version (written to out), 2 after a bad argument (one line on err). Returns nothing when the game is to
// start; Qt's own options (-platform, -display, -style, ...) are accepted and left for the application object.
std::optional<int> handleCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

// What --version prints, without the newline: the game's name and version label, then the version of the
// package the program came in when the build names one (empty for a build from the source tree).
std::string versionLine(std::string_view packageVersion);

}  // namespace retrax
