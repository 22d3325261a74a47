// The main window: menu 128 and its enable states, the accelerators that swallow their keys, the About box,
// and the names dialog as a click on the game opens it.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>

#include "app/about_box.h"
#include "app/app_icon.h"
#include "app/game_frame.h"
#include "qt_test_helpers.h"
#include "ui/game_view.h"

namespace retrax {
namespace {

using test::whenModal;

// Each test gets a new main window, shown on screen, that plays no sound. sounds_ is declared
// before frame_, so at teardown the frame is destroyed before the player it was given.
class GameFrameTest : public ::testing::Test {
 protected:
  // Waits for the window to be exposed, then runs pending events, so geometry and focus are
  // settled before any test looks at them.
  void SetUp() override {
    frame_ = std::make_unique<CGameFrame>(*sounds_);
    frame_->showOnScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    QApplication::processEvents();
  }

  CRETRAXView* view() { return frame_->view(); }
  const GameState& state() { return view()->game().state(); }
  // Index into the menu bar: 0 is File, 1 Game Difficulty, 2 Help.
  QMenu* menu(int index) { return frame_->menuBar()->actions().at(index)->menu(); }
  // Through the window, as the window system delivers keys, so the shortcut map sees them first.
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(frame_->windowHandle(), k, m); }

  std::unique_ptr<SoundPlayer> sounds_ = makeSilentSoundPlayer();
  std::unique_ptr<CGameFrame> frame_;
};

// The window's outer frame fills the screen's available area. It has a title bar but no minimise
// or maximise button, and the view holds the keyboard focus.
TEST_F(GameFrameTest, WindowCoversTheAvailableAreaWithTheKeyboardInTheView) {
  EXPECT_EQ(frame_->frameGeometry(), frame_->screen()->availableGeometry());
  EXPECT_EQ(frame_->centralWidget(), view());
  EXPECT_EQ(QApplication::focusWidget(), view());
  const Qt::WindowFlags flags = frame_->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint) && flags.testFlag(Qt::WindowTitleHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint) || flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(frame_->windowIcon().isNull());
  // The application icon must offer each of these square sizes.
  for (const int size : {16, 24, 32, 48, 64, 128, 256})
    EXPECT_TRUE(appIcon().availableSizes().contains(QSize(size, size))) << size;
}

