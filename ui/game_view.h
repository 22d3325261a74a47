// CRETRAXView: the one game view. Turns Qt events into game events and carries out what the game asks.
#pragma once

#include <QBasicTimer>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <memory>

#include "surface.h"
#include "game/game.h"
#include "game/random.h"
#include "draw/painting_presenter.h"
#include "sound/sound_player.h"
#include "wayland_presentation.h"

namespace retrax {

class CRETRAXView : public QWidget, public PaintingPresenter {
  Q_OBJECT

 public:
  // The view plays its sounds through sounds, which must outlive it.
  explicit CRETRAXView(SoundPlayer& sounds, QWidget* parent = nullptr);
  ~CRETRAXView() override;

  Game& game() { return game_; }
  const Game& game() const override { return game_; }
  const Surface& surface() const { return surface_; }

  // Presenter
  void refreshTitle() override;
  void playSoundAsync(SoundId id) override;
  void playSoundSync(SoundId id) override;
  bool startRoundTimer() override;
  void stopRoundTimer() override;
  bool runNamesDialog(std::string& nameA, std::string& nameB, int32_t clientWidth,
                      int32_t clientHeight) override;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  Backend& backend() override { return surface_; }

 private:
  Rect clientRect() const;
  QSize deviceSize() const;
  // Shows part of the framebuffer at once: the surface's flush callback.
  void showFramebuffer(const QRegion& deviceRegion);
  void blit(QPainter& painter, const QRegion& deviceRegion);

  SoundPlayer& sounds_;
  PcgRandom random_;
  Surface surface_;
  Game game_;
  QBasicTimer roundTimer_;
  // Null off Wayland.
  std::unique_ptr<WaylandPresentation> wayland_;
  // Set while our own flush repaints: that paint only shows the framebuffer.
  bool showingFramebuffer_ = false;
  // Parts the game drew during a platform paint outside that paint's region, queued to be shown.
  QRegion pendingBlit_;
};

}  // namespace retrax
