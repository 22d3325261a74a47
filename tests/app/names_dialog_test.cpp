// The names dialog on its own: the 20-character limit, OK and its refusal, focus, tab order and placement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "qt_test_helpers.h"
#include "ui/names_dialog.h"

namespace retrax {
namespace {

using test::whenModal;

QString repeat(const QString& piece, int times) {
  QString s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

const QString kFamily = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
const QString kFlag = QString::fromUtf8("\U0001F1EB\U0001F1F7");
const QString kAccentE = QString::fromUtf8("e\u0301");

TEST(GraphemeCount, CountsWhatAPlayerSees) {
  EXPECT_EQ(graphemeCount(QString()), 0);
  EXPECT_EQ(graphemeCount(QStringLiteral("Zoe")), 3);
  EXPECT_EQ(graphemeCount(kAccentE + kFamily + kFlag + QString::fromUtf8("李שׁ")), 5);
}

struct EditCase {
  const char* what;
  QString before;
  QString after;
  int cursorIn;
  QString expected;
  int cursorOut;
};

// The edit as a user makes it (after), against the text it started from (before).
TEST(LimitNameEdit, KeepsAtMostTwentyCharactersOfWhatWasInserted) {
  const QString full = repeat(QStringLiteral("a"), 20);
  const QString nineteen = repeat(QStringLiteral("a"), 19);
  const EditCase cases[] = {
      {"21st typed at the end", full, full + "b", 21, full, 20},
      {"21st typed in the middle", full, "aaaaab" + repeat("a", 15), 6, full, 5},
      {"20th typed", nineteen, nineteen + "b", 20, nineteen + "b", 20},
      {"long paste into empty box", "", repeat("xy", 20), 40, repeat("xy", 10), 20},
      {"paste into selection", "abc", "aZZZZc", 5, "aZZZZc", 5},
      {"emoji family as 20th", nineteen, nineteen + kFamily, 30, nineteen + kFamily, 30},
      {"emoji family as 21st", full, full + kFamily, 31, full, 20},
      {"flag as 21st", full, full + kFlag, 24, full, 20},
      {"accent on the 20th", full, full + QString(QChar(0x0301)), 21, full + QString(QChar(0x0301)), 21},
      {"newline and tab pasted", "", QStringLiteral("A\nB\tC\r"), 6, QStringLiteral("A B C "), 6},
      {"line separator pasted", "", QString::fromUtf8("A\u2028B"), 3, QStringLiteral("A B"), 3},
      {"deleting from a long name", repeat("a", 25), repeat("a", 24), 24, repeat("a", 24), 24},
      {"typing into a long name", repeat("a", 25), repeat("a", 25) + "b", 26, repeat("a", 25), 25},
      {"flag after an emoji as 20th", repeat("a", 18) + kFamily, repeat("a", 18) + kFamily + kFlag, 33,
       repeat("a", 18) + kFamily + kFlag, 33},
      // Replacing one emoji by another shares a high surrogate: the cut must not split the pair.
      {"emoji swapped at full length", nineteen + QString::fromUtf8("\U0001F600"),
       nineteen + QString::fromUtf8("\U0001F603"), 21, nineteen + QString::fromUtf8("\U0001F603"), 21},
      {"flood of combining marks", "a", "a" + repeat(QString(QChar(0x0301)), 5000), 5001, "a", 1},
  };
  for (const EditCase& c : cases) {
    int cursor = c.cursorIn;
    EXPECT_EQ(limitNameEdit(c.before, c.after, kMaxNameCharacters, cursor), c.expected) << c.what;
    EXPECT_EQ(cursor, c.cursorOut) << c.what;
  }
}

QLineEdit* edit(QWidget* dialog, const char* name) { return dialog->findChild<QLineEdit*>(QLatin1String(name)); }

TEST(PlayerNamesDialog, TemplateFocusAndTabOrder) {
  CPlayerNamesDlg dialog(QStringLiteral("A"), QStringLiteral("B"), 600, 400);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Change Player Name(s)"));
  const Qt::WindowFlags flags = dialog.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
  auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("okButton"));
  auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"));
  ASSERT_TRUE(ok && cancel);
  EXPECT_EQ(ok->text(), QStringLiteral("OK"));
  EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(edit(&dialog, "editNameA")->text(), QStringLiteral("A"));
  EXPECT_EQ(edit(&dialog, "editNameB")->text(), QStringLiteral("B"));

  const QWidget* order[] = {edit(&dialog, "editNameA"), edit(&dialog, "editNameB"), ok, cancel,
                            edit(&dialog, "editNameA")};
  for (const QWidget* expected : order) {
    EXPECT_EQ(QApplication::focusWidget(), expected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
}

TEST(PlayerNamesDialog, TypingAndPastingStopAtTwentyCharacters) {
  CPlayerNamesDlg dialog(QString(), QString(), 600, 400);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QLineEdit* a = edit(&dialog, "editNameA");
  QTest::keyClicks(a, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
  EXPECT_EQ(a->text(), QStringLiteral("abcdefghijklmnopqrst"));

  QLineEdit* b = edit(&dialog, "editNameB");
  QGuiApplication::clipboard()->setText(repeat(kFamily, 25));
  b->setFocus();
  QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(b->text(), repeat(kFamily, 20));
  EXPECT_EQ(b->cursorPosition(), b->text().size());

  a->clear();
  QGuiApplication::clipboard()->setText(QStringLiteral("two\nlines\tand a tab"));
  a->setFocus();
  QTest::keyClick(a, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(a->text(), QStringLiteral("two lines and a tab"));
}

// A name over the limit that reaches OK (here: given to the dialog) is refused with the message box.
TEST(PlayerNamesDialog, OverlongNameIsRefusedAndTheDialogStays) {
  const QString tooLong = repeat(QStringLiteral("x"), 21);
  CPlayerNamesDlg dialog(QStringLiteral("ok"), tooLong, 600, 400);
  bool boxSeen = false;
  whenModal([&](QWidget* shown) {
    auto* ok = shown->findChild<QPushButton*>(QStringLiteral("okButton"));
    whenModal(
        [&](QWidget* box) {
          auto* message = qobject_cast<QMessageBox*>(box);
          boxSeen = message != nullptr;
          if (message) {
            EXPECT_EQ(message->text(), QStringLiteral("Please enter no more than 20 characters."));
            EXPECT_EQ(message->icon(), QMessageBox::Warning);
          }
          QTest::keyClick(box, Qt::Key_Return);
        },
        shown);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->focusWidget(), edit(shown, "editNameB"));
    edit(shown, "editNameB")->setText(QStringLiteral("fine"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(boxSeen);
  EXPECT_EQ(dialog.nameA(), QStringLiteral("ok"));
  EXPECT_EQ(dialog.nameB(), QStringLiteral("fine"));
}

// The frame's right edge at the owner's client width, its bottom 40 below the client height, in any font;
// an owner too small to hold it, or as large as the screen (a maximised window), still gets the dialog
// wholly inside its screen's available area, moved no further than needed.
TEST(PlayerNamesDialog, PlacedByTheOwnersClientSize) {
  struct Case {
    int width, height;
    QFont font;
  };
  QFont big = QApplication::font();
  big.setPointSize(big.pointSize() * 2);
  const Case cases[] = {{600, 400, QApplication::font()}, {700, 500, big}};
  const QFont normal = QApplication::font();
  for (const Case& c : cases) {
    QApplication::setFont(c.font);
    QWidget owner;
    std::string a = "A", b = "B";
    QRect frame;
    whenModal([&](QWidget* shown) {
      frame = shown->frameGeometry();
      QTest::keyClick(shown, Qt::Key_Escape);
    });
    EXPECT_FALSE(runPlayerNamesDialog(&owner, a, b, c.width, c.height));
    EXPECT_EQ(frame.x() + frame.width(), c.width);
    EXPECT_EQ(frame.y() + frame.height(), c.height + 40);
  }
  QApplication::setFont(normal);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  std::string a, b;
  QRect frame;
  whenModal([&](QWidget* shown) {
    frame = shown->frameGeometry();
    QTest::keyClick(shown, Qt::Key_Escape);
  });
  runPlayerNamesDialog(nullptr, a, b, 0, 0);
  EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();

  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget owner;
  whenModal([&](QWidget* shown) {
    frame = shown->frameGeometry();
    QTest::keyClick(shown, Qt::Key_Escape);
  });
  runPlayerNamesDialog(&owner, a, b, available.width(), available.height() - 20);
  EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                         << frame.height();
  EXPECT_EQ(frame.x() + frame.width(), available.x() + available.width());
  EXPECT_EQ(frame.y() + frame.height(), available.y() + available.height());
}

}  // namespace
}  // namespace retrax
