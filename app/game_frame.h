// CGameFrame: the main window around the game view, with menu 128 and the accelerator table.
#pragma once

#include <QMainWindow>
#include <cstdint>

#include "game/tables.h"
#include "sound/sound_player.h"

class QMenu;

namespace retrax {

class CRETRAXView;

class CGameFrame : public QMainWindow {
  Q_OBJECT

 public:
  // The view plays through sounds, which must outlive the frame.
  explicit CGameFrame(SoundPlayer& sounds, QWidget* parent = nullptr);

  CRETRAXView* view() const { return view_; }

  // Covers the available area of its screen, maximised, with the keyboard in the view.
  void showOnScreen();

  // A menu or accelerator command, by id. Ids nobody handles do nothing.
  void onCommand(int32_t id);

 private:
  void createMenu();
  // Every accelerator stays enabled so that it always consumes its keys (see kAccelerators).
  void createAccelerators();
  void addAccelerator(const Accelerator& accelerator);
  // Asks the game which of the menu's items are enabled, as it is about to open.
  void updateEnabled(QMenu* menu);

  CRETRAXView* view_;
};

}  // namespace retrax
