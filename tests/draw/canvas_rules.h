// The Canvas's pixel rules (draw/canvas.h) as one typed suite, run on every backend: the headless pixel
// backend (tests/draw) and the Qt framebuffer (tests/ui).
//
// A Target owns a backend of a device size and scale and reads its pixels back as 0xFFRRGGBB:
//   Target(int width, int height, double scale = 1.0); Backend& backend(); uint32_t at(int x, int y) const;
//   int flushes() const;  static Font textFont();
//   static constexpr bool kWholeCellInk;  // text inks its whole cell (the made-up font) rather than glyphs
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "draw/canvas.h"
#include "draw/utf.h"

namespace retrax::test {

// Colours as at() reads them back, 0xFFRRGGBB: white is a fresh device, and black is what lines
// come out as when no pen was selected, as the line tests expect.
inline constexpr uint32_t kRuleWhite = 0xFFFFFFFF;
inline constexpr uint32_t kRuleBlack = 0xFF000000;
inline constexpr uint32_t kRuleRed = 0xFFFF0000;
inline constexpr Colour kRuleRedColour(255, 0, 0);

// Typed fixture: each Target type gets its own run of every rule, with one device held in target
// that reset() swaps for a new one.
template <typename Target>
class CanvasRules : public ::testing::Test {
 protected:
  // A fresh white device of this size.
  void reset(int w, int h, double scale = 1.0) {
    // The old target and its backend go away here, so each test builds its Canvas only after the
    // last reset it relies on.
    target = std::make_unique<Target>(w, h, scale);
    // The size fields sit beside target so that the argument-less countNonWhite() covers exactly
    // the current device.
    deviceWidth = w;
    deviceHeight = h;
  }
  Backend& backend() { return target->backend(); }
  uint32_t at(int x, int y) const { return target->at(x, y); }
  // Counts pixels in the half-open box [left, left + w) x [top, top + h) that differ from white;
  // there is no bounds check, so callers keep the box on the device.
  int countNonWhite(int left, int top, int w, int h) const {
    int n = 0;
    for (int y = top; y < top + h; ++y)
      for (int x = left; x < left + w; ++x) n += at(x, y) != kRuleWhite;
    return n;
  }
  int countNonWhite() const { return countNonWhite(0, 0, deviceWidth, deviceHeight); }

  std::unique_ptr<Target> target = std::make_unique<Target>(100, 80);
  int deviceWidth = 100;
  int deviceHeight = 80;
};

TYPED_TEST_SUITE_P(CanvasRules);

TYPED_TEST_P(CanvasRules, FillRectIsHalfOpen) {
  {
    // The Canvas sits in its own block so that it is destroyed, and flushed, before the pixels are
    // read back.
    Canvas c(this->backend());
    c.fillRect({10, 20, 30, 25}, kRuleRedColour);
    c.fillRect({50, 50, 50, 60}, kRuleRedColour);  // empty: nothing
    c.fillRect({60, 60, 55, 70}, kRuleRedColour);  // inverted: nothing
  }
  // Rectangles are half-open: {10, 20, 30, 25} covers x 10..29 and y 20..24, so x 30 and y 25 stay
  // white and the fill is 20 x 5 = 100 pixels.
  EXPECT_EQ(this->at(10, 20), kRuleRed);
  EXPECT_EQ(this->at(29, 24), kRuleRed);
  EXPECT_EQ(this->at(30, 24), kRuleWhite);
  EXPECT_EQ(this->at(29, 25), kRuleWhite);
  EXPECT_EQ(this->at(9, 20), kRuleWhite);
  EXPECT_EQ(this->countNonWhite(), 20 * 5);
}

// At a scale, logical pixel x covers device pixels round(x * scale) to round((x + 1) * scale): fills, pixels
// and lines are unions of whole logical pixels, exactly as at scale 1 on a coarser grid.
TYPED_TEST_P(CanvasRules, AtAScaleEveryLogicalPixelIsItsBlockOfDevicePixels) {
  for (const double scale : {2.0, 1.5, 1.25}) {
    // Rounds half up, since the device block of logical pixel v starts at round(v * scale): at
    // 1.5, logical 3 starts at device 5, logical 4 at 6 and logical 5 at 8, so logical 3 is one
    // device pixel wide and logical 4 two.
    const auto device = [&](int v) { return static_cast<int>(std::floor(v * scale + 0.5)); };
    TypeParam scaled(device(100), device(80), scale);
    // The same drawing at scale 1 on a 100 x 80 device, blown up block by block.
    TypeParam reference(100, 80);
    for (TypeParam* drawn : {&scaled, &reference}) {
      Canvas c(drawn->backend());
      c.fillRect({3, 4, 17, 9}, kRuleRedColour);
      c.setPixel(40, 40, kRuleRedColour);
      // Each line starts again from (60, 40), since lineTo leaves the current position at its end
      // point.
      for (auto [dx, dy] : {std::pair{10, 0}, {0, 10}, {-7, 7}, {7, 3}}) {
        c.moveTo(60, 40);
        c.lineTo(60 + dx, 40 + dy);
      }
    }
    int wrong = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 100; ++x) {
        const uint32_t want = reference.at(x, y);
        // Every device pixel in the block [device(x), device(x + 1)) of each logical pixel must
        // match the reference.
        for (int py = device(y); py < device(y + 1); ++py)
          for (int px = device(x); px < device(x + 1); ++px) wrong += scaled.at(px, py) != want;
      }
    }
    EXPECT_EQ(wrong, 0) << "scale " << scale;
  }
}

