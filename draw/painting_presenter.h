// The presenter's paints, the same in every front end: each runs its painter on the front end's context.
#pragma once

#include "draw/home_page.h"
#include "draw/paint_context.h"
#include "draw/play_screen.h"
#include "draw/scores_screen.h"
#include "game/presenter.h"

namespace retrax {

class PaintingPresenter : public Presenter {
 public:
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
  // The backend, game record, layout and resources the painters draw with, and how a stroke sound blocks.
  virtual PaintContext paintContext() = 0;
};

}  // namespace retrax
