// The command line: --help, --version and bad arguments are answered before anything needs a display.
#include "command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "game/types.h"

namespace retrax {

namespace {

struct QtOption {
  const char* name;
  const char* valueName;    // nullptr for a switch
  const char* description;  // nullptr to leave it out of --help
};

// The options that QGuiApplication, QApplication and the xcb platform take from the command line. They are
// only recognised here; the application object acts on them.
constexpr QtOption kQtOptions[] = {
    {"platform", "name", "Qt: the window system to use: xcb (X11), wayland or offscreen."},
    {"display", "display", "Qt: the X display to open instead of $DISPLAY."},
    {"platformpluginpath", "path", nullptr}, {"platformtheme", "name", nullptr}, {"plugin", "plugin", nullptr},
    {"qwindowgeometry", "geometry", nullptr}, {"geometry", "geometry", nullptr}, {"qwindowtitle", "title", nullptr},
    {"title", "title", nullptr}, {"qwindowicon", "icon", nullptr}, {"icon", "icon", nullptr},
    {"name", "name", nullptr}, {"session", "session", nullptr}, {"style", "style", nullptr},
    {"stylesheet", "file", nullptr}, {"qmljsdebugger", "settings", nullptr}, {"reverse", nullptr, nullptr},
    {"widgetcount", nullptr, nullptr}, {"testability", nullptr, nullptr},
};

void write(std::FILE* to, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
  std::fflush(to);
}

}  // namespace

std::optional<int> handleCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (arguments.isEmpty()) arguments << QStringLiteral("retrax");

  QCommandLineParser parser;
  // Qt's options are single words after one dash: -platform xcb, -display :1.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral(
      "RETRAX: retrace a figure of strokes from the red dot before the Trace Count runs out.\n"
      "It also takes the options of every Qt program, such as -platform and -display."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help and exit."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the name and version of the game and exit."));
  parser.addOption(help);
  parser.addOption(version);
  for (const QtOption& qt : kQtOptions) {
    QCommandLineOption option(QString::fromLatin1(qt.name));
    if (qt.valueName != nullptr) option.setValueName(QString::fromLatin1(qt.valueName));
    if (qt.description != nullptr) {
      option.setDescription(QString::fromLatin1(qt.description));
    } else {
      option.setFlags(QCommandLineOption::HiddenFromHelp);
    }
    parser.addOption(option);
  }

  const QString program = QStringLiteral("retrax");
  if (!parser.parse(arguments)) {
    write(err, program + QStringLiteral(": ") + parser.errorText() + QStringLiteral(" See 'retrax --help'.\n"));
    return 2;
  }
  if (!parser.positionalArguments().isEmpty()) {
    write(err, program + QStringLiteral(": unexpected argument '") + parser.positionalArguments().constFirst() +
                   QStringLiteral("'. See 'retrax --help'.\n"));
    return 2;
  }
  if (parser.isSet(help)) {
    // The help text names the program from the application object's arguments; a plain one needs no display.
    int coreArgc = 1;
    char* coreArgv[] = {const_cast<char*>(argc > 0 ? argv[0] : "retrax"), nullptr};
    std::optional<QCoreApplication> core;
    if (QCoreApplication::instance() == nullptr) core.emplace(coreArgc, coreArgv);
    write(out, parser.helpText());
    return 0;
  }
  if (parser.isSet(version)) {
    write(out, QStringLiteral("RETRAX ") +
                   QString::fromLatin1(kVersionLabel.data(), static_cast<qsizetype>(kVersionLabel.size())) +
                   QLatin1Char('\n'));
    return 0;
  }
  return std::nullopt;
}

}  // namespace retrax
