// The figure generator: random walks of equal strokes, the fit test and the placement on the Play screen.
#include <algorithm>

#include "game.h"
#include "tables.h"

namespace retrax {

namespace {

struct Box {
  int32_t minX;
  int32_t maxX;
  int32_t minY;
  int32_t maxY;
};

void layStrokeZero(GameState& s, const ScreenLayout& l) {
  s.startX[0] = l.centre.x;
  s.startY[0] = l.centre.y;
  s.endX[0] = l.centre.x + l.unit;
  s.endY[0] = l.centre.y;
  s.startX[1] = s.endX[0];
  s.startY[1] = s.endY[0];
}

void layStroke(GameState& s, const ScreenLayout& l, int32_t k) {
  const Step step = kDirectionStep[static_cast<size_t>(s.direction[k] & 7)];
  s.endX[k] = s.startX[k] + step.dx * l.unit;
  s.endY[k] = s.startY[k] + step.dy * l.unit;
  s.startX[k + 1] = s.endX[k];
  s.startY[k + 1] = s.endY[k];
}

// Starts inverted around the centre so that the centre itself, vertex 0, always ends up inside.
Box boundingBox(const GameState& s, const ScreenLayout& l, int32_t n) {
  Box b{l.centre.x + l.unit, l.centre.x - l.unit, l.centre.y + l.unit, l.centre.y - l.unit};
  for (int32_t i = 0; i <= n; ++i) {
    const int32_t x = s.startX[i];
    const int32_t y = s.startY[i];
    if (x < b.minX) b.minX = x;
    if (x > b.maxX) b.maxX = x;
    if (y < b.minY) b.minY = y;
    if (y > b.maxY) b.maxY = y;
  }
  return b;
}

int32_t innerWidth(const ScreenLayout& l) { return l.innerRect.right - l.innerRect.left; }
int32_t innerHeight(const ScreenLayout& l) { return l.innerRect.bottom - l.innerRect.top; }

bool fits(const Box& b, const ScreenLayout& l) {
  return b.maxX - b.minX <= (2 * innerWidth(l)) / 5 && b.maxY - b.minY <= (4 * innerHeight(l)) / 5;
}

// Draws a fresh walk of n strokes: stroke 0 always right, no stroke straight back along the one before.
void drawWalk(GameState& s, const ScreenLayout& l, RandomSource& random, int32_t n) {
  layStrokeZero(s, l);
  s.direction[0] = Right;
  s.present[0] = 1;
  for (int32_t k = 1; k < n; ++k) {
    int32_t d = 0;
    do {
      d = random.next() % 8;
    } while (d - s.direction[k - 1] == 4 || d - s.direction[k - 1] == -4);
    s.direction[k] = d;
    s.present[k] = 1;
    layStroke(s, l, k);
  }
}

void placeWalk(GameState& s, ScreenLayout& l, const Box& b, int32_t n) {
  const Rect& in = l.innerRect;
  const int32_t offsetX = (in.left + in.right - b.maxX - b.minX) / 2;
  const int32_t offsetY = ((in.top + in.bottom) * 6 / 5 - b.maxY - b.minY) / 2;
  for (int32_t i = 0; i <= n; ++i) {
    s.startX[i] += offsetX;
    s.startY[i] += offsetY;
  }
  for (int32_t i = 0; i < n; ++i) {
    s.endX[i] += offsetX;
    s.endY[i] += offsetY;
  }
  l.figureRect = {b.minX + offsetX - 2, b.minY + offsetY - 2, b.maxX + offsetX + 2, b.maxY + offsetY + 2};

  const int32_t iw = innerWidth(l);
  const int32_t ih = innerHeight(l);
  l.instructionLeftRect = {in.left, in.top, in.left + (iw * 3) / 10, l.clientRect.bottom};
  l.instructionRightRect = {in.left + (iw * 7) / 10, in.top, in.right, l.clientRect.bottom};
  const int32_t h = ih / 26;
  const int32_t left = in.left + (iw * 3) / 10 + 2;
  const int32_t right = in.left + (iw * 7) / 10 - 6;
  l.countLabelRect = {left, in.top, right, in.top + h};
  l.countValueRect = {left, in.top + h, right, in.top + 2 * h};
  l.roundRect = {left, in.top + 2 * h, right, in.top + 3 * h};
  l.pointsRect = {left, in.top + 3 * h, right, in.top + 4 * h};
}

}  // namespace

void Game::placeFigure(PlaceMode mode) {
  GameState& s = state_;
  if (mode == PlaceMode::NewFigure) {
    const int32_t n = difficultyInfo(s.difficulty).strokes;
    // Stroke 0 alone spans one unit across: below that width no walk can ever fit.
    const bool canFit = (2 * innerWidth(layout_)) / 5 >= layout_.unit;
    walkAttempts_ = 0;
    Box box{};
    do {
      drawWalk(s, layout_, random_, n);
      box = boundingBox(s, layout_, n);
      ++walkAttempts_;
    } while (canFit && !fits(box, layout_) && walkAttempts_ < maxWalkAttempts(n));
    placeWalk(s, layout_, box, n);
    s.segmentCount = n;
    s.currentVertex = n;
    s.traceCount = n;
    presenter_.paintPlayScreen(false, true);
    return;
  }

  // Keeps the shape, the erased strokes, the dot and the count; only the positions follow the layout.
  const int32_t n = std::clamp(s.segmentCount, 1, MOVE_SLOT - 1);
  layStrokeZero(s, layout_);
  for (int32_t k = 1; k < n; ++k) layStroke(s, layout_, k);
  placeWalk(s, layout_, boundingBox(s, layout_, n), n);
  presenter_.paintPlayScreen(false, false);
}

}  // namespace retrax
