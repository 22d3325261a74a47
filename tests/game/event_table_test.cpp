// The event table: keys per screen, clicks on the keypad squares, the pause, the timer, paints and the menu.
#include <functional>

#include "game_fixture.h"

namespace retrax::test {
namespace {

// The scores screen is reached from Home or from Play, and the two differ in where it returns.
enum class Start { Home, Play, ScoresFromHome, ScoresFromPlay };

// One row: where to start, the key, the exact presenter calls the key makes, and the screen after
// it.
struct KeyCase {
  const char* name;
  Start start;
  int32_t vk;
  Calls calls;
  Screen screen;
  // Checks the state after the key against the state before; when absent the state must be unchanged.
  std::function<void(const GameState& before, const GameState& after)> check;
};

// Google Test prints each parameter by its name instead of the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTable : public GameFixture, public ::testing::WithParamInterface<KeyCase> {};

// The starting helpers leave presenter.calls holding only what the key adds, since the row's call
// list is compared in full.
TEST_P(KeyTable, CallsAndState) {
  const KeyCase& c = GetParam();
  switch (c.start) {
    case Start::Home: showAt(1000, 640); break;
    case Start::Play: toPlay(); break;
    case Start::ScoresFromHome: toScoresFromHome(); break;
    case Start::ScoresFromPlay: toScoresFromPlay(); break;
  }
  const GameState before = s();
  game.keyDown(c.vk);
  EXPECT_EQ(presenter.calls, c.calls);
  EXPECT_EQ(s().screen, c.screen);
  if (c.check) {
    c.check(before, s());
  } else {
    EXPECT_EQ(summary(s()), summary(before));
  }
}

// Tab toggles the active player between 0 and 1.
const auto switchesPlayer = [](const GameState& before, const GameState& after) {
  EXPECT_EQ(after.activePlayer, 1 - before.activePlayer);
};
// Opening the scores remembers the screen to return to.
const auto opensScores = [](Screen from) {
  return [from](const GameState&, const GameState& after) { EXPECT_EQ(after.returnScreen, from); };
};
// End starts a fresh Easy round: 16 strokes, the dot on the last vertex, 16 presses and no points;
// the player and the instruction setting carry over.
const auto newRound = [](int32_t round) {
  return [round](const GameState& before, const GameState& after) {
    EXPECT_EQ(after.roundNumber, round);
    EXPECT_EQ(after.gamePoints, 0);
    EXPECT_EQ(after.segmentCount, 16);
    EXPECT_EQ(after.currentVertex, 16);
    EXPECT_EQ(after.traceCount, 16);
    EXPECT_EQ(after.activePlayer, before.activePlayer);
    EXPECT_EQ(after.instructionsShown, before.instructionsShown);
  };
};
// For rows that check only the screen and calls, not the state.
const auto anyChange = [](const GameState&, const GameState&) {};

// An ignored key still refreshes the title.
const Calls kTitle{"title"};

// On Home only Tab, F1 and End act; from Scores over Home only Tab and F1; on Play only F1 and
// End. Every listed key is ignored on Scores over Play. Unknown codes such as -1 and 0x7FFFFFFF
// are ignored everywhere.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        KeyCase{"HomeTab", Start::Home, vk::Tab, {"title", "title", "home"}, Screen::Home, switchesPlayer},
        KeyCase{"HomeF1", Start::Home, vk::F1, {"title", "scores"}, Screen::Scores, opensScores(Screen::Home)},
        KeyCase{"HomeEnd", Start::Home, vk::End, {"title", "play(0,1)"}, Screen::Play, newRound(1)},
        KeyCase{"HomeHome", Start::Home, vk::Home, kTitle, Screen::Home, {}},
        KeyCase{"HomeInsert", Start::Home, vk::Insert, kTitle, Screen::Home, {}},
        KeyCase{"HomeDelete", Start::Home, vk::Delete, kTitle, Screen::Home, {}},
        KeyCase{"HomeKeypad6", Start::Home, keyOfDirection(Right), kTitle, Screen::Home, {}},
        KeyCase{"HomeUnknownNegative", Start::Home, -1, kTitle, Screen::Home, {}},
        KeyCase{"HomeUnknownHuge", Start::Home, 0x7FFFFFFF, kTitle, Screen::Home, {}},
        KeyCase{"ScoresFromHomeTab", Start::ScoresFromHome, vk::Tab, {"title", "title", "scores"}, Screen::Scores,
                switchesPlayer},
        KeyCase{"ScoresFromHomeF1", Start::ScoresFromHome, vk::F1, {"title", "home"}, Screen::Home, anyChange},
        KeyCase{"ScoresFromHomeEnd", Start::ScoresFromHome, vk::End, kTitle, Screen::Scores, {}},
        KeyCase{"ScoresFromHomeKeypad8", Start::ScoresFromHome, keyOfDirection(Up), kTitle, Screen::Scores, {}},
        KeyCase{"ScoresFromPlayTab", Start::ScoresFromPlay, vk::Tab, kTitle, Screen::Scores, {}},
        KeyCase{"ScoresFromPlayEnd", Start::ScoresFromPlay, vk::End, kTitle, Screen::Scores, {}},
        KeyCase{"ScoresFromPlayHome", Start::ScoresFromPlay, vk::Home, kTitle, Screen::Scores, {}},
        KeyCase{"ScoresFromPlayDelete", Start::ScoresFromPlay, vk::Delete, kTitle, Screen::Scores, {}},
        KeyCase{"ScoresFromPlayKeypad4", Start::ScoresFromPlay, keyOfDirection(Left), kTitle, Screen::Scores, {}},
        KeyCase{"PlayTab", Start::Play, vk::Tab, kTitle, Screen::Play, {}},
        KeyCase{"PlayF1", Start::Play, vk::F1, {"title", "scores"}, Screen::Scores, opensScores(Screen::Play)},
        KeyCase{"PlayEnd", Start::Play, vk::End, {"title", "play(0,1)"}, Screen::Play, newRound(2)},
        KeyCase{"PlayKeypad5", Start::Play, vk::Numpad5, kTitle, Screen::Play, {}},
        KeyCase{"PlayMainRowDigit6", Start::Play, 0x36, kTitle, Screen::Play, {}},
        KeyCase{"PlayF2", Start::Play, 0x71, kTitle, Screen::Play, {}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The game is recorded at the fixture's time with Easy and 0 points, and no win or loss sound
// plays.
TEST_F(GameFixture, HomeOnPlayEndsTheGameAndRecordsItWithoutSound) {
  toPlay();
  game.keyDown(keyOfDirection(Up));  // a press in round 1 changes nothing that is recorded
  presenter.clear();
  game.keyDown(vk::Home);
  EXPECT_EQ(presenter.calls, (Calls{"title", "home"}));
  EXPECT_EQ(s().screen, Screen::Home);
  EXPECT_EQ(s().histories[0].entry(0), (ScoreEntry{now, Easy, 0}));
  EXPECT_EQ(s().histories[0].entry(1), ScoreEntry{});
}

// onCall fires as each call is recorded, so shownAtCall holds the flag as the paint sees it.
TEST_F(GameFixture, DeleteAndInsertToggleTheInstructionsAroundTheirPaint) {
  toPlay();
  std::vector<int32_t> shownAtCall;
  presenter.onCall = [&](const std::string& call) {
    if (call == "hideInstr" || call == "showInstr") shownAtCall.push_back(s().instructionsShown);
  };
  game.keyDown(vk::Delete);
  EXPECT_EQ(s().instructionsShown, 0);
  game.keyDown(vk::End);  // hidden instructions stay hidden in the next round and game
  game.keyDown(vk::Home);
  game.keyDown(vk::End);
  EXPECT_EQ(s().instructionsShown, 0);
  game.keyDown(vk::Insert);
  EXPECT_EQ(s().instructionsShown, 1);
  // Hiding clears the flag before painting; showing paints first and sets it after.
  EXPECT_EQ(shownAtCall, (std::vector<int32_t>{0, 0}));
}

// The expected calls include the setup: three retraced strokes, the miss with its sound and count
// box, then each F1. The round comes back exactly, because the client size did not change.
TEST_F(GameFixture, F1ThereAndBackRepositionsTheSameRound) {
  toPlay();
  retrace(3);
  game.keyDown(missKey());
  const GameState before = s();
  game.keyDown(vk::F1);
  game.keyDown(vk::F1);
  EXPECT_EQ(presenter.calls, (Calls{"title", "play(1,0)", "title", "play(1,0)", "title", "play(1,0)", "title",
                                    "async(102)", "count", "title", "scores", "title", "play(0,0)"}));
  // Only returnScreen differs after the round trip.
  GameState expected = before;
  expected.returnScreen = Screen::Play;
  EXPECT_EQ(summary(s()), summary(expected));  // same layout: the figure lands where it was
}

// Each press moves from the current dot by one unit, 20 pixels at this size, and costs one count.
TEST_F(GameFixture, EachKeypadKeyMovesOneUnitFromTheDot) {
  toPlay();
  for (int32_t d = 0; d < 8; ++d) {
    const int32_t count = s().traceCount;
    const Point dot{s().startX[s().currentVertex], s().startY[s().currentVertex]};
    game.keyDown(keyOfDirection(d));
    EXPECT_EQ(s().startX[MOVE_SLOT], dot.x);
    EXPECT_EQ(s().startY[MOVE_SLOT], dot.y);
    EXPECT_EQ(s().endX[MOVE_SLOT], dot.x + kDirectionStep[d].dx * 20) << d;
    EXPECT_EQ(s().endY[MOVE_SLOT], dot.y + kDirectionStep[d].dy * 20) << d;
    EXPECT_EQ(s().traceCount, count - 1);
  }
}

// Keypad at 1000 x 640: 7 (692,579,710,597) 8 (712,579,730,597) 9 (732,579,750,597) 4 (692,599,710,617)
// 6 (732,599,750,617) 1 (692,619,710,637) 2 (712,619,730,637) 3 (732,619,750,637).
struct ClickCase {
  int32_t x;
  int32_t y;
  int32_t direction;  // -1: no square
};

// A square includes its right and bottom edges: x 710 hits square 7 and 711 is the gap. The centre
// square at (720, 608) gives no direction, and extreme coordinates must hit nothing.
TEST_F(GameFixture, ClicksHitSquaresWithTheirRightAndBottomEdges) {
  const ClickCase cases[] = {
      {692, 579, UpLeft},    {710, 597, UpLeft},   {711, 590, -1},       {712, 590, Up},
      {730, 597, Up},        {731, 590, -1},       {750, 597, UpRight},  {751, 590, -1},
      {740, 597, UpRight},   {740, 598, -1},       {740, 599, Right},    {750, 617, Right},
      {740, 618, -1},        {740, 619, DownRight}, {750, 637, DownRight}, {750, 638, -1},
      {700, 610, Left},      {720, 608, -1},       {720, 637, Down},     {691, 625, -1},
      {700, 619, DownLeft},  {0, 0, -1},           {-5, 99999, -1},      {2147483647, -2147483647 - 1, -1},
  };
  for (const ClickCase& c : cases) {
    toPlay();
    const GameState before = s();
    game.leftButtonDown(c.x, c.y);
    if (c.direction < 0) {
      EXPECT_EQ(presenter.calls, kTitle) << c.x << "," << c.y;
      EXPECT_EQ(summary(s()), summary(before)) << c.x << "," << c.y;
    } else {
      EXPECT_EQ(presenter.calls.front(), "title");
      EXPECT_EQ(s().traceCount, before.traceCount - 1) << c.x << "," << c.y;
      EXPECT_EQ(s().endX[MOVE_SLOT] - s().startX[MOVE_SLOT], kDirectionStep[c.direction].dx * 20) << c.x << "," << c.y;
      EXPECT_EQ(s().endY[MOVE_SLOT] - s().startY[MOVE_SLOT], kDirectionStep[c.direction].dy * 20) << c.x << "," << c.y;
    }
    // Home ends the game, so each case starts from a fresh one.
    game.keyDown(vk::Home);
  }
}

// An accepted dialog stores the names, repaints the current screen and then the title; a cancelled
// one changes nothing. An empty name is accepted as it stands.
TEST_F(GameFixture, ClickOnHomeOrScoresRunsTheNamesDialog) {
  showAt(1000, 640);
  game.leftButtonDown(3, 4);  // cancelled: nothing changes
  EXPECT_EQ(presenter.calls, (Calls{"dialog(A,B,1000,640)"}));
  EXPECT_EQ(s().playerNames[0], "A");

  presenter.clear();
  presenter.dialogAccepts = true;
  presenter.dialogNameA = "Ann";
  presenter.dialogNameB = "Bob";
  game.leftButtonDown(-1, 5000);
  EXPECT_EQ(presenter.calls, (Calls{"dialog(A,B,1000,640)", "home", "title"}));
  EXPECT_EQ(s().playerNames[0], "Ann");
  EXPECT_EQ(s().playerNames[1], "Bob");

  game.keyDown(vk::F1);
  presenter.clear();
  presenter.dialogNameA = "";
  game.leftButtonDown(500, 300);
  EXPECT_EQ(presenter.calls, (Calls{"dialog(Ann,Bob,1000,640)", "scores", "title"}));
  EXPECT_EQ(s().playerNames[0], "");
}

// Sixteen retraced strokes finish the Easy round. During the pause that follows, input makes no
// calls at all, not even the title, and is not replayed when the tick starts round 2.
TEST_F(GameFixture, KeysAndClicksDuringThePauseAreDroppedForGood) {
  toPlay();
  retrace(16);
  ASSERT_EQ(s().timerPending, 1);
  presenter.clear();
  const GameState before = s();
  for (int32_t vk : {vk::Tab, vk::F1, vk::End, vk::Home, vk::Insert, vk::Delete, keyOfDirection(Left), 0}) {
    game.keyDown(vk);
  }
  game.leftButtonDown(740, 608);
  game.leftButtonDown(0, 0);
  EXPECT_TRUE(presenter.calls.empty());
  EXPECT_EQ(summary(s()), summary(before));

  game.timer();
  EXPECT_EQ(presenter.calls, (Calls{"timerStop", "play(0,1)"}));
  EXPECT_EQ(s().roundNumber, 2);
  EXPECT_EQ(s().screen, Screen::Play);
  EXPECT_EQ(s().traceCount, 16);
}

// A tick with no pause pending only stops the timer: before the first paint, on Home, and after
// the real tick.
TEST_F(GameFixture, StrayTimerTicksAdvanceNothing) {
  game.timer();  // before anything was painted
  showAt(1000, 640);
  game.timer();
  toPlay();
  retrace(16);
  game.timer();  // the real tick
  presenter.clear();
  const GameState before = s();
  game.timer();
  EXPECT_EQ(presenter.calls, (Calls{"timerStop"}));
  EXPECT_EQ(summary(s()), summary(before));
}

// On Home every difficulty item except the current one is enabled. The key sequence visits Scores
// from Home, Home, Play and Scores from Play; the Home step is skipped.
TEST_F(GameFixture, DifficultyItemsAreEnabledOnlyOnHomeAndNotForTheCurrentOne) {
  const int32_t items[] = {cmd::DifficultyEasy, cmd::DifficultyMedium, cmd::DifficultyHard, cmd::DifficultyHardest};
  showAt(1000, 640);
  for (int32_t current = 0; current < 4; ++current) {
    game.command(items[current]);
    EXPECT_EQ(s().difficulty, current);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(game.commandEnabled(items[i]), i != current) << current << i;
  }
  EXPECT_TRUE(presenter.calls.empty());  // choosing a difficulty paints nothing

  // Scores from Home, Play, Scores from Play: all disabled, and a command that still arrives is ignored.
  for (int32_t vk : {vk::F1, vk::F1, vk::End, vk::F1}) {
    game.keyDown(vk);
    if (s().screen == Screen::Home) continue;
    for (int32_t item : items) {
      EXPECT_FALSE(game.commandEnabled(item)) << int(s().screen);
      game.command(item);
    }
    EXPECT_EQ(s().difficulty, Hardest);
  }

  for (int32_t print : {cmd::FilePrint, cmd::FilePrintPreview, cmd::FilePrintSetup}) {
    EXPECT_FALSE(game.commandEnabled(print));
  }
  EXPECT_TRUE(game.commandEnabled(cmd::AppAbout));
}

// Fonts are rebuilt only when the client size differs from the last paint, on Scores as well. Play
// at 800x600 then needs no rebuild.
TEST_F(GameFixture, PaintComputesTheLayoutOnlyWhenTheClientAreaChanged) {
  game.paint({0, 0, 1000, 640});
  EXPECT_EQ(presenter.calls, (Calls{"title", "fonts", "home"}));
  EXPECT_EQ(s().layoutReady, 1);
  presenter.clear();
  game.paint({0, 0, 1000, 640});
  EXPECT_EQ(presenter.calls, (Calls{"title", "home"}));

  game.keyDown(vk::F1);
  presenter.clear();
  game.paint({0, 0, 1000, 640});
  game.paint({0, 0, 800, 600});
  EXPECT_EQ(presenter.calls, (Calls{"title", "scores", "title", "fonts", "scores"}));

  game.keyDown(vk::F1);
  game.keyDown(vk::End);
  presenter.clear();
  game.paint({0, 0, 800, 600});
  EXPECT_EQ(presenter.calls, (Calls{"title", "play(1,0)"}));
}

// The first paint always lays out, and an empty area gives unit 0.
TEST_F(GameFixture, FirstPaintComputesTheLayoutEvenForAnEmptyClientArea) {
  game.paint({0, 0, 0, 0});
  EXPECT_EQ(presenter.calls, (Calls{"title", "fonts", "home"}));
  EXPECT_EQ(game.layout().unit, 0);
}

// The unit follows the height: 640 gives 20 and 960 gives 30. The strokes are re-laid at the new
// unit, with no sound and no new figure.
TEST_F(GameFixture, ResizeOnPlayRepositionsWithoutSoundsAndKeepsTheRound) {
  toPlay();
  retrace(5);
  game.keyDown(missKey());
  const GameState before = s();
  presenter.clear();
  game.paint({0, 0, 1500, 960});
  EXPECT_EQ(presenter.calls, (Calls{"title", "fonts", "play(0,0)"}));
  EXPECT_EQ(game.layout().unit, 30);
  EXPECT_EQ(s().present, before.present);
  EXPECT_EQ(s().direction, before.direction);
  EXPECT_EQ(s().currentVertex, before.currentVertex);
  EXPECT_EQ(s().traceCount, before.traceCount);
  EXPECT_EQ(s().segmentCount, before.segmentCount);
  for (int32_t i = 0; i < s().segmentCount; ++i) {
    const Step step = kDirectionStep[s().direction[i]];
    EXPECT_EQ(s().endX[i] - s().startX[i], step.dx * 30);
    EXPECT_EQ(s().endY[i] - s().startY[i], step.dy * 30);
  }
}

// The inner rectangle keeps its one-unit margin: 1400 wide gives right edge 1380.
TEST_F(GameFixture, WidthOnlyChangeKeepsTheUnitAndMovesTheKeypad) {
  showAt(1000, 640);
  const ScreenLayout before = game.layout();
  game.paint({0, 0, 1400, 640});
  EXPECT_EQ(game.layout().unit, before.unit);
  EXPECT_EQ(game.layout().innerRect, (Rect{20, 20, 1380, 620}));
  EXPECT_EQ(game.layout().keypadRect[6].top, before.keypadRect[6].top);
  EXPECT_NE(game.layout().keypadRect[6].left, before.keypadRect[6].left);
}

// The centre is the middle of the inner rectangle: (20 + 980) / 2 = 500 and (20 + 620) / 2 = 320.
// Keypad squares are 18 pixels with 2-pixel gaps, and there is no square 5.
TEST_F(GameFixture, LayoutOfTheWorkedExample) {
  showAt(1000, 640);
  const ScreenLayout& l = game.layout();
  EXPECT_EQ(l.unit, 20);
  EXPECT_EQ(l.innerRect, (Rect{20, 20, 980, 620}));
  EXPECT_EQ(l.centre, (Point{500, 320}));
  EXPECT_EQ(l.nameRect, (Rect{0, 0, 1000, 30}));
  const std::pair<int, Rect> squares[] = {
      {7, {692, 579, 710, 597}}, {8, {712, 579, 730, 597}}, {9, {732, 579, 750, 597}}, {4, {692, 599, 710, 617}},
      {6, {732, 599, 750, 617}}, {1, {692, 619, 710, 637}}, {2, {712, 619, 730, 637}}, {3, {732, 619, 750, 637}}};
  for (const auto& [key, rect] : squares) EXPECT_EQ(l.keypadRect[key], rect) << key;
}

// Keys and clicks before any layout must not crash, and the first paint then lays out and
// repositions the running round.
TEST_F(GameFixture, EventsBeforeTheFirstPaintDoNotCrash) {
  game.keyDown(vk::End);
  EXPECT_EQ(s().screen, Screen::Play);
  EXPECT_EQ(s().segmentCount, 16);
  game.keyDown(keyOfDirection(Left));
  game.leftButtonDown(0, 0);
  presenter.clear();
  game.paint({0, 0, 1000, 640});
  EXPECT_EQ(presenter.calls, (Calls{"title", "fonts", "play(0,0)"}));
}

}  // namespace
}  // namespace retrax::test
