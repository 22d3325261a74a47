// The Scores screen painter: two blocks of eight columns, newest game on top, and the framed help text.
#include "draw/scores_screen.h"

#include <ctime>

#include "draw/title.h"
#include "game/tables.h"

namespace retrax {

// Drawn word-wrapped into the help box at the bottom of the Scores screen, which is then framed in
// blue.
const std::u16string scoresHelpText = 
    u"The entries on this screen are listed in reverse order by time. The most recent game will be at the top "
    u"of the list while the oldest one will be at the bottom. Each list can contain up to 32 games, starting "
    u"with the most recent one."
    u"\nThe entries on the left are for player A and those on the right are for player B. To change the names "
    u"of A and/or B, click anywhere on this screen and type in the desired name or names."
    u"\nThe active player is the one whose name is red and matches the name on the Title Bar."
    u"\nYou can switch players when you are between games by pressing the Tab key."
    u"\nTo return to the previous screen press the F1 key.";

namespace {

// Every table cell is one line, vertically centred in its row; kAlign adds each column's
// horizontal alignment.
constexpr unsigned kCell = DT_SINGLELINE | DT_VCENTER;

constexpr Colour kBlack(0, 0, 0);
// The active player's name is red and the other player's name is grey, matching the help text.
constexpr Colour kActiveName(255, 0, 0);
constexpr Colour kOtherName(160, 160, 160);

// Formats a seconds-since-epoch value as local "HH:MM", for example "14:05". If localtime_r fails
// it returns an empty string, and so does a strftime result that does not fit the buffer.
std::string clockTime(int64_t recordedAt) {
  const std::time_t t = static_cast<std::time_t>(recordedAt);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return {};
  char buffer[16];
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%H:%M", &local);
  return std::string(buffer, n);
}

// 40 becomes "40/", the left half of a pair cell.
std::string fraction(int32_t value) { return std::to_string(value) + '/'; }

// Left edges of the eight columns and the right edge of the last.
struct Columns {
  std::array<int32_t, 9> x;
  // With x0 10, timeWidth 60 and pairWidth 81, half is 40 and rest is 41, so x runs 10, 70, 151,
  // 191, 232, 272, 313, 353, 394. Each pair spans exactly pairWidth, and x[8] - x[0] is timeWidth
  // + 4 * pairWidth.
  Columns(int32_t x0, int32_t timeWidth, int32_t pairWidth) {
    const int32_t half = pairWidth / 2;
    const int32_t rest = pairWidth - half;
    const std::array<int32_t, 8> widths{timeWidth, pairWidth, half, rest, half, rest, half, rest};
    x[0] = x0;
    for (size_t i = 0; i < widths.size(); ++i) x[i + 1] = x[i] + widths[i];
  }
  Rect cell(int32_t column, int32_t top, int32_t bottom) const { return {x[column], top, x[column + 1], bottom}; }
};

// Time and difficulty centred; each pair right-aligned against its left-aligned partner, like a fraction.
constexpr std::array<unsigned, 8> kAlign{DT_CENTER, DT_CENTER, DT_RIGHT, 0, DT_RIGHT, 0, DT_RIGHT, 0};

// Lays out one player's block in rows of lineHeight from innerRect.top. Row 0 holds the name and
// the group headings, row 1 the column headers, and rows 2 onward one history entry each.
void drawBlock(Canvas& canvas, const PaintContext& ctx, int32_t player, int32_t x0, int32_t timeWidth,
               int32_t pairWidth, int32_t lineHeight) {
  const Columns col(x0, timeWidth, pairWidth);
  const int32_t top = ctx.layout.innerRect.top;
  auto rowTop = [&](int32_t row) { return top + row * lineHeight; };

  static const std::array<std::u16string_view, 8> headers{
      u"Time", u"Difficulty", u"Act./", u"Max.",
      u"Act./", u"Max.",      u"Game/", u"Cumul"};
  for (int32_t c = 0; c < 8; ++c) {
    canvas.drawText(headers[c], col.cell(c, rowTop(1), rowTop(2)), kCell | kAlign[c]);
  }

  const int32_t t0 = rowTop(0), b0 = rowTop(1);
  // Each group heading is centred over its two columns: 2–3, 4–5 and 6–7. The name takes columns
  // 0–1 of the same row.
  canvas.drawText(u"Game Scores", Rect{col.x[2], t0, col.x[4], b0}, kCell | DT_CENTER);
  canvas.drawText(u"Cum. Scores", Rect{col.x[4], t0, col.x[6], b0}, kCell | DT_CENTER);
  canvas.drawText(u"Performance%", Rect{col.x[6], t0, col.x[8], b0}, kCell | DT_CENTER);

  // The player index is compared with activePlayer, so block 0 is red when activePlayer is 0.
  canvas.setTextColor(player == ctx.state.activePlayer ? kActiveName : kOtherName);
  canvas.drawText(shownName(ctx.state.playerNames[player]), Rect{col.x[0], t0, col.x[2], b0}, kCell);
  canvas.setTextColor(kBlack);

  const auto rows = scoreRows(ctx.state.histories[player]);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int32_t row = static_cast<int32_t>(i) + 2;
    for (int32_t c = 0; c < 8; ++c) {
      canvas.drawText(rows[i][c], col.cell(c, rowTop(row), rowTop(row + 1)), kCell | kAlign[c]);
    }
  }
}

}  // namespace

