// The Scores screen: the cells of each row, the blocks, the name colours and the framed help text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "screen_fixture.h"
#include "draw/scores_screen.h"

namespace retrax {
namespace {

using test::ScreenFixture;

// Pink is the screen's background: the checks below treat any pixel that is not kPink as ink.
const QRgb kPink = qRgb(255, 222, 255);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGrey = qRgb(160, 160, 160);

// 7 December 2026, 08:09:00 UTC.
constexpr int64_t kEight09 = 1796630940;

// Sets TZ to UTC for the whole process, so the local times the rows show read as UTC and kEight09
// prints as 08:09.
class UtcTime {
 public:
  UtcTime() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

using Row = std::array<std::string, 8>;

void record(ScoreHistory& h, int64_t when, int32_t difficulty, int32_t points) {
  recordGame(h, when, difficulty, points);
}

// Each row holds the time, the difficulty, the game's points over its maximum, the running points
// over the running maximum summed from the oldest shown game up to this one, then both percentages
// rounded. For the Hard row, 160/240 gives 67, and (160+30)/(240+60) = 190/300 gives 63.
TEST(ScoreRows, ShowTheGamesNewestFirstWithTheirFractions) {
  UtcTime utc;
  ScoreHistory h;
  EXPECT_TRUE(scoreRows(h).empty());

  record(h, kEight09 - 3600, Easy, 30);
  record(h, kEight09, Hard, 160);
  EXPECT_EQ(scoreRows(h), (std::vector<Row>{
                              {"08:09", "Hard", "160/", "240", "190/", "300", "67/", "63"},
                              {"07:09", "Easy", "30/", "60", "30/", "60", "50/", "50"},
                          }));

  // A game aborted at once: nothing earned against the full maximum.
  ScoreHistory aborted;
  // Fifty-nine seconds past the minute still reads 08:09, since only hours and minutes show; zero
  // points give 0 in both percentage cells.
  record(aborted, kEight09 + 59, Hardest, 0);
  EXPECT_EQ(scoreRows(aborted), (std::vector<Row>{{"08:09", "Hardest", "0/", "600", "0/", "600", "0/", "0"}}));
}

TEST(ScoreRows, ShowAtMostThirtyTwoGamesAndCountOnlyThose) {
  UtcTime utc;
  ScoreHistory h;
  record(h, kEight09, Hardest, 600);  // the 33rd game back: stored, never shown or counted
  for (int i = 0; i < 32; ++i) record(h, kEight09, Medium, 60);
  const auto rows = scoreRows(h);
  ASSERT_EQ(rows.size(), 32u);
  // The newest row's running totals are 32 games of 60/120, so 1920/3840; counting the hidden
  // 600/600 game would have made them 2520/4440.
  EXPECT_EQ(rows[0], (Row{"08:09", "Medium", "60/", "120", "1920/", "3840", "50/", "50"}));
  // The oldest shown game starts the running totals, so its totals equal its own points.
  EXPECT_EQ(rows[31], (Row{"08:09", "Medium", "60/", "120", "60/", "120", "50/", "50"}));
}

// Column edges of a block as the screen lays them out from its font.
struct Block {
  // x0 is the block's left edge. The columns are the time, one pair-wide column, then three
  // fraction pairs, each pair width split in two: with pairWidth 101 the halves are 50 and 51, and
  // right() is x0 + timeWidth + 4 * pairWidth.
  int32_t x0, timeWidth, pairWidth, lineHeight;
  int32_t column(int c) const {
    const int32_t half = pairWidth / 2, rest = pairWidth - half;
    const int32_t widths[] = {timeWidth, pairWidth, half, rest, half, rest, half, rest};
    int32_t x = x0;
    for (int i = 0; i < c; ++i) x += widths[i];
    return x;
  }
  int32_t right() const { return column(8); }
};

class ScoresScreen : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  // Widths and line height come from measuring fixed sample strings in the scores font. The first
  // block starts at the inner area's left edge, and the second ends at its right edge. The help
  // area starts one letter width in from the left, rises eight letter heights above the client
  // bottom and stops 23 letter widths short of the inner right.
  ScoresScreen() : s(GetParam().first, GetParam().second) {
    Canvas canvas(s.surface);
    canvas.selectFont(*s.res.scoresFont);
    const int32_t lh = canvas.textExtent("AAAAAAAAAAAAAAAAAAAA").height();
    const int32_t tw = canvas.textExtent("555593333").width();
    const int32_t pw = canvas.textExtent("Ddddddddmm ").width();
    const Rect& in = s.layout.innerRect;
    blocks[0] = {in.left, tw, pw, lh};
    blocks[1] = {in.right - (tw + 4 * pw), tw, pw, lh};
    const Extent a = canvas.textExtent("A");
    help = {in.left + a.width(), s.layout.clientRect.bottom - 8 * a.height(), in.right - 23 * a.width(),
            s.layout.clientRect.bottom};
  }
  void paint() {
    auto ctx = s.context();
    paintScoresScreen(ctx);
  }
  // Row 0 holds the names, row 1 the headers, and rows 2 onward one game each.
  int32_t rowTop(int row) const { return s.layout.innerRect.top + row * blocks[0].lineHeight; }
  Rect rowSpan(int player, int row) const {
    return {blocks[player].x0, rowTop(row), blocks[player].right(), rowTop(row + 1)};
  }
  Rect nameSpan(int player) const { return {blocks[player].x0, rowTop(0), blocks[player].column(2), rowTop(1)}; }
  int inkedRows(int player) const {
    int n = 0;
    // Counts the game rows with any ink in this block, taking only rows whose bottom stays at
    // least four pixels above the help text, where the frame's top side runs.
    for (int row = 2; rowTop(row + 1) <= help.top - 4; ++row) n += s.countOther(rowSpan(player, row), kPink) > 0;
    return n;
  }

