// The Home page: the fitted font, the panel's edges and the name band, on the offscreen framebuffer.
#include <gtest/gtest.h>

#include <algorithm>

#include "screen_fixture.h"
#include "draw/home_page.h"

namespace retrax {
namespace {

using test::ScreenFixture;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBeige = qRgb(248, 232, 212);
const QRgb kYellow = qRgb(255, 255, 0);

struct Size {
  int w, h;
};
const Size kSizes[] = {{1000, 640}, {1920, 1080}};

// The bottom of homeText wrapped into rect at a font height, measured by the canvas itself.
int32_t textBottom(Surface& surface, const Rect& rect, int32_t height) {
  Canvas canvas(surface);
  const Font font("Arial Bold", height);
  canvas.selectFont(font);
  Rect probe = rect;
  canvas.drawText(homeText, probe, DT_CALCRECT | DT_WORDBREAK);
  return probe.bottom;
}

// Horizontal extent [first, last] of the pixels of one colour in a rectangle; {-1, -1} when there are none.
std::pair<int, int> inkSpan(const ScreenFixture& s, const Rect& r, QRgb colour) {
  int first = -1, last = -1;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (s.at(x, y) == colour) {
        first = first < 0 ? x : std::min(first, x);
        last = std::max(last, x);
      }
  return {first, last};
}

TEST(HomePage, FitsTheLargestFontThatEndsAboveTheBottomLimit) {
  // The narrow window does not fit even the first height tried.
  const Size sizes[] = {{1000, 640}, {1920, 1080}, {300, 1080}};
  for (const Size& size : sizes) {
    ScreenFixture s(size.w, size.h);
    auto ctx = s.context();
    const HomePageResult r = paintHomePage(ctx);

    const int32_t limit = size.h - size.h / 18 - 4;
    Rect text = r.homeTextRect;
    int32_t reaching = size.h / 34;
    while (textBottom(s.surface, text, reaching) < limit) ++reaching;
    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " reaches at " << reaching);

    EXPECT_EQ(r.fittedHeight, reaching - 2);
    EXPECT_EQ(r.heightsTried, reaching - size.h / 34 + 1);
    if (size.w == 300) {
      EXPECT_EQ(r.fittedHeight, size.h / 34 - 2);
    } else {
      EXPECT_LT(r.homeFrameRect.bottom, size.h);
    }
    ASSERT_TRUE(s.res.homeTextFont);
    EXPECT_EQ(s.res.homeTextFont->height(), Font("Arial Bold", r.fittedHeight).height());
    // The panel ends half a line below the text.
    EXPECT_EQ(r.homeTextRect.bottom, textBottom(s.surface, text, r.fittedHeight) + r.fittedHeight / 2);
    EXPECT_EQ(r.homeFrameRect.bottom, r.homeTextRect.bottom + 4);
  }
}

TEST(HomePage, PanelTopFollowsTheWidthOnlyAndBlackShowsAroundIt) {
  for (const Size& size : kSizes) {
    for (const int h : {size.h, size.h - 200, size.h + 300}) {
      ScreenFixture s(size.w, h);
      auto ctx = s.context();
      const HomePageResult r = paintHomePage(ctx);
      const Rect& f = r.homeFrameRect;
      const int32_t top = ((size.w - 2 * (size.w / 24)) / 33 * 3) / 2;
      SCOPED_TRACE(testing::Message() << size.w << "x" << h);
      EXPECT_EQ(f.top, top);
      EXPECT_EQ(r.homeTextRect.top, top + 4);
      EXPECT_EQ(f.left, size.w / 24);
      EXPECT_EQ(f.right, size.w - size.w / 24);

      // The red outline on the panel's outermost pixels, beige just inside, black just outside.
      const int mx = size.w / 2;
      EXPECT_EQ(s.at(mx, f.top), kRed);
      EXPECT_EQ(s.at(mx, f.bottom - 1), kRed);
      EXPECT_EQ(s.at(f.left, f.bottom - 2), kRed);
      EXPECT_EQ(s.at(f.right - 1, f.top + 1), kRed);
      EXPECT_EQ(s.at(f.left + 1, f.bottom - 2), kBeige);
      EXPECT_EQ(s.at(f.right - 2, f.top + 1), kBeige);
      EXPECT_EQ(s.at(mx, f.top - 1), kBlack);
      EXPECT_EQ(s.at(f.left - 1, f.top + 10), kBlack);
      EXPECT_EQ(s.at(f.right, f.top + 10), kBlack);
      // Below the panel nothing but black, down to the last row.
      EXPECT_EQ(s.countOther({0, f.bottom, size.w, h}, kBlack), 0);
      // Black help text on the panel.
      EXPECT_GT(s.countColour(r.homeTextRect, kBlack), 1000);
    }
  }
}

TEST(HomePage, NameBandShowsTheActivePlayerInYellow) {
  for (const Size& size : kSizes) {
    ScreenFixture s(size.w, size.h);
    s.state.playerNames = {"I", "WWWWWWWWWWWWWWWWWWWW"};
    const Rect band = s.layout.nameRect;
    int widths[2];
    for (int player : {0, 1}) {
      s.state.activePlayer = player;
      auto ctx = s.context();
      paintHomePage(ctx);
      const auto [first, last] = inkSpan(s, band, kYellow);
      SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " player " << player);
      ASSERT_GE(first, 0);
      EXPECT_NEAR((first + last) / 2, size.w / 2, 3);
      widths[player] = last - first + 1;
      // Nothing yellow outside the band.
      EXPECT_EQ(s.countColour({0, band.bottom, size.w, size.h}, kYellow), 0);
    }
    EXPECT_LT(widths[0], s.layout.unit);
    EXPECT_GT(widths[1], 10 * s.layout.unit);
  }
}

TEST(HomePage, HostileNamesStayOnOneLineInTheBand) {
  ScreenFixture s(1000, 640);
  const Rect band = s.layout.nameRect;
  for (const std::string& name : test::kHostileNames) {
    s.state.playerNames[0] = name;
    auto ctx = s.context();
    const HomePageResult r = paintHomePage(ctx);
    // Between the band and the panel only black: the name neither wrapped nor spilled.
    EXPECT_EQ(s.countOther({0, band.bottom, 1000, r.homeFrameRect.top}, kBlack), 0) << name;
  }
}

TEST(HomePage, AnyWindowSizeEndsWithoutCrashing) {
  const Size sizes[] = {{0, 0}, {1, 1}, {0, 640}, {1000, 0}, {33, 33}, {100, 67}, {7680, 10},
                        {10, 4320}, {7680, 4320}};
  for (const Size& size : sizes) {
    ScreenFixture s(size.w, size.h);
    auto ctx = s.context();
    const HomePageResult r = paintHomePage(ctx);
    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
    EXPECT_GE(r.fittedHeight, 0);
    EXPECT_GE(r.heightsTried, 1);
    EXPECT_LE(r.heightsTried, std::max(size.h, 1));
    ASSERT_TRUE(s.res.homeTextFont);
  }
}

}  // namespace
}  // namespace retrax
