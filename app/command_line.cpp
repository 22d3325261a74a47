// The command line: --help, --version and bad arguments are answered before anything needs a display.
#include "command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "game/types.h"

namespace retrax {

namespace {

enum class Value { None, Next, NextOrJoined };

struct QtOption {
  const char* name;
  Value value;
  const char* valueName;
  const char* description;  // nullptr to leave it out of --help
};

// The options that QGuiApplication, QApplication and the xcb platform take from the command line. They are
// only recognised here; the application object acts on them. Qt reads a value from the next argument, and
// from "=value" only for the three options that say so: -platform=wayland would be dropped without a word.
constexpr QtOption kQtOptions[] = {
    {"platform", Value::Next, "name", "Qt: the window system to use: xcb (X11), wayland or offscreen."},
    {"display", Value::Next, "display", "Qt: the X display to open instead of $DISPLAY."},
    {"platformpluginpath", Value::Next, "path", nullptr},
    {"platformtheme", Value::Next, "name", nullptr},
    {"plugin", Value::Next, "plugin", nullptr},
    {"qwindowgeometry", Value::Next, "geometry", nullptr},
    {"geometry", Value::Next, "geometry", nullptr},
    {"qwindowtitle", Value::Next, "title", nullptr},
    {"title", Value::Next, "title", nullptr},
    {"qwindowicon", Value::Next, "icon", nullptr},
    {"icon", Value::Next, "icon", nullptr},
    {"name", Value::Next, "name", nullptr},
    {"visual", Value::Next, "id", nullptr},
    {"session", Value::Next, "session", nullptr},
    {"style", Value::NextOrJoined, "style", nullptr},
    {"stylesheet", Value::NextOrJoined, "file", nullptr},
    {"qmljsdebugger", Value::NextOrJoined, "settings", nullptr},
    {"reverse", Value::None, nullptr, nullptr},
    {"widgetcount", Value::None, nullptr, nullptr},
    {"testability", Value::None, nullptr, nullptr},
    {"nograb", Value::None, nullptr, nullptr},
    {"dograb", Value::None, nullptr, nullptr},
};

const QtOption* findQtOption(QStringView name) {
  for (const QtOption& qt : kQtOptions) {
    if (name == QLatin1String(qt.name)) return &qt;
  }
  return nullptr;
}

// The first Qt option given as "-option=value" that Qt would not read; empty when there is none.
QString valueQtWouldDrop(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--")) break;
    if (!argument.startsWith(QLatin1Char('-'))) continue;
    const QStringView name = QStringView(argument).mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    if (equals < 0) {
      const QtOption* qt = findQtOption(name);
      if (qt != nullptr && qt->value != Value::None) ++i;  // its value, whatever it looks like
      continue;
    }
    const QtOption* qt = findQtOption(name.left(equals));
    if (qt != nullptr && qt->value == Value::Next) return QString::fromLatin1(qt->name);
  }
  return {};
}

void write(std::FILE* to, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
  std::fflush(to);
}

}  // namespace

std::string versionLine(std::string_view packageVersion) {
  std::string line = "RETRAX ";
  line += kVersionLabel;
  if (!packageVersion.empty()) {
    line += " (package ";
    line += packageVersion;
    line += ')';
  }
  return line;
}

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
    if (qt.value != Value::None) option.setValueName(QString::fromLatin1(qt.valueName));
    if (qt.description != nullptr) {
      option.setDescription(QString::fromLatin1(qt.description));
    } else {
      option.setFlags(QCommandLineOption::HiddenFromHelp);
    }
    parser.addOption(option);
  }

  const auto refuse = [err](const QString& why) {
    write(err, QStringLiteral("retrax: ") + why + QStringLiteral(" See 'retrax --help'.\n"));
    return 2;
  };
  if (!parser.parse(arguments)) return refuse(parser.errorText());
  if (const QString dropped = valueQtWouldDrop(arguments); !dropped.isEmpty()) {
    return refuse(QStringLiteral("Give the value of -%1 as the next argument, not after '='.").arg(dropped));
  }
  if (!parser.positionalArguments().isEmpty()) {
    return refuse(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));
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
    write(out, QString::fromStdString(versionLine(RETRAX_PACKAGE_VERSION)) + QLatin1Char('\n'));
    return 0;
  }
  return std::nullopt;
}

}  // namespace retrax