TYPED_TEST_P(CanvasRules, LinesStopOnePixelShortInEveryDirection) {
  struct Case { int dx, dy; };
  const Case cases[] = {{10, 0}, {10, 10}, {0, 10}, {-10, 10}, {-10, 0}, {-10, -10}, {0, -10}, {10, -10},
                        {7, 3}, {-3, -8}};
  for (const Case& k : cases) {
    this->reset(100, 80);
    const int x0 = 50, y0 = 40;
    {
      Canvas c(this->backend());
      c.moveTo(x0, y0);
      c.lineTo(x0 + k.dx, y0 + k.dy);
    }
    // One pixel per step along the longer axis: {7, 3} draws 7 pixels and {-3, -8} draws 8.
    const int steps = std::max(std::abs(k.dx), std::abs(k.dy));
    SCOPED_TRACE(testing::Message() << k.dx << "," << k.dy);
    EXPECT_EQ(this->at(x0, y0), kRuleBlack);
    EXPECT_EQ(this->at(x0 + k.dx, y0 + k.dy), kRuleWhite) << "end point drawn";
    EXPECT_EQ(this->countNonWhite(), steps) << "one pixel per step";
    // Only axis-aligned and 45-degree lines have exactly known pixels, start + i * step for i
    // below steps; other slopes are checked by count alone.
    if (std::abs(k.dx) == std::abs(k.dy) || k.dx == 0 || k.dy == 0) {
      const int sx = (k.dx > 0) - (k.dx < 0), sy = (k.dy > 0) - (k.dy < 0);
      for (int i = 0; i < steps; ++i) EXPECT_EQ(this->at(x0 + i * sx, y0 + i * sy), kRuleBlack) << i;
    }
  }
}

TYPED_TEST_P(CanvasRules, LineToMovesTheCurrentPositionAndUsesThePen) {
  {
    Canvas c(this->backend());
    c.selectPen(kRuleRedColour);
    c.moveTo(10, 10);
    c.lineTo(20, 10);
    c.lineTo(20, 20);
  }
  EXPECT_EQ(this->at(19, 10), kRuleRed);
  EXPECT_EQ(this->at(20, 10), kRuleRed);  // the second line starts where the first ended
  EXPECT_EQ(this->at(20, 19), kRuleRed);
  EXPECT_EQ(this->at(20, 20), kRuleWhite);
  // The first line gives x 10..19 on row 10 and the second y 10..19 on column 20: 10 + 10 pixels.
  EXPECT_EQ(this->countNonWhite(), 20);
}