// Each item's data() carries its numeric command id; a null text in the expected table stands for
// a separator.
TEST_F(GameFrameTest, MenuHasTheItemsInOrderWithTheirCommands) {
  struct Item {
    const char* text;  // nullptr: separator
    int id;
  };
  const std::vector<std::pair<const char*, std::vector<Item>>> expected{
      {"&File",
       {{nullptr, 0}, {"&Print...", 57607}, {"Print Pre&view", 57609}, {"P&rint Setup...", 57606}, {nullptr, 0},
        {"E&xit", 57665}}},
      {"Game Difficulty", {{"Easy", 32771}, {"Medium", 32772}, {"Hard", 32773}, {"Hardest", 32774}}},
      {"&Help", {{"&About RETRAX...", 57664}}},
  };
  const QList<QAction*> menus = frame_->menuBar()->actions();
  ASSERT_EQ(menus.size(), static_cast<qsizetype>(expected.size()));
  for (size_t m = 0; m < expected.size(); ++m) {
    EXPECT_EQ(menus[m]->text(), QLatin1String(expected[m].first));
    const QList<QAction*> items = menus[m]->menu()->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(expected[m].second.size())) << expected[m].first;
    for (qsizetype i = 0; i < items.size(); ++i) {
      const Item& item = expected[m].second[static_cast<size_t>(i)];
      EXPECT_EQ(items[i]->isSeparator(), item.text == nullptr) << expected[m].first << " " << i;
      if (!item.text) continue;
      EXPECT_EQ(items[i]->text(), QLatin1String(item.text));
      EXPECT_EQ(items[i]->data().toInt(), item.id) << item.text;
    }
  }
  // Print is item 1 because item 0 is the leading separator.
  EXPECT_EQ(menu(0)->actions().at(1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  EXPECT_FALSE(menu(0)->separatorsCollapsible()) << "the File menu's leading separator is drawn";

  // Drawn as the separator before Exit is, not hidden under the menu's frame.
  QMenu* file = menu(0);
  // Pops the File menu up at the window's corner and grabs it as shown, so the two separators can
  // be compared pixel by pixel.
  file->popup(frame_->mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  const QImage shown = file->grab().toImage();
  file->hide();
  // Samples one pixel per row down the middle column of the action's rectangle.
  auto rowsOf = [&](QAction* separator) {
    const QRect r = file->actionGeometry(separator);
    std::vector<QRgb> rows;
    for (int y = r.top(); y <= r.bottom(); ++y) rows.push_back(shown.pixel(r.center().x(), y));
    return rows;
  };
  const std::vector<QRgb> leading = rowsOf(file->actions().first());
  const std::vector<QRgb> beforeExit = rowsOf(file->actions().at(4));
  // Without this, two empty rectangles would compare equal and pass.
  ASSERT_FALSE(beforeExit.empty());
  EXPECT_EQ(leading, beforeExit);
}

// Enabled states as the menus are about to open, per screen and difficulty; choosing an item sets it.
TEST_F(GameFrameTest, DifficultyAndPrintItemsFollowTheGame) {
  // Emits aboutToShow because the enable states are updated as the menu is about to open.
  // Separators are skipped, so File gives four states: Print, Print Preview, Print Setup, Exit.
  auto enabled = [this](int menuIndex) {
    QMenu* m = menu(menuIndex);
    Q_EMIT m->aboutToShow();
    std::vector<bool> states;
    for (QAction* a : m->actions())
      if (!a->isSeparator()) states.push_back(a->isEnabled());
    return states;
  };
  using V = std::vector<bool>;
  // On the opening screen the three print items are off and Exit is on. On the difficulty menu
  // only the first item is off.
  EXPECT_EQ(enabled(0), (V{false, false, false, true}));
  EXPECT_EQ(enabled(2), (V{true}));
  EXPECT_EQ(enabled(1), (V{false, true, true, true}));

  // Item 2 is Hard. Afterwards Hard's item is the one turned off, so the disabled item follows the
  // difficulty in force.
  menu(1)->actions().at(2)->trigger();
  EXPECT_EQ(state().difficulty, Hard);
  EXPECT_EQ(enabled(1), (V{true, true, false, true}));

  // End starts a round (screen Play); from then on all four difficulty items are off.
  key(Qt::Key_End);
  ASSERT_EQ(state().screen, Screen::Play);
  EXPECT_EQ(enabled(1), (V{false, false, false, false}));
  // An item left enabled from before the game started changes nothing now.
  menu(1)->actions().at(0)->setEnabled(true);
  menu(1)->actions().at(0)->trigger();
  EXPECT_EQ(state().difficulty, Hard);

  // F1 moves on to the scores screen, where difficulty stays locked and printing stays off.
  key(Qt::Key_F1);
  ASSERT_EQ(state().screen, Screen::Scores);
  EXPECT_EQ(enabled(1), (V{false, false, false, false}));
  EXPECT_EQ(enabled(0), (V{false, false, false, true}));
}

// Records the keys that reach the game view, modifier keys aside.
class KeySpy : public QObject {
 public:
  // Key codes in the order they reached the view.
  std::vector<int> keys;

 protected:
  // Returns false so the view still receives every key. Modifier presses are dropped because
  // keyClick with a modifier sends the modifier's own press as well.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const int k = static_cast<QKeyEvent*>(e)->key();
      if (k != Qt::Key_Control && k != Qt::Key_Shift && k != Qt::Key_Alt) keys.push_back(k);
    }
    return false;
  }
};

