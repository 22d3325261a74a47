// The window title: its exact text, names shown as typed, and what the window system is handed.
#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "screen_fixture.h"
#include "ui/window_title.h"

namespace retrax {
namespace {

// 7 December 2026, 09:05:03 UTC.
constexpr std::time_t kMorning = 1796634303;

const QString kBanner = QStringLiteral("RETRAX, the Retracing Challenge -- ");
const QString kVersion = QStringLiteral(" -- Version ZU604  ~~~~~  Active Player:  ");

class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(WindowTitle, DateAndTimeAreTheClassicLocalesInLocalTime) {
  GameState state;
  struct Case {
    const char* zone;
    std::time_t when;
    const char* shown;
  };
  const Case cases[] = {
      {"UTC", kMorning, "12/07/26 09:05:03"},
      {"EST5", kMorning, "12/07/26 04:05:03"},
      {"UTC", 0, "01/01/70 00:00:00"},
      {"UTC", 4102444799, "12/31/99 23:59:59"},  // the last second of 2099: two-digit year
      // Beyond what local time can express: the date and time part is empty.
      {"UTC", std::numeric_limits<std::time_t>::max(), ""},
  };
  for (const Case& c : cases) {
    TimeZone tz(c.zone);
    EXPECT_EQ(qtTitleText(state, c.when), kBanner + QLatin1String(c.shown) + kVersion + "A") << c.zone << c.when;
  }
}

TEST(WindowTitle, ShowsTheActivePlayersNameAsTyped) {
  TimeZone tz("UTC");
  const QString start = kBanner + "12/07/26 09:05:03" + kVersion;
  GameState state;
  state.playerNames = {"Alice", "Bob"};
  EXPECT_EQ(qtTitleText(state, kMorning), start + "Alice");
  state.activePlayer = 1;
  EXPECT_EQ(qtTitleText(state, kMorning), start + "Bob");

  // Everything printable comes through untouched, format look-alikes and "[*]" included.
  for (const std::string& name : test::kHostileNames) {
    if (name.find_first_of(std::string("\n\r\t\x7f\0\xff", 6)) != std::string::npos) continue;
    state.playerNames[1] = name;
    EXPECT_EQ(qtTitleText(state, kMorning), start + QString::fromStdString(name)) << name;
  }
}

TEST(WindowTitle, ControlCharactersShowAsVisibleSymbols) {
  struct Case {
    std::string typed;
    QString shown;
  };
  const Case cases[] = {
      {"two\nlines", u"two\uFFFDlines"_qs},
      {"a\r\tb\x7f", u"a\uFFFD\uFFFDb\uFFFD"_qs},
      {std::string("nul\0x", 5), u"nul\uFFFDx"_qs},
      {"c1\xC2\x85 ls\xE2\x80\xA8 ps\xE2\x80\xA9", u"c1\uFFFD ls\uFFFD ps\uFFFD"_qs},
      {"\xFF!", u"\uFFFD!"_qs},
  };
  for (const Case& c : cases) EXPECT_EQ(qtShownName(c.typed), c.shown) << c.typed;
}

// What the window system is given must be the title as built, whatever the name holds, and whether or not
// the window is marked modified.
TEST(WindowTitle, ReachesTheWindowSystemUnchanged) {
  QWidget widget;
  widget.show();
  QWindow* window = widget.windowHandle();
  ASSERT_NE(window, nullptr);

  // Without escaping Qt would eat the marker: the reason qtWindowTitleText exists.
  widget.setWindowTitle(QStringLiteral("Player:  [*]"));
  ASSERT_EQ(window->title(), QStringLiteral("Player:  "));

  std::vector<QString> titles;
  GameState state;
  for (const std::string& name : test::kHostileNames) {
    state.playerNames[0] = name;
    titles.push_back(qtTitleText(state, kMorning));
  }
  // Every arrangement of the marker's characters, up to ten long.
  std::mt19937 rng(604);
  const char alphabet[] = "[*]x";
  for (int i = 0; i < 3000; ++i) {
    QString s;
    for (int n = static_cast<int>(rng() % 11); n > 0; --n) s += QLatin1Char(alphabet[rng() % 4]);
    titles.push_back(s);
  }
  for (const bool modified : {false, true}) {
    widget.setWindowModified(modified);
    for (const QString& title : titles) {
      widget.setWindowTitle(qtWindowTitleText(title));
      ASSERT_EQ(window->title(), title) << "modified " << modified;
    }
  }
}

}  // namespace
}  // namespace retrax
