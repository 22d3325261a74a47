// The canvas and the text layout over a headless backend: which primitives each drawing call becomes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "draw/title.h"
#include "draw/utf.h"
#include "tests/draw/canvas_rules.h"
#include "tests/draw/pixel_backend.h"

namespace retrax {
namespace {

using test::PixelBackend;

constexpr Colour kRed(255, 0, 0);
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// Each case draws on a fresh 100 x 80 backend and compares the logged calls, kind and rectangle,
// with the expected list; outside must stay 0, so the Canvas clips before it reaches the backend.
TEST(DrawCanvas, ShapesBecomeClippedDevicePrimitives) {
  struct Case {
    const char* name;
    void (*draw)(Canvas&);
    std::vector<std::pair<std::string, Rect>> calls;  // line: from (left, top) to (right, bottom), both drawn
  };
  const Case cases[] = {
      {"half-open fill", [](Canvas& c) { c.fillRect({10, 20, 30, 25}, kRed); }, {{"fill", {10, 20, 30, 25}}}},
      {"empty and inverted fills",
       [](Canvas& c) {
         // Zero width, then left and top past right and bottom: neither logs a call.
         c.fillRect({5, 5, 5, 9}, kRed);
         c.fillRect({9, 9, 5, 5}, kRed);
       },
       {}},
      {"fill past the edges", [](Canvas& c) { c.fillRect({-10, -10, 500, 5}, kRed); }, {{"fill", {0, 0, 100, 5}}}},
      {"line stops one short", [](Canvas& c) { c.moveTo(10, 10), c.lineTo(20, 10); }, {{"line", {10, 10, 19, 10}}}},
      {"diagonal up-left", [](Canvas& c) { c.moveTo(30, 30), c.lineTo(20, 20); }, {{"line", {30, 30, 21, 21}}}},
      {"one step is a pixel", [](Canvas& c) { c.moveTo(3, 3), c.lineTo(4, 4); }, {{"fill", {3, 3, 4, 4}}}},
      {"other slopes are pixels", [](Canvas& c) { c.moveTo(50, 40), c.lineTo(57, 43); },
       {{"pixels", {50, 40, 57, 44}}}},
      {"wild line cut to the image", [](Canvas& c) { c.moveTo(-1000, 40), c.lineTo(2000000000, 40); },
       {{"line", {0, 40, 99, 40}}}},
      {"wild diagonal cut to the image", [](Canvas& c) { c.moveTo(-2000000000, -2000000000), c.lineTo(50, 50); },
       {{"line", {0, 0, 49, 49}}}},
      {"wild slope walks only the image", [](Canvas& c) { c.moveTo(-2000000000, 0), c.lineTo(2000000000, 3); },
       {{"pixels", {0, 1, 100, 3}}}},
      {"line off the image", [](Canvas& c) { c.moveTo(-50, -5), c.lineTo(150, -5); }, {}},
      {"pixels, on and off the image",
       [](Canvas& c) {
         c.setPixel(3, 4, kRed);
         c.setPixel(-1, 0, kRed);
         // (100, 0) lies just past the right edge, so only (3, 4) becomes a fill.
         c.setPixel(100, 0, kRed);
       },
       {{"fill", {3, 4, 4, 5}}}},
      {"rectangle: brush inside, pen on the edge", [](Canvas& c) { c.rectangle({10, 10, 20, 16}); },
       {{"fill", {11, 11, 19, 15}},
        {"fill", {10, 10, 20, 11}},
        {"fill", {10, 15, 20, 16}},
        {"fill", {10, 10, 11, 16}},
        {"fill", {19, 10, 20, 16}}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PixelBackend b(100, 80);
    {
      Canvas c(b);
      k.draw(c);
    }
    std::vector<std::pair<std::string, Rect>> got;
    for (const auto& call : b.calls) got.emplace_back(call.what, call.rect);
    EXPECT_EQ(got, k.calls);
    EXPECT_EQ(b.outside, 0);
  }
}

TEST(DrawCanvas, BresenhamSkipsAheadExactly) {
  // A wild line and the same line started on the image set the same pixels where both reach.
  PixelBackend wild(100, 80), near(100, 80);
  {
    Canvas c(wild);
    // (-70000, -30000) is (700, 300) scaled by -100, so both lines lie on the same ray through the
    // origin.
    c.moveTo(-70000, -30000);
    c.lineTo(700, 300);
    Canvas d(near);
    d.moveTo(0, 0);
    d.lineTo(700, 300);
  }
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(wild.at(x, y), near.at(x, y)) << x << "," << y;
  // The line is x-major with slope 3/7, so it sets one pixel per column: 100 on a 100-wide image.
  EXPECT_EQ(wild.count(kBlack), 100);
}

TEST(DrawCanvas, AtAScaleLogicalPixelsAreDeviceBlocks) {
  struct Case { double scale; Rect logical; Rect device; };
  // Device edges are round(v * scale): at 1.5, 3 goes to 5, 4 to 6, 17 to 26 and 9 to 14, since
  // 4.5, 25.5 and 13.5 round up.
  const Case cases[] = {{2.0, {3, 4, 17, 9}, {6, 8, 34, 18}}, {1.5, {3, 4, 17, 9}, {5, 6, 26, 14}},
                        {1.5, {1, 1, 2, 2}, {2, 2, 3, 3}}, {1.25, {0, 0, 4, 4}, {0, 0, 5, 5}}};
  for (const Case& k : cases) {
    PixelBackend b(200, 160, k.scale);
    {
      Canvas c(b);
      c.fillRect(k.logical, kRed);
    }
    ASSERT_EQ(b.calls.size(), 1u);
    EXPECT_EQ(b.calls[0].rect, k.device) << k.scale;
  }
  PixelBackend b(200, 160, 2.0);
  {
    Canvas c(b);
    c.moveTo(10, 10);
    c.lineTo(13, 11);  // not a compass direction: one block per logical pixel
  }
  // Three steps make three logical pixels, each a 2 x 2 block: 12 device pixels.
  EXPECT_EQ(b.count(kBlack), 3 * 4);
}

// A device pixel belongs to the logical pixel whose block holds it, so a click lands on the logical pixel that
// a painter filled there; wild device pixels answer at once.
TEST(DrawCanvas, DevicePixelsMapBackToTheLogicalPixelHoldingThem) {
  struct Case { double scale; int32_t device; int32_t logical; };
  // round(x * scale) begins logical pixel x: at 1.25, 0 1 3 4 5 6 ...; at 1.5, -3 -1 0 2 3 5 6 ...
  const Case cases[] = {{1.0, 0, 0},   {1.0, 7, 7},   {1.0, -3, -3},  {1.25, 0, 0},  {1.25, 1, 1},
                        {1.25, 2, 1},  {1.25, 3, 2},  {1.25, 5, 4},   {1.5, 1, 0},   {1.5, 2, 1},
                        {1.5, 3, 2},   {1.5, 4, 2},   {1.5, 5, 3},    {1.5, -1, -1}, {1.5, -2, -2},
                        {1.5, -3, -2}, {2.0, 3, 1},   {2.0, 4, 2},    {2.0, -1, -1}};
  for (const Case& k : cases) {
    EXPECT_EQ(PixelBackend(10, 10, k.scale).toLogical(k.device), k.logical) << k.scale << " " << k.device;
  }
  for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
    const PixelBackend b(10, 10, scale);
    // Every device coordinate in range must fall in the block [toDevice(x), toDevice(x + 1)) of
    // the logical x it maps to.
    for (int32_t device = -50; device <= 500; ++device) {
      const int32_t x = b.toLogical(device);
      ASSERT_TRUE(b.toDevice(x) <= device && device < b.toDevice(x + 1)) << scale << " " << device;
    }
    for (const int32_t wild : {INT32_MIN, INT32_MAX}) {
      const int32_t x = b.toLogical(wild);
      // At the int32 extremes only the sign is checked: the result is positive just when the
      // device value is.
      EXPECT_EQ(x > 0, wild > 0) << scale;
    }
  }
}

TEST(DrawCanvas, OnlyTheOutermostCanvasFlushes) {
  PixelBackend b(10, 10);
  {
    Canvas outer(b);
    { Canvas inner(b); }
    EXPECT_EQ(b.flushes, 0);
    outer.flush();
    EXPECT_EQ(b.flushes, 1);
  }
  EXPECT_EQ(b.flushes, 2);
  // On a zero-sized device the Canvas sends the backend no call at all, not even a clipped one.
  PixelBackend none(0, 0);
  Canvas c(none);
  c.fillRect({0, 0, 5, 5}, kRed);
  c.moveTo(0, 0);
  c.lineTo(5, 5);
  c.drawText(u"x", Rect{0, 0, 5, 5}, 0);
  EXPECT_TRUE(none.calls.empty());
}

// With the made-up font at height 20 a letter is 5 wide and a blank 4.
class DrawText : public ::testing::Test {
 protected:
  DrawText() : b(400, 300), font("Face", 20) {}
  // Draws text in a box as tall as the device and returns one string per text call, that is, per
  // drawn line; empty lines make no call.
  std::vector<std::u16string> lines(std::u16string_view text, int width, unsigned format = DT_WORDBREAK) {
    b.calls.clear();
    Canvas c(b);
    c.selectFont(font);
    c.drawText(text, Rect{0, 0, width, 300}, format);
    std::vector<std::u16string> out;
    for (const auto& call : b.callsOf("text")) out.push_back(call.text);
    return out;
  }
  PixelBackend b;
  Font font;
};

TEST_F(DrawText, WrapsGreedilyAtBlanks) {
  struct Case { std::u16string_view text; int width; std::vector<std::u16string> lines; };
  // aaaa aaaa is 5 * 4 + 4 + 5 * 4 = 44 wide, so 44 fits and 43 wraps; with four leading blanks
  // the first line is already 16 + 20 = 36, and the next word would bring it to 60.
  const Case cases[] = {
      {u"aaaa aaaa", 44, {u"aaaa aaaa"}},
      {u"aaaa aaaa", 43, {u"aaaa", u"aaaa"}},
      {u"aaaa aaaa", 1, {u"aaaa", u"aaaa"}},              // a word too long stands alone, never split
      {u"    aaaa aaaa", 44, {u"    aaaa", u"aaaa"}},     // a paragraph's leading blanks stay
      {u"aaaa    aaaa aaaa", 44, {u"aaaa", u"aaaa aaaa"}},  // blanks at a break go
      {u"a\n\nb", 400, {u"a", u"b"}},                      // the empty line is kept, not drawn
      {u"a\r\nb", 400, {u"a", u"b"}},
      {u"", 400, {}},
  };
  for (const Case& k : cases) EXPECT_EQ(lines(k.text, k.width), k.lines) << k.width;
  // Format 0: no wrapping even at width 1; only the line break splits.
  EXPECT_EQ(lines(u"aaaa aaaa\nb", 1, 0), (std::vector<std::u16string>{u"aaaa aaaa", u"b"}));
  // SINGLELINE drops the line break and draws both words as one.
  EXPECT_EQ(lines(u"aaaa\naaaa", 1, DT_SINGLELINE), (std::vector<std::u16string>{u"aaaaaaaa"}));
}

TEST_F(DrawText, MeasuringWrapsAsDrawing) {
  const std::u16string_view text = u"   Leading blanks stay. Alongwordthatcannotfit stands alone.\n\nNew paragraph.";
  for (int width : {30, 60, 90, 150, 400}) {
    Canvas c(b);
    c.selectFont(font);
    Rect measured{0, 0, width, 0};
    const int h = c.drawText(text, measured, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(measured.bottom, h);
    EXPECT_TRUE(b.callsOf("text").empty()) << "CALCRECT draws nothing";
    // The height counts the empty line between paragraphs, which lines() never returns.
    EXPECT_EQ(h, (static_cast<int>(lines(text, width).size()) + 1) * 20) << width;  // + the empty line
    b.calls.clear();
  }
  Canvas c(b);
  c.selectFont(font);
  Rect single{5, 0, 6, 0};
  EXPECT_EQ(c.drawText(u"aaaa\naaaa", single, DT_SINGLELINE | DT_CALCRECT), 20);
  // Eight letters at 5 each.
  EXPECT_EQ(single.right, 5 + 40);
  // Three letters and a blank: 3 * 5 + 4 = 19 wide, one 20-high line.
  EXPECT_EQ(c.textExtent(u"aa a"), (Extent{19, 20}));
}

TEST_F(DrawText, AlignmentPlacesTheCell) {
  struct Case { unsigned format; Point at; };
  const Rect box{100, 100, 300, 200};  // "Mg" is 10 wide, the cell 20 high
  // Mg is 10 wide: DT_RIGHT puts it at 300 - 10 = 290, DT_CENTER at 200 - 5 = 195, DT_BOTTOM at
  // 200 - 20 = 180 and DT_VCENTER at 100 + (100 - 20) / 2 = 140.
  const Case cases[] = {{DT_SINGLELINE, {100, 100}},
                        {DT_SINGLELINE | DT_RIGHT, {290, 100}},
                        {DT_SINGLELINE | DT_CENTER | DT_BOTTOM, {195, 180}},
                        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, {195, 140}},
                        {DT_VCENTER, {100, 100}}};  // VCENTER is for single lines only
  for (const Case& k : cases) {
    b.calls.clear();
    Canvas c(b);
    c.selectFont(font);
    c.setTextColor(kRed);
    c.drawText(u"Mg", box, k.format);
    const auto text = b.callsOf("text");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].at, k.at) << k.format;
    // The clip of every text call is the whole box, whatever the alignment.
    EXPECT_EQ(text[0].rect, box);
    EXPECT_EQ(text[0].colour, kRed);
  }
}

TEST_F(DrawText, ClippedToItsRectangleAndLinesOutsideAreNotAsked) {
  {
    Canvas c(b);
    c.selectFont(font);
    c.drawText(u"WWWWWWWWWWWWWWWWWWWW", Rect{20, 20, 60, 27}, 0);
    c.drawText(u"a\nb\nc\nd", Rect{0, 100, 50, 130}, 0);  // two lines reach into the box
    c.drawText(u"x", Rect{390, 290, 500, 400}, 0);          // the box leaves the device area
  }
  // Traced: the W line is clipped to 40 x 7 = 280; a at y 100 is whole, 5 x 20, and b at y 120 is
  // cut at 130, 5 x 10; c and d fall below the box and are never drawn; x at (390, 290) is cut by
  // the device to 5 x 10.
  EXPECT_EQ(b.count(kBlack), 40 * 7 + 5 * 20 + 5 * 10 + 5 * 10);
  EXPECT_EQ(b.at(19, 20), kWhite);
  // One call for the W line, two for a and b, and one for x.
  EXPECT_EQ(b.callsOf("text").size(), 4u);
  EXPECT_EQ(b.outside, 0);
}

TEST(DrawText16, Utf8TextAndNamesShowInvalidBytesAndControlsAsReplacements) {
  struct Case { std::string typed; std::u16string shown; };
  const Case cases[] = {{"Alice", u"Alice"},
                        {"Zo\xC3\xAB", u"Zo\u00EB"},
                        {"\xF0\x9F\x98\x80", u"\U0001F600"},
                        {"\xFF\xFE ok", u"\uFFFD\uFFFD ok"},
                        {"\xE2\x82", u"\uFFFD\uFFFD"},
                        {"\xC0\xAF", u"\uFFFD\uFFFD"},  // overlong
                        {"line\nbreak\r\ttab\x7f", u"line\uFFFDbreak\uFFFD\uFFFDtab\uFFFD"},
                        {"a\xE2\x80\xA8" "b", u"a\uFFFDb"}};
  // shownName turns bytes that are not valid UTF-8, and control characters, into U+FFFD; valid
  // text passes unchanged.
  for (const Case& k : cases) EXPECT_EQ(shownName(k.typed), k.shown) << k.typed;
  EXPECT_EQ(utf16ToUtf8(u"Zo\u00EB \U0001F600"), "Zo\xC3\xAB \xF0\x9F\x98\x80");
  PixelBackend b(100, 100);
  Canvas c(b);
  // drawText also accepts bytes and converts them the same way, so the bad first byte is drawn as
  // U+FFFD.
  c.drawText(std::string_view("\xFF" "a"), Rect{0, 0, 100, 100}, 0);
  ASSERT_EQ(b.callsOf("text").size(), 1u);
  EXPECT_EQ(b.callsOf("text")[0].text, u"\uFFFDa");
}

}  // namespace
}  // namespace retrax

namespace retrax::test {

// The Canvas's pixel rules on the headless backend, with its made-up font.
struct HeadlessTarget {
  // PixelBackend inks each character's whole cell, so gaps between glyphs can't be told apart from
  // a painted background.
  static constexpr bool kWholeCellInk = true;
  // The same font as the DrawText fixture, whose widths are known.
  static Font textFont() { return Font("Face", 20); }
  HeadlessTarget(int width, int height, double scale = 1.0) : pixels(width, height, scale) {}
  Backend& backend() { return pixels; }
  uint32_t at(int x, int y) const { return pixels.at(x, y); }
  int flushes() const { return pixels.flushes; }
  PixelBackend pixels;
};
// Runs every CanvasRules test on this target.
INSTANTIATE_TYPED_TEST_SUITE_P(Headless, CanvasRules, HeadlessTarget);

}  // namespace retrax::test