// Every key of the accelerator table stops at the window, whatever the screen; Shift+Insert and Shift+Delete
// matter most, as the game would take them for Insert and Delete.
TEST_F(GameFrameTest, AcceleratorsSwallowTheirKeys) {
  // Starts a round so the keys below are judged on the Play screen.
  key(Qt::Key_End);
  ASSERT_EQ(state().screen, Screen::Play);
  // Delete has not moved instructionsShown off zero. Only plain Insert raises it, to 1 below, so a
  // Shift or Ctrl Insert that got through to the game would show as 1 here.
  key(Qt::Key_Delete);
  ASSERT_EQ(state().instructionsShown, 0);
  key(Qt::Key_Insert, Qt::ShiftModifier);
  key(Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(state().instructionsShown, 0);
  key(Qt::Key_Insert);
  ASSERT_EQ(state().instructionsShown, 1);
  // Shift+Delete must leave the count at 1, not act as the game's Delete.
  key(Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(state().instructionsShown, 1);

  // The fourteen key combinations of the accelerator table, each of which must stop at the window.
  const std::pair<Qt::Key, Qt::KeyboardModifiers> accelerators[] = {
      {Qt::Key_N, Qt::ControlModifier},    {Qt::Key_O, Qt::ControlModifier},     {Qt::Key_S, Qt::ControlModifier},
      {Qt::Key_P, Qt::ControlModifier},    {Qt::Key_Z, Qt::ControlModifier},     {Qt::Key_Backspace, Qt::AltModifier},
      {Qt::Key_X, Qt::ControlModifier},    {Qt::Key_Delete, Qt::ShiftModifier},  {Qt::Key_C, Qt::ControlModifier},
      {Qt::Key_Insert, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier},   {Qt::Key_Insert, Qt::ShiftModifier},
      {Qt::Key_F6, Qt::NoModifier},        {Qt::Key_F6, Qt::ShiftModifier},
  };
  KeySpy spy;
  // Installed only now, so the keys pressed above are not recorded.
  view()->installEventFilter(&spy);
  for (const auto& [k, m] : accelerators) {
    key(k, m);
    EXPECT_TRUE(spy.keys.empty()) << QKeySequence(k | m).toString().toStdString();
    // Cleared after each combination, so a key that leaks through fails only its own line.
    spy.keys.clear();
  }
  // None of the accelerators ended the round or changed the screen.
  EXPECT_EQ(state().screen, Screen::Play);
  key(Qt::Key_Q);
  EXPECT_EQ(spy.keys, std::vector<int>{Qt::Key_Q}) << "an ordinary key reaches the game";
}

// whenModal's callback runs while the box is modal; Return at its end closes the box through the
// default OK button.
TEST_F(GameFrameTest, AboutBoxIsModalWithOkAsDefault) {
  bool shown = false;
  whenModal([&](QWidget* box) {
    shown = true;
    EXPECT_NE(qobject_cast<CAboutBox*>(box), nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("About RETRAX"));
    EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("versionText"))->text(), QStringLiteral("RETRAX Version ZU604"));
    EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("versionText"))->textFormat(), Qt::PlainText);
    EXPECT_FALSE(box->findChild<QLabel*>(QStringLiteral("noticeText"))->text().isEmpty());
    EXPECT_FALSE(box->findChild<QLabel*>(QStringLiteral("icon"))->pixmap().isNull());
    auto* ok = box->findChild<QPushButton*>(QStringLiteral("okButton"));
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    // The template: 235 x 55 dialog units, the notice one line of 119 x 8 units that its text fits, and
    // everything inside the box.
    auto* about = qobject_cast<CAboutBox*>(box);
    // The size must match the dialog-unit template exactly. The pixel bounds also check that the
    // conversion gives a plausible size in the test font.
    EXPECT_EQ(box->size(), QSize(about->dialogUnitsX(235), about->dialogUnitsY(55)));
    EXPECT_GE(box->width(), 330);
    EXPECT_LE(box->width(), 420);
    EXPECT_GE(box->height(), 80);
    EXPECT_LE(box->height(), 100);
    auto* notice = box->findChild<QLabel*>(QStringLiteral("noticeText"));
    EXPECT_EQ(notice->geometry(), QRect(about->dialogUnitsX(40), about->dialogUnitsY(25), about->dialogUnitsX(119),
                                        about->dialogUnitsY(8)));
    // The notice's text fits its label in both width and line height, so it is not clipped.
    EXPECT_LE(QFontMetrics(notice->font()).horizontalAdvance(notice->text()), notice->width());
    EXPECT_LE(QFontMetrics(notice->font()).height(), notice->height());
    for (QWidget* child : box->findChildren<QWidget*>()) {
      EXPECT_TRUE(box->rect().contains(child->geometry())) << child->objectName().toStdString();
    }
    EXPECT_EQ(ok->geometry(), QRect(about->dialogUnitsX(178), about->dialogUnitsY(7), about->dialogUnitsX(50),
                                    about->dialogUnitsY(14)));
    QTest::keyClick(box, Qt::Key_Return);
  });
  // Triggering the Help item opens the box; `shown` proves that the callback ran and the window
  // stayed open.
  menu(2)->actions().at(0)->trigger();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(frame_->isVisible());
}

