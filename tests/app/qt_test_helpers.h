// Test helpers for the shell: driving modal dialogs, typing any text, printing QStrings in failures.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace retrax::test {

// exec() blocks, so a test's steps run from a timer inside the dialog's loop: act gets the next modal widget
// that shows up (other than `beneath`), once it is the active window and so has the keyboard.
inline void whenModal(std::function<void(QWidget*)> act, QWidget* beneath = nullptr) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act), beneath] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == beneath || QApplication::activeWindow() != modal) return;
    poll->stop();
    poll->deleteLater();
    act(modal);
  });
  poll->start();
}

// Types text one character at a time as key events carrying it, the way an input method delivers it.
inline void typeText(QWidget* widget, const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype start = 0, end = finder.toNextBoundary(); end != -1; start = end, end = finder.toNextBoundary()) {
    const QString piece = text.mid(start, end - start);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, piece);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, piece);
    QApplication::sendEvent(widget, &release);
  }
}

}  // namespace retrax::test