TYPED_TEST_P(CanvasRules, DrawingOutsideTheDeviceIsClippedAndNeverFails) {
  {
    Canvas c(this->backend());
    c.moveTo(-1000, -5);
    // An end point far outside the device must still be clipped without failing; this whole line
    // lies above the device.
    c.lineTo(2000000000, -5);
    c.moveTo(-50, 40);
    c.lineTo(150, 40);
    c.setPixel(-1, 0, kRuleRedColour);
    c.setPixel(100, 79, kRuleRedColour);
    c.fillRect({-10, -10, 5, 5}, kRuleRedColour);
    c.rectangle({90, 70, 200, 200});
    Rect r{-30, 75, 300, 400};
    c.drawText(u"clipped", r, 0);
    c.flush();
  }
  // Of all the drawing above, only the line at y 40 reaches row 40, and it covers all 100 pixels
  // of it.
  EXPECT_EQ(this->countNonWhite(0, 40, 100, 1), 100);
  // The fill {-10, -10, 5, 5} keeps only its on-device part, x and y 0..4.
  EXPECT_EQ(this->at(4, 4), kRuleRed);
  EXPECT_EQ(this->at(5, 5), kRuleWhite);

  // A zero-sized device: every call must simply do nothing, and the test passes if none of them
  // crashes.
  TypeParam empty(0, 0);
  Canvas e(empty.backend());
  e.fillRect({0, 0, 10, 10}, kRuleRedColour);
  e.moveTo(0, 0);
  e.lineTo(10, 10);
  e.setPixel(0, 0, kRuleRedColour);
  e.drawText(u"x", Rect{0, 0, 10, 10}, 0);
}

TYPED_TEST_P(CanvasRules, SetPixelAndRectangle) {
  {
    Canvas c(this->backend());
    c.setPixel(3, 4, kRuleRedColour);
    c.selectPen(Colour(0, 0, 255));
    c.selectBrush(Colour(0, 255, 0));
    // The pen outlines the one-pixel border of the half-open box (x 10..19, y 10..15), and the
    // brush fills the inside.
    c.rectangle({10, 10, 20, 16});
  }
  EXPECT_EQ(this->at(3, 4), kRuleRed);
  EXPECT_EQ(this->countNonWhite(0, 0, 10, 10), 1);
  const uint32_t blue = 0xFF0000FF, green = 0xFF00FF00;
  for (int x = 10; x < 20; ++x) {
    EXPECT_EQ(this->at(x, 10), blue);
    EXPECT_EQ(this->at(x, 15), blue);
  }
  for (int y = 10; y < 16; ++y) {
    EXPECT_EQ(this->at(10, y), blue);
    EXPECT_EQ(this->at(19, y), blue);
  }
  EXPECT_EQ(this->at(11, 11), green);
  EXPECT_EQ(this->at(18, 14), green);
  // The whole 10 x 6 box is inked, border and inside; with the pixel at (3, 4) that makes 61.
  EXPECT_EQ(this->countNonWhite(10, 10, 10, 6), 60);
  EXPECT_EQ(this->countNonWhite(), 61);
}

TYPED_TEST_P(CanvasRules, NestedCanvasesFlushOnceAtTheEndOrWhenAsked) {
  {
    Canvas outer(this->backend());
    outer.fillRect({0, 0, 10, 10}, kRuleRedColour);
    {
      Canvas inner(this->backend());
      inner.fillRect({20, 0, 30, 10}, kRuleRedColour);
    }
    // Only the outermost Canvas flushes when it is destroyed, so the inner block leaves the count
    // at 0.
    EXPECT_EQ(this->target->flushes(), 0) << "an inner painter flushed a half-drawn screen";
    outer.flush();  // as before a blocking sound
    EXPECT_EQ(this->target->flushes(), 1);
    outer.fillRect({40, 0, 50, 10}, kRuleRedColour);
  }
  // The explicit flush, then the outer Canvas's own flush at its destruction.
  EXPECT_EQ(this->target->flushes(), 2);
}

// ---- text, in the target's own font

