// CGameFrame: the main window around the game view, with menu 128 and the accelerator table.
#include "game_frame.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>
#include <optional>
#include <string_view>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

#include "about_box.h"
#include "app_icon.h"
#include "game/tables.h"
#include "ui/game_view.h"
#include "ui/key_translation.h"

namespace retrax {

namespace {

QString qtText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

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
  for (const Menu& model : kMenus) {
    QMenu* menu = menuBar()->addMenu(qtText(model.title));
    for (const MenuItem& item : model.items) {
      if (item.command == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(qtText(item.text));
      action->setData(item.command);
      if (!item.shortcut.empty()) {
        // Shown beside the item only: the accelerator table is what acts on the keys.
        action->setShortcut(QKeySequence(qtText(item.shortcut), QKeySequence::PortableText));
        action->setShortcutContext(Qt::WidgetShortcut);
      }
      connect(action, &QAction::triggered, this, [this, id = item.command] { onCommand(id); });
    }
    if (!model.items.empty() && model.items.front().command == 0) {
      // The menu opens with its separator drawn, as laid out, instead of folding it away; and below the menu's
      // frame, which Qt's style paints over the first item's top rows, where a separator's line is.
      menu->setSeparatorsCollapsible(false);
      menu->setContentsMargins(0, 2, 0, 0);
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateEnabled(menu); });
    updateEnabled(menu);
  }
}

void CGameFrame::addAccelerator(const Accelerator& accelerator) {
  const std::optional<QKeyCombination> keys = keyCombination(accelerator.modifiers, accelerator.vk);
  if (!keys) return;
  auto* action = new QAction(this);
  action->setShortcut(QKeySequence(*keys));
  action->setShortcutContext(Qt::WindowShortcut);
  action->setData(accelerator.command);
  connect(action, &QAction::triggered, this, [this, id = accelerator.command] { onCommand(id); });
  addAction(action);
}

// New, Open and Save have no document to act on; the edit and pane commands have no handler; Print is never
// enabled. onCommand drops them all.
void CGameFrame::createAccelerators() {
  for (const Accelerator& accelerator : kAccelerators) addAccelerator(accelerator);
  // The platform's own close key; a window manager usually takes it first.
  addAccelerator(kCloseAccelerator);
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
    default:
      // The game's own commands (the difficulties); it drops those not enabled and those it has no use for.
      view_->game().command(id);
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