// Each row pairs the game's points with its maximum, then the cumulative actual with the
// cumulative maximum, then the game's percent with the cumulative percent. At most kShownEntries
// rows are produced.
std::vector<std::array<std::string, 8>> scoreRows(const ScoreHistory& history) {
  std::vector<std::array<std::string, 8>> rows;
  // A slot outside the difficulty table cannot be a recorded game; it ends the list like an empty one.
  for (int32_t i = 0; i < kShownEntries && isDifficulty(history.difficulty[i]); ++i) {
    const ScoreEntry e = history.entry(i);
    const int32_t maximum = maxPoints(e);
    const CumulativeScore cum = cumulativeFrom(history, i);
    const std::string_view difficultyName = difficultyInfo(e.difficulty).name;
    rows.push_back({clockTime(e.recordedAt),
                    std::string(difficultyName),
                    fraction(e.points), std::to_string(maximum), fraction(cum.actual),
                    std::to_string(cum.maximum), fraction(performancePercent(e.points, maximum)),
                    std::to_string(performancePercent(cum.actual, cum.maximum))});
  }
  return rows;
}

// Row height and column widths come from text extents in the selected font, so the table scales
// with scoresFont. Before the layout fonts exist, the default font is used.
void paintScoresScreen(PaintContext& ctx) {
  const Rect& client = ctx.layout.clientRect;
  const Rect& inner = ctx.layout.innerRect;
  Canvas canvas(ctx.backend);
  canvas.fillRect(client, ctx.res.palePinkBrush);
  if (ctx.res.scoresFont) canvas.selectFont(*ctx.res.scoresFont);
  canvas.setTextColor(kBlack);

  // The height of a sample line sets the row pitch for both blocks.
  const int32_t lineHeight = canvas.textExtent(u"AAAAAAAAAAAAAAAAAAAA").height();
  const int32_t timeWidth = canvas.textExtent(u"555593333").width();
  const int32_t pairWidth = canvas.textExtent(u"Ddddddddmm ").width();
  // This is the same total that Columns builds from these widths, so x[8] of the first block
  // equals inner.left + blockWidth.
  const int32_t blockWidth = timeWidth + 4 * pairWidth;

  drawBlock(canvas, ctx, 0, inner.left, timeWidth, pairWidth, lineHeight);
  // Written as the distance from the first block's right edge, which puts the second block's right edge
  // on the inner area's right edge.
  const int32_t firstRight = inner.left + blockWidth;
  // With inner from 10 to 800 and blockWidth 384, firstRight is 394, and the second block starts
  // at 416 and ends at 800.
  drawBlock(canvas, ctx, 1, inner.left + (inner.right - firstRight), timeWidth, pairWidth, lineHeight);

  // The help box is sized in widths and heights of "A". It starts one width in from inner.left,
  // rises eight line heights above client.bottom, and stops 23 widths short of inner.right.
  const Extent a = canvas.textExtent(u"A");
  const Rect help{inner.left + a.width(), client.bottom - 8 * a.height(), inner.right - 23 * a.width(),
                  client.bottom};
  canvas.drawText(scoresHelpText, help, DT_WORDBREAK);

  // The frame sits 4 pixels outside the box on the left and top and 3 outside on the right. Its
  // bottom edge is 2 pixels above the box's bottom, which is client.bottom.
  canvas.selectPen(ctx.res.bluePen);
  canvas.moveTo(help.left - 4, help.top - 4);
  canvas.lineTo(help.right + 3, help.top - 4);
  canvas.lineTo(help.right + 3, help.bottom - 2);
  canvas.lineTo(help.left - 4, help.bottom - 2);
  canvas.lineTo(help.left - 4, help.top - 4);
}

}  // namespace retrax