TYPED_TEST_P(CanvasRules, TextIsClippedToItsRectangleOnATransparentBackground) {
  this->reset(400, 300);
  const Font font = TypeParam::textFont();
  {
    Canvas c(this->backend());
    // A red background, so every non-red pixel afterwards is ink from the text.
    c.fillRect({0, 0, 400, 300}, kRuleRedColour);
    c.selectFont(font);
    // Far more text than the 40 x 7 clip box can hold, so any unclipped ink would show outside it.
    c.drawText(u"WWWWWWWWWWWWWWWWWWWWWWWWWW", Rect{20, 20, 60, 27}, 0);
  }
  int black = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      if (this->at(x, y) == kRuleRed) continue;
      ASSERT_TRUE(x >= 20 && x < 60 && y >= 20 && y < 27) << x << "," << y;
      ++black;
    }
  }
  EXPECT_GT(black, 20);
  // Glyphs leave gaps; a whole-cell font cannot tell its glyphs from a painted background.
  if (!TypeParam::kWholeCellInk) {
    // Fewer than 210 of the box's 280 pixels, that is 40 * 7 * 3 / 4.
    EXPECT_LT(black, 40 * 7 * 3 / 4) << "the text painted its background";
  }
}

TYPED_TEST_P(CanvasRules, MeasuringWrapsExactlyAsDrawing) {
  const std::u16string text =
      u"   Leading blanks stay. A longwordthatcannotfitanywhereatall stands alone.\n\nNew paragraph "
      u"after an empty line, with enough words to wrap more than once at this width.";
  const Font font = TypeParam::textFont();
  for (int width : {30, 60, 90, 150, 400}) {
    SCOPED_TRACE(width);
    this->reset(400, 600);
    // A zero-high rect: with DT_CALCRECT the call sets its bottom to the wrapped height and
    // returns that height.
    Rect measured{10, 10, 10 + width, 10};
    Canvas c(this->backend());
    c.selectFont(font);
    const int h = c.drawText(text, measured, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(measured.bottom - measured.top, h);
    EXPECT_EQ(h % font.height(), 0);
    c.flush();
    // Each width resets the device, so any ink here would come from the measuring call.
    EXPECT_EQ(this->countNonWhite(), 0) << "CALCRECT draws nothing";
    c.drawText(text, Rect{10, 10, 10 + width, 600}, DT_WORDBREAK);
    c.flush();
    int lastInk = -1;
    for (int y = 0; y < 600; ++y) {
      if (this->countNonWhite(0, y, 400, 1) > 0) lastInk = y;
    }
    ASSERT_GE(lastInk, 10);
    EXPECT_LT(lastInk, measured.bottom) << "drawn below the measured block";
    // Together these two checks put the last drawn ink inside the last measured line, [bottom -
    // height, bottom).
    EXPECT_GE(lastInk, measured.bottom - font.height()) << "last measured line not drawn";
  }
}

TYPED_TEST_P(CanvasRules, WrappingRules) {
  this->reset(400, 300);
  const Font font = TypeParam::textFont();
  Canvas c(this->backend());
  c.selectFont(font);
  // Widths come from the target's own font, so the cases hold for any font.
  const int space = c.textExtent(u" ").width();
  const int one = c.textExtent(u"aaaa").width();
  auto lines = [&](std::u16string_view s, int width) {
    Rect r{0, 0, width, 0};
    return c.drawText(s, r, DT_WORDBREAK | DT_CALCRECT) / font.height();
  };
  // Two words and a blank fit exactly in 2 * one + space; one pixel less forces a wrap.
  EXPECT_EQ(lines(u"aaaa aaaa", 2 * one + space), 1);
  EXPECT_EQ(lines(u"aaaa aaaa", 2 * one + space - 1), 2);
  EXPECT_EQ(lines(u"aaaa aaaa", 1), 2);  // a too-long word alone, never split
  EXPECT_EQ(lines(u"a\n\nb", 400), 3);
  EXPECT_EQ(lines(u"aaaa\n", 400), 2);
  EXPECT_EQ(lines(u"aaaa aaaa aaaa", 400), 1);
  EXPECT_EQ(lines(u"", 400), 0);
  // Leading blanks of a paragraph count; the blank at a break does not start the next line.
  EXPECT_EQ(lines(u"    aaaa aaaa", 2 * one + space), 2);
  // The four blanks at the break are dropped, so the second line is aaaa aaaa and fits the width
  // exactly: 2 lines, not 3.
  EXPECT_EQ(lines(u"aaaa    aaaa aaaa", 2 * one + space), 2);
  // Without WORDBREAK only line breaks count; SINGLELINE ignores them.
  Rect r{0, 0, 1, 0};
  // Width 1 without WORDBREAK: the long line is not wrapped, and only the line break splits it,
  // giving 2 lines.
  EXPECT_EQ(c.drawText(u"aaaa aaaa\nb", r, DT_CALCRECT), 2 * font.height());
  r = {5, 0, 6, 0};
  EXPECT_EQ(c.drawText(u"aaaa\naaaa", r, DT_SINGLELINE | DT_CALCRECT), font.height());
  // The single line is measured as the eight letters alone: the line break adds no width.
  EXPECT_EQ(r.right, 5 + c.textExtent(u"aaaaaaaa").width());
}

TYPED_TEST_P(CanvasRules, AlignmentPlacesSingleLines) {
  struct Case { unsigned format; bool right; bool bottom; bool centreX; bool centreY; };
  const Case cases[] = {{DT_SINGLELINE, false, false, false, false},
                        {DT_SINGLELINE | DT_RIGHT, true, false, false, false},
                        {DT_SINGLELINE | DT_CENTER | DT_BOTTOM, false, true, true, false},
                        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, false, false, true, true}};
  const Rect box{100, 100, 300, 200};
  const Font font = TypeParam::textFont();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.format);
    this->reset(400, 300);
    {
      Canvas c(this->backend());
      c.selectFont(font);
      c.drawText(u"Mg", box, k.format);
    }
    int left = 400, top = 300, right = -1, bottom = -1;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        if (this->at(x, y) == kRuleWhite) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, 0);
    const int h = font.height();
    // The cell's expected top: with box rows 100..200 and h = 20 that is 180 for DT_BOTTOM, 140
    // for DT_VCENTER and 100 otherwise.
    const int cellTop = k.bottom ? box.bottom - h : k.centreY ? (box.top + box.bottom - h) / 2 : box.top;
    EXPECT_GE(top, cellTop);
    EXPECT_LT(bottom, cellTop + h);
    if (k.right) {
      // right is the last inked column, inclusive, and box.right is exclusive, so at most four
      // blank columns may follow the ink.
      EXPECT_GT(right, box.right - 6);
    } else if (k.centreX) {
      EXPECT_NEAR((left + right) / 2, (box.left + box.right) / 2, 3);
    } else {
      EXPECT_LT(left, box.left + 4);
    }
  }
}

