// The command line as a player types it: what is printed, where, and whether the game goes on to start.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// status stays empty when handleCommandLine hands back no exit status, which these tests read as
// the game going on to start; out and err hold exactly what it wrote to each stream.
struct Outcome {
  std::optional<int> status;
  std::string out;
  std::string err;
};

// Rewinds first because the handler left the position at the end of what it wrote. The file is
// closed here, so each stream can be read only once.
std::string readAll(std::FILE* f) {
  std::string text;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

// Puts a fixed program path in front as argv[0], which the help's Usage line repeats. Both streams
// are temporary files, so nothing reaches the real terminal and every byte printed is compared.
Outcome run(std::vector<const char*> args) {
  args.insert(args.begin(), "/usr/games/retrax");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Outcome outcome;
  outcome.status = retrax::handleCommandLine(static_cast<int>(args.size()), args.data(), out, err);
  outcome.out = readAll(out);
  outcome.err = readAll(err);
  return outcome;
}

// Counts newline characters only: "x\n" gives 1, and a message without its final newline gives 0,
// which the bad-argument test refuses.
int lines(const std::string& text) {
  int n = 0;
  for (const char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

// Qt's own options, with or without values, and no arguments at all must print nothing and return
// no status. In the fifth case "-platform=x" is the value of -qwindowtitle, so it is not refused.
TEST(CommandLine, QtAndNoOptionsStartTheGame) {
  const std::vector<std::vector<const char*>> cases = {
      {},
      {"-platform", "offscreen"},
      {"--platform", "xcb", "-display", ":7"},
      {"-style=Fusion", "-reverse", "-qwindowtitle", "two words"},
      {"-qwindowtitle", "-platform=x", "--stylesheet=game.qss"},
      {"-geometry", "800x600+0+0", "-name", "retrax", "-widgetcount", "-nograb", "-visual", "0x21"},
  };
  for (const auto& args : cases) {
    const Outcome o = run(args);
    // Several cases share this loop, so the message names the case by its argument count and first
    // argument.
    EXPECT_FALSE(o.status.has_value()) << args.size() << " arguments, first " << (args.empty() ? "" : args[0]);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
  }
}

// All three spellings exit with status 0 and write the bare version line to stdout only.
TEST(CommandLine, VersionNamesTheGame) {
  for (const char* option : {"--version", "-v", "-version"}) {
    const Outcome o = run({option});
    EXPECT_EQ(o.status, 0) << option;
    EXPECT_EQ(o.out, "RETRAX ZU604\n") << option;
    EXPECT_EQ(o.err, "") << option;
  }
}

// An empty package string gives the bare line; any other string is appended as " (package X)"
// unchanged, even with ':', '~' or '+' in it.
TEST(CommandLine, VersionLineAddsThePackageVersionWhenThereIsOne) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"", "RETRAX ZU604"},
      {"1.0.0", "RETRAX ZU604 (package 1.0.0)"},
      {"1:2.3~rc1-4+deb12u1", "RETRAX ZU604 (package 1:2.3~rc1-4+deb12u1)"},
  };
  for (const auto& [package, line] : cases) EXPECT_EQ(retrax::versionLine(package), line) << package;
}

TEST(CommandLine, HelpListsTheOptions) {
  for (const char* option : {"--help", "-h", "-help"}) {
    const Outcome o = run({option});
    EXPECT_EQ(o.status, 0) << option;
    // rfind with position 0 matches only at the start, so this checks that the output begins with
    // the Usage line.
    EXPECT_EQ(o.out.rfind("Usage: /usr/games/retrax [options]\n", 0), 0u) << o.out;
    for (const char* listed : {"--help", "--version", "--platform <name>", "--display <display>"}) {
      EXPECT_NE(o.out.find(listed), std::string::npos) << listed << " missing from\n" << o.out;
    }
    EXPECT_EQ(o.out.find("--stylesheet"), std::string::npos) << "only the two Qt options players need";
    EXPECT_EQ(o.err, "");
  }
  // Nothing of the help's own application object is left behind for the game's.
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

// Each refusal gives status 2, exactly one line on stderr and nothing on stdout. The last case
// shows that an unknown option is refused even after --version.
TEST(CommandLine, BadArgumentsAreOneLineAndStatusTwo) {
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
      {{"--bogus"}, "retrax: Unknown option 'bogus'. See 'retrax --help'.\n"},
      {{"-x"}, "retrax: Unknown option 'x'. See 'retrax --help'.\n"},
      {{"-platform", "xcb", "--fullscreen"}, "retrax: Unknown option 'fullscreen'. See 'retrax --help'.\n"},
      {{"-display"}, "retrax: Missing value after '-display'. See 'retrax --help'.\n"},
      {{"figure.txt"}, "retrax: Unexpected argument 'figure.txt'. See 'retrax --help'.\n"},
      // Qt reads these values only from the next argument and would drop them without a word.
      {{"-platform=wayland"},
       "retrax: Give the value of -platform as the next argument, not after '='. See 'retrax --help'.\n"},
      {{"--display=:1"},
       "retrax: Give the value of -display as the next argument, not after '='. See 'retrax --help'.\n"},
      {{"--version", "--bogus"}, "retrax: Unknown option 'bogus'. See 'retrax --help'.\n"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 2) << message;
    EXPECT_EQ(o.err, message);
    EXPECT_EQ(lines(o.err), 1);
    EXPECT_EQ(o.out, "");
  }
}

}  // namespace