// Exit hides the window.
TEST_F(GameFrameTest, ExitAndAltF4CloseTheWindow) {
  menu(0)->actions().last()->trigger();
  EXPECT_FALSE(frame_->isVisible());
  // Without a window manager Alt+F4 reaches the program, also in the middle of a round.
  frame_->showOnScreen();
  // Waits until the window is active, so Alt+F4 is delivered to it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  // End starts a round, so Alt+F4 is checked mid-round as well.
  key(Qt::Key_End);
  key(Qt::Key_F4, Qt::AltModifier);
  EXPECT_FALSE(frame_->isVisible());
}

// A click on the Home page opens the dialog where the view's client size says, kept inside the screen's
// available area that the window fills; Enter takes the edited names and the title follows, Escape changes
// nothing, emptied names are taken as they are.
TEST_F(GameFrameTest, ClickOnHomePageEditsTheNames) {
  // The centre of the view, on the opening (Home) page.
  const QPoint somewhere(view()->width() / 2, view()->height() / 2);
  QRect dialogFrame;
  // Ctrl+A selects the whole of name A, so the typed text replaces it; Return accepts.
  whenModal([&](QWidget* dialog) {
    dialogFrame = dialog->frameGeometry();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Change Player Name(s)"));
    EXPECT_EQ(QApplication::focusWidget(), dialog->findChild<QLineEdit*>(QStringLiteral("editNameA")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    test::typeText(QApplication::focusWidget(), QString::fromUtf8("Zoë 李"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  QTest::mouseClick(view(), Qt::LeftButton, {}, somewhere);
  EXPECT_EQ(state().playerNames[0], "Zoë 李");
  // Name B keeps its starting value "B".
  EXPECT_EQ(state().playerNames[1], "B");
  // The title ends in "Active Player:", two spaces, then the active name.
  EXPECT_TRUE(frame_->windowTitle().endsWith(QString::fromUtf8("Active Player:  Zoë 李")));
  const Rect client = view()->game().layout().clientRect;
  // The dialog's right edge sits at the client rectangle's right. Its bottom is 40 below the
  // client bottom unless that passes the available area: with the client bottom at 1000 and the
  // area ending at 1020, the bottom is 1020, not 1040.
  EXPECT_EQ(dialogFrame.x() + dialogFrame.width(), client.right);
  const QRect available = view()->screen()->availableGeometry();
  EXPECT_EQ(dialogFrame.y() + dialogFrame.height(),
            std::min(client.bottom + 40, available.y() + available.height()));
  EXPECT_TRUE(available.contains(dialogFrame));

  // Escape throws away the edit to name B.
  whenModal([&](QWidget* dialog) {
    dialog->findChild<QLineEdit*>(QStringLiteral("editNameB"))->setText(QStringLiteral("changed"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  QTest::mouseClick(view(), Qt::LeftButton, {}, somewhere);
  EXPECT_EQ(state().playerNames[0], "Zoë 李");
  EXPECT_EQ(state().playerNames[1], "B");

  // Both names emptied and OK clicked: the empty names are taken, and the title ends with the two
  // spaces alone.
  whenModal([&](QWidget* dialog) {
    dialog->findChild<QLineEdit*>(QStringLiteral("editNameA"))->clear();
    dialog->findChild<QLineEdit*>(QStringLiteral("editNameB"))->clear();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
  });
  QTest::mouseClick(view(), Qt::LeftButton, {}, somewhere);
  EXPECT_EQ(state().playerNames[0], "");
  EXPECT_EQ(state().playerNames[1], "");
  EXPECT_TRUE(frame_->windowTitle().endsWith(QStringLiteral("Active Player:  ")));
}

}  // namespace
}  // namespace retrax