TYPED_TEST_P(CanvasRules, AnyScriptDrawsWithoutCrashing) {
  this->reset(400, 300);
  const Font font = TypeParam::textFont();
  Canvas c(this->backend());
  c.selectFont(font);
  // Mixed scripts, writing directions, emoji and escaped code points; the test only asks that
  // wrapped and centred drawing does not crash and that each string has width.
  for (const char* s : {"Éléonore Ångström", "山田太郎", "שלום עולם", "مرحبا", "😀👍🏽", "a\u0301\u200d\u202e"}) {
    const std::u16string text = utf8ToUtf16(s);
    c.drawText(text, Rect{0, 0, 50, 100}, DT_WORDBREAK);
    c.drawText(text, Rect{0, 0, 400, 30}, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    EXPECT_GT(c.textExtent(text).width(), 0);
  }
}

REGISTER_TYPED_TEST_SUITE_P(CanvasRules, FillRectIsHalfOpen, AtAScaleEveryLogicalPixelIsItsBlockOfDevicePixels,
                            LinesStopOnePixelShortInEveryDirection, LineToMovesTheCurrentPositionAndUsesThePen,
                            DrawingOutsideTheDeviceIsClippedAndNeverFails, SetPixelAndRectangle,
                            NestedCanvasesFlushOnceAtTheEndOrWhenAsked,
                            TextIsClippedToItsRectangleOnATransparentBackground, MeasuringWrapsExactlyAsDrawing,
                            WrappingRules, AlignmentPlacesSingleLines, AnyScriptDrawsWithoutCrashing);

}  // namespace retrax::test