  // Declared before s, so in member order TZ is UTC before the fixture is built and for every
  // paint.
  UtcTime utc;
  ScreenFixture s;
  Block blocks[2];
  Rect help;
};

TEST_P(ScoresScreen, EmptyHistoriesShowOnlyHeadersNamesAndTheFramedHelp) {
  paint();
  const int w = s.layout.clientRect.right, h = s.layout.clientRect.bottom;
  // Everything that is not pink lies in the two header rows or in the framed help.
  const Rect headers{0, rowTop(0), w, rowTop(2)};
  const Rect framed{help.left - 4, help.top - 4, help.right + 4, help.bottom};
  int outside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool inHeaders = y >= headers.top && y < headers.bottom;
      // The frame region has no bottom bound: it runs down to the client area's last row.
      const bool inFrame = x >= framed.left && x < framed.right && y >= framed.top;
      outside += !inHeaders && !inFrame && s.at(x, y) != kPink;
    }
  EXPECT_EQ(outside, 0);
  for (int player : {0, 1}) {
    EXPECT_GT(s.countOther(nameSpan(player), kPink), 0);
    EXPECT_GT(s.countOther(rowSpan(player, 1), kPink), 0);
    EXPECT_EQ(inkedRows(player), 0);
  }
  // The last two rows are left out, since the frame's bottom side runs at help.bottom - 2.
  EXPECT_GT(s.countOther({help.left, help.top, help.right, help.bottom - 2}, kPink), 500);
}

TEST_P(ScoresScreen, HelpFrameRunsAtItsOffsets) {
  paint();
  const int l = help.left - 4, t = help.top - 4, r = help.right + 3, b = help.bottom - 2;
  const int mx = (l + r) / 2, my = (t + b) / 2;
  for (const auto& [x, y] : {std::pair{l, t}, {r, t}, {r, b}, {l, b}, {mx, t}, {mx, b}, {l, my}, {r, my}})
    EXPECT_EQ(s.at(x, y), kBlue) << x << "," << y;
  for (const auto& [x, y] : {std::pair{mx, t - 1}, {mx, t + 1}, {mx, b - 1}, {mx, b + 1}, {l - 1, my},
                             {l + 1, my}, {r - 1, my}, {r + 1, my}})
    EXPECT_NE(s.at(x, y), kBlue) << x << "," << y;
  // One closed outline: exactly the four sides.
  const int perimeter = 2 * (r - l) + 2 * (b - t);
  // A closed one-pixel outline from l to r and t to b covers 2(r - l + 1) + 2(b - t + 1) - 4
  // pixels, its corners shared; with r - l = 10 and b - t = 5 that is 30. The same count over the
  // whole client area leaves no blue anywhere else.
  EXPECT_EQ(s.countColour({0, 0, s.layout.clientRect.right, s.layout.clientRect.bottom}, kBlue), perimeter);
}

TEST_P(ScoresScreen, ActiveNameIsRedTheOtherGreyAndBothAreClippedAtColumnThree) {
  s.state.playerNames = {"WWWWWWWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWWWWWWW"};
  for (int active : {0, 1}) {
    s.state.activePlayer = active;
    paint();
    const int other = 1 - active;
    SCOPED_TRACE(testing::Message() << "active " << active);
    EXPECT_GT(s.countColour(nameSpan(active), kRed), 0);
    EXPECT_EQ(s.countColour(nameSpan(active), kGrey), 0);
    EXPECT_GT(s.countColour(nameSpan(other), kGrey), 0);
    EXPECT_EQ(s.countColour(nameSpan(other), kRed), 0);
    // Nothing of either name beyond column 3's left edge.
    for (int player : {0, 1}) {
      const Rect beyond{blocks[player].column(2), rowTop(0), blocks[player].right(), rowTop(1)};
      // Matches pixels whose red beats blue by more than 40, or exact grey. Pink, with equal red
      // and blue, never matches, while red text and its edges blended onto pink do.
      EXPECT_EQ(s.count(beyond, [](QRgb p) { return qRed(p) > qBlue(p) + 40 || p == kGrey; }), 0);
    }
  }
}

TEST_P(ScoresScreen, ThirtyThreeGamesDrawThirtyTwoRowsInTheirOwnBlock) {
  for (int i = 0; i < 33; ++i) recordGame(s.state.histories[1], kEight09, Hard, 160);
  recordGame(s.state.histories[0], kEight09, Easy, 30);
  paint();
  EXPECT_EQ(inkedRows(1), 32);
  EXPECT_EQ(inkedRows(0), 1);
  // The second block's pairs end at the inner area's right edge: its last column is left-aligned there.
  const int32_t lastColumn = blocks[1].column(7);
  EXPECT_EQ(blocks[1].right(), s.layout.innerRect.right);
  // Ink in the first three pixels of the last column, on each game row, shows that cell starting
  // at its left edge.
  EXPECT_GT(s.countOther({lastColumn, rowTop(2), lastColumn + 3, rowTop(34)}, kPink), 0);
  EXPECT_EQ(s.countOther({blocks[1].right(), rowTop(1), s.layout.clientRect.right, rowTop(34)}, kPink), 0);

  // Each pair reads as a fraction: the right-aligned cell ends where its left-aligned partner begins.
  for (int c : {2, 4, 6}) {
    const int32_t edge = blocks[1].column(c + 1);
    const Rect left{blocks[1].column(c), rowTop(2), edge, rowTop(3)};
    const Rect right{edge, rowTop(2), blocks[1].column(c + 2), rowTop(3)};
    int lastInk = -1, firstInk = -1;
    for (int x = left.left; x < right.right; ++x) {
      // Only pixel columns holding some ink count; lastInk ends as the rightmost ink before the
      // edge, and firstInk as the leftmost from the edge on.
      if (s.countOther({x, left.top, x + 1, left.bottom}, kPink) == 0) continue;
      if (x < edge) lastInk = x;
      if (x >= edge && firstInk < 0) firstInk = x;
    }
    // Both sides lie within three pixels of the shared edge, as when 160/ ends at it and 240
    // begins there.
    EXPECT_GE(lastInk, edge - 3) << "column " << c;
    EXPECT_LE(firstInk, edge + 3) << "column " << c;
  }
}

TEST_P(ScoresScreen, HostileNamesPaintWithoutSpilling) {
  recordGame(s.state.histories[0], kEight09, Easy, 30);
  for (const std::string& name : test::kHostileNames) {
    s.state.playerNames = {name, name};
    paint();
    // The name row and the rows below hold what they held: the name stayed on its line.
    EXPECT_EQ(inkedRows(0), 1) << name;
    EXPECT_EQ(inkedRows(1), 0) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScoresScreen, ::testing::Values(std::pair{1000, 640}, std::pair{1920, 1080}),
                         [](const auto& size) {
                           // Names each instance by its size, such as 1000x640.
                           return std::to_string(size.param.first) + "x" + std::to_string(size.param.second);
                         });

}  // namespace
}  // namespace retrax
