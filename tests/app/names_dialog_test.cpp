// The names dialog on its own: the 20-character limit, OK and its refusal, focus, tab order and placement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

// Joins `times` copies of piece; zero or fewer gives an empty string.
QString repeat(const QString& piece, int times) {
  QString s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// Four emoji code points joined by zero-width joiners: one character to a player, but eleven
// UTF-16 units in a QString.
const QString kFamily = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");

// The name-editing cases, shared with the web page's test (tests/web/names_edit_test.js).
QJsonObject editCases() {
  // RETRAX_TEST_DATA_DIR comes from the build. A file that cannot be opened gives an empty object,
  // and the ASSERTs on the case lists then fail instead of passing on nothing.
  QFile file(QStringLiteral(RETRAX_TEST_DATA_DIR "/names_edit_cases.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// A text as the data file writes it: pieces, each a string, [string, times] or {"piece": name}.
QString text(const QJsonObject& data, const QJsonValue& pieces) {
  QString s;
  for (const QJsonValue& p : pieces.toArray()) {
    if (p.isString()) {
      s += p.toString();
    } else if (p.isArray()) {
      s += repeat(p.toArray().at(0).toString(), p.toArray().at(1).toInt());
    } else {
      const QString name = p.toObject().value(QStringLiteral("piece")).toString();
      s += data.value(QStringLiteral("pieces")).toObject().value(name).toString();
    }
  }
  return s;
}

// For every entry, graphemeCount of its text must equal its "characters" number.
TEST(GraphemeCount, CountsWhatAPlayerSees) {
  const QJsonObject data = editCases();
  const QJsonArray counts = data.value(QStringLiteral("counts")).toArray();
  ASSERT_FALSE(counts.isEmpty());
  for (const QJsonValue& c : counts) {
    const QString typed = text(data, c[QStringLiteral("text")]);
    EXPECT_EQ(graphemeCount(typed), c[QStringLiteral("characters")].toInt()) << typed.toStdString();
  }
}

// The edit as a user makes it (after), against the text it started from (before).
TEST(LimitNameEdit, KeepsAtMostTwentyCharactersOfWhatWasInserted) {
  const QJsonObject data = editCases();
  // The data file's limit must equal the program's constant, so both sides of the shared cases
  // check against the same limit.
  EXPECT_EQ(data.value(QStringLiteral("limit")).toInt(), kMaxNameCharacters);
  const QJsonArray cases = data.value(QStringLiteral("cases")).toArray();
  ASSERT_EQ(cases.size(), 16);
  for (const QJsonValue& c : cases) {
    const std::string what = c[QStringLiteral("what")].toString().toStdString();
    // limitNameEdit changes cursor through its reference argument; cursorOut gives the value it
    // must hold afterwards.
    int cursor = c[QStringLiteral("cursorIn")].toInt();
    EXPECT_EQ(limitNameEdit(text(data, c[QStringLiteral("before")]), text(data, c[QStringLiteral("after")]),
                            kMaxNameCharacters, cursor),
              text(data, c[QStringLiteral("expected")]))
        << what;
    EXPECT_EQ(cursor, c[QStringLiteral("cursorOut")].toInt()) << what;
  }
}

// Finds a line edit by object name; null when there is none.
QLineEdit* edit(QWidget* dialog, const char* name) { return dialog->findChild<QLineEdit*>(QLatin1String(name)); }

// Owner client size 600 x 400. The dialog has a title bar but no system menu or close button.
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

  // A comes twice because the loop checks focus and then presses Tab: A, B, OK, Cancel, then back
  // round to A.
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
  // Twenty-six letters typed; only the first twenty are kept.
  QTest::keyClicks(a, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
  EXPECT_EQ(a->text(), QStringLiteral("abcdefghijklmnopqrst"));

  QLineEdit* b = edit(&dialog, "editNameB");
  // Twenty-five family characters are pasted and twenty are kept (220 UTF-16 units), with the
  // cursor at the end: the limit counts characters, not UTF-16 units.
  QGuiApplication::clipboard()->setText(repeat(kFamily, 25));
  b->setFocus();
  QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(b->text(), repeat(kFamily, 20));
  EXPECT_EQ(b->cursorPosition(), b->text().size());

  a->clear();
  // A pasted newline and tab each become a space, giving "two lines and a tab".
  QGuiApplication::clipboard()->setText(QStringLiteral("two\nlines\tand a tab"));
  a->setFocus();
  QTest::keyClick(a, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(a->text(), QStringLiteral("two lines and a tab"));
}

// A name over the limit that reaches OK (here: given to the dialog) is refused with the message box.
TEST(PlayerNamesDialog, OverlongNameIsRefusedAndTheDialogStays) {
  // Twenty-one characters handed straight to the constructor bypass the typing limit, so the check
  // on OK is reached.
  const QString tooLong = repeat(QStringLiteral("x"), 21);
  CPlayerNamesDlg dialog(QStringLiteral("ok"), tooLong, 600, 400);
  bool boxSeen = false;
  whenModal([&](QWidget* shown) {
    auto* ok = shown->findChild<QPushButton*>(QStringLiteral("okButton"));
    // The inner whenModal is tied to the dialog, so it waits for the message box opened over it.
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
    // The first click raises the box. The dialog stays open and focus moves to the overlong name
    // B.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->focusWidget(), edit(shown, "editNameB"));
    edit(shown, "editNameB")->setText(QStringLiteral("fine"));
    // With B shortened, the second click accepts and exec returns Accepted.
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
  // Doubling the point size makes the dialog larger; the edges must still land at the same places.
  QFont big = QApplication::font();
  big.setPointSize(big.pointSize() * 2);
  const Case cases[] = {{600, 400, QApplication::font()}, {700, 500, big}};
  const QFont normal = QApplication::font();
  for (const Case& c : cases) {
    // Set before the dialog is built so it takes this font, and put back at the end so later tests
    // keep the normal one.
    QApplication::setFont(c.font);
    QWidget owner;
    std::string a = "A", b = "B";
    QRect frame;
    whenModal([&](QWidget* shown) {
      frame = shown->frameGeometry();
      QTest::keyClick(shown, Qt::Key_Escape);
    });
    // Escape cancels, so runPlayerNamesDialog returns false.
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
  // With no owner and a size of 0 x 0, the right edge would sit at x = 0 with the dialog off the
  // left side; it must be moved onto the screen.
  runPlayerNamesDialog(nullptr, a, b, 0, 0);
  EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();

  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget owner;
  whenModal([&](QWidget* shown) {
    frame = shown->frameGeometry();
    QTest::keyClick(shown, Qt::Key_Escape);
  });
  // A bottom of available.height() - 20 + 40 passes the area's end by 20, so the dialog is raised
  // until its bottom and right edges meet the available area's own.
  runPlayerNamesDialog(&owner, a, b, available.width(), available.height() - 20);
  EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                         << frame.height();
  EXPECT_EQ(frame.x() + frame.width(), available.x() + available.width());
  EXPECT_EQ(frame.y() + frame.height(), available.y() + available.height());
}

}  // namespace
}  // namespace retrax
