// The part of the presenter that is the same in every front end: the paints, the layout fonts and the
// context the painters draw with.
//
// A front end derives from it, gives it the backend it draws on and the game it presents, and implements
// the rest of Presenter (title, sounds, timer, names dialog). Clicks reach the game in logical pixels:
// backend().toLogical() maps a device pixel to the logical one a painter filled there.
#pragma once

#include "draw/backend.h"
#include "draw/home_page.h"
#include "draw/paint_context.h"
#include "draw/play_screen.h"
#include "draw/resources.h"
#include "draw/scores_screen.h"
#include "game/game.h"
#include "game/presenter.h"

namespace retrax {

class PaintingPresenter : public Presenter {
 public:
  // The layout fonts follow the client height of the layout just computed.
  void recreateLayoutFonts() override { resources_.recreateLayoutFonts(game().layout().clientRect.bottom); }

  void paintHomePage() override {
    PaintContext ctx = paintContext();
    retrax::paintHomePage(ctx);
  }
  void paintPlayScreen(bool partial, bool strokeSounds) override {
    PaintContext ctx = paintContext();
    retrax::paintPlayScreen(ctx, partial, strokeSounds);
  }
  void paintCountBox() override {
    PaintContext ctx = paintContext();
    retrax::paintCountBox(ctx);
  }
  void showInstructions() override {
    PaintContext ctx = paintContext();
    retrax::showInstructions(ctx);
  }
  void hideInstructions() override {
    PaintContext ctx = paintContext();
    retrax::hideInstructions(ctx);
  }
  void paintScoresScreen() override {
    PaintContext ctx = paintContext();
    retrax::paintScoresScreen(ctx);
  }

 protected:
  // What the front end gives: the backend the painters draw on, and the game whose record they show.
  virtual Backend& backend() = 0;
  virtual const Game& game() const = 0;

  // The backend, game record, layout and resources the painters draw with; a stroke sound blocks through
  // playSoundSync.
  PaintContext paintContext() {
    return PaintContext{backend(), game().state(), game().layout(), resources_,
                        [this](SoundId id) { playSoundSync(id); }};
  }

 private:
  GdiResources resources_;
};

}  // namespace retrax
