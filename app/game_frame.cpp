// CGameFrame: the main window around the game view, with menu 128 and the accelerator table.
#include "game_frame.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

#include "about_box.h"
#include "app_icon.h"
#include "game/types.h"
#include "ui/game_view.h"

namespace retrax {

namespace {

struct MenuItem {
  const char* text;  // nullptr: a separator
  int32_t id;
};

struct Accelerator {
  QKeyCombination keys;
  int32_t id;
};

}  // namespace

CGameFrame::CGameFrame(SoundPlayer& sounds, QWidget* parent)
    // A caption and no minimise or maximise box. The close function stays, because window managers take
    // Alt+F4 away from a window that does not offer it. The window stays resizable (the game copes with any
    // size) so that it can follow its screen's available area.
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      view_(new CRETRAXView(sounds, this)) {
  setWindowTitle(QStringLiteral("RETRAX"));
  setWindowIcon(appIcon());
  setCentralWidget(view_);
  createMenu();
  createAccelerators();
}

void CGameFrame::createMenu() {
  const auto addMenu = [this](const char* title, std::initializer_list<MenuItem> items) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title));
    for (const MenuItem& item : items) {
      if (!item.text) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString::fromLatin1(item.text));
      action->setData(item.id);
      connect(action, &QAction::triggered, this, [this, id = item.id] { onCommand(id); });
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateEnabled(menu); });
    updateEnabled(menu);
    return menu;
  };

  QMenu* file = addMenu("&File", {{nullptr, 0},
                                  {"&Print...", cmd::FilePrint},
                                  {"Print Pre&view", cmd::FilePrintPreview},
                                  {"P&rint Setup...", cmd::FilePrintSetup},
                                  {nullptr, 0},
                                  {"E&xit", cmd::AppExit}});
  // The menu opens with its separator drawn, as laid out, instead of folding it away; and below the menu's
  // frame, which Qt's style paints over the first item's top rows, where a separator's line is.
  file->setSeparatorsCollapsible(false);
  file->setContentsMargins(0, 2, 0, 0);
  // Shown beside the item only: the accelerator table below is what acts on Ctrl+P.
  for (QAction* action : file->actions()) {
    if (action->data().toInt() == cmd::FilePrint) {
      action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
      action->setShortcutContext(Qt::WidgetShortcut);
    }
  }
  addMenu("Game Difficulty", {{"Easy", cmd::DifficultyEasy},
                              {"Medium", cmd::DifficultyMedium},
                              {"Hard", cmd::DifficultyHard},
                              {"Hardest", cmd::DifficultyHardest}});
  addMenu("&Help", {{"&About RETRAX...", cmd::AppAbout}});
}

// Every accelerator stays enabled so that it always consumes its keys: Shift+Insert and Shift+Delete must
// never reach the game as Insert and Delete. New, Open and Save have no document to act on; the edit and
// pane commands have no handler; Print is never enabled. onCommand drops them all.
void CGameFrame::createAccelerators() {
  const Accelerator accelerators[] = {
      {Qt::CTRL | Qt::Key_N, cmd::FileNew},          {Qt::CTRL | Qt::Key_O, cmd::FileOpen},
      {Qt::CTRL | Qt::Key_S, cmd::FileSave},         {Qt::CTRL | Qt::Key_P, cmd::FilePrint},
      {Qt::CTRL | Qt::Key_Z, cmd::EditUndo},         {Qt::ALT | Qt::Key_Backspace, cmd::EditUndo},
      {Qt::CTRL | Qt::Key_X, cmd::EditCut},          {Qt::SHIFT | Qt::Key_Delete, cmd::EditCut},
      {Qt::CTRL | Qt::Key_C, cmd::EditCopy},         {Qt::CTRL | Qt::Key_Insert, cmd::EditCopy},
      {Qt::CTRL | Qt::Key_V, cmd::EditPaste},        {Qt::SHIFT | Qt::Key_Insert, cmd::EditPaste},
      {QKeyCombination(Qt::Key_F6), cmd::NextPane},  {Qt::SHIFT | Qt::Key_F6, cmd::PrevPane},
  };
  for (const Accelerator& accelerator : accelerators) {
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(accelerator.keys));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setData(accelerator.id);
    connect(action, &QAction::triggered, this, [this, id = accelerator.id] { onCommand(id); });
    addAction(action);
  }
  // Alt+F4 closes the window as the platform's own key; a window manager usually takes it first.
  auto* close = new QAction(this);
  close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  close->setShortcutContext(Qt::WindowShortcut);
  connect(close, &QAction::triggered, this, [this] { onCommand(cmd::AppExit); });
  addAction(close);
}

void CGameFrame::updateEnabled(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) action->setEnabled(view_->game().commandEnabled(action->data().toInt()));
  }
}

void CGameFrame::onCommand(int32_t id) {
  switch (id) {
    case cmd::AppExit:
      close();
      return;
    case cmd::AppAbout: {
      CAboutBox about(this);
      about.exec();
      // The focus comes back to the main window also where no window manager gives it back.
      activateWindow();
      return;
    }
    case cmd::DifficultyEasy:
    case cmd::DifficultyMedium:
    case cmd::DifficultyHard:
    case cmd::DifficultyHardest:
      // An item can only be chosen while enabled; asking again keeps a stale menu from changing a game.
      if (view_->game().commandEnabled(id)) view_->game().command(id);
      return;
    default:
      return;
  }
}

void CGameFrame::showOnScreen() {
  // Without a window manager the maximise request is not honoured; the explicit geometry still covers the area.
  const QScreen* where = screen();
  if (where) setGeometry(where->availableGeometry());
  showMaximized();
  // At a fractional scale the area's logical size is rounded (2560 / 1.5 = 1707, 1707 x 1.5 = 2561): the
  // window is given the area's exact device size instead.
  QPlatformWindow* native = windowHandle() ? windowHandle()->handle() : nullptr;
  if (where && native && where->handle() && windowState().testFlag(Qt::WindowMaximized)) {
    const QRect exact = where->handle()->availableGeometry();
    if (native->geometry() != exact) native->setGeometry(exact);
  }
  // With no window manager nothing makes the new window active, and Alt+F4 and Alt+F would wait for a click.
  // (A Wayland compositor always activates it itself.)
  if (QGuiApplication::platformName() != QLatin1String("wayland")) activateWindow();
  view_->setFocus();
}

}  // namespace retrax
