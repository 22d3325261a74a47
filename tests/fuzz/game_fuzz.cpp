// Fuzzes the game's event handlers: any keys, clicks, ticks, menu commands and window sizes, in any order.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/game.h"
#include "game/tables.h"

namespace {

using namespace retrax;

// Reads the fuzzer's bytes as a stream; past the end everything is zero.
class Bytes {
 public:
  // The reader only points at the fuzzer's buffer, so the buffer must outlive it. pos_ only moves
  // forward, and a read at the end leaves pos_ where it is.
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Consumes two bytes while input lasts. i32 below is built from two of these, so it consumes
  // four.
  uint16_t u16() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
  int32_t i32() { return static_cast<int32_t>(static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16)); }
  // Only the lowest bit of one byte counts, so odd bytes give true and even bytes give false.
  bool bit() { return (byte() & 1) != 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// __builtin_trap stops the process at once whatever the NDEBUG setting, so the fuzzer reports the
// input that broke the invariant.
void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Painting hooks draw nothing and only check the screen the game reports while it calls them. The
// timer and the names dialog take their answers from the same byte stream as the events, so the
// input also decides whether a timer starts and which names come back.
class FuzzPresenter final : public Presenter {
 public:
  // game_ refers to the harness's pointer, not to a Game: the presenter must exist before the Game
  // it serves, and the pointer is filled in right after the Game is built.
  FuzzPresenter(Bytes& bytes, const Game*& game) : bytes_(bytes), game_(game) {}
  // Mirrors whether a round timer is live; checkInvariants compares it with the game's
  // timerPending after every event.
  bool timerRunning = false;

  void refreshTitle() override {}
  void recreateLayoutFonts() override {}
  void paintHomePage() override { onScreen(Screen::Home); }
  void paintPlayScreen(bool, bool) override { onScreen(Screen::Play); }
  void paintCountBox() override { onScreen(Screen::Play); }
  void showInstructions() override { onScreen(Screen::Play); }
  void hideInstructions() override { onScreen(Screen::Play); }
  void paintScoresScreen() override { onScreen(Screen::Scores); }
  // Asynchronous playback is accepted only for the miss sound, and only while the game says it is
  // on Play.
  void playSoundAsync(SoundId id) override {
    onScreen(Screen::Play);
    check(id == SoundId::Miss);
  }
  // Only win and loss sounds may block, and again only on Play.
  void playSoundSync(SoundId id) override {
    onScreen(Screen::Play);
    check(id == SoundId::Win || id == SoundId::Loss);
  }
  // Traps if a timer is started while one is live. The next input bit decides whether the start
  // succeeds, so both outcomes reach the game: byte 3 starts the timer, byte 2 makes the start
  // fail.
  bool startRoundTimer() override {
    onScreen(Screen::Play);
    check(!timerRunning);
    timerRunning = bytes_.bit();
    return timerRunning;
  }
  void stopRoundTimer() override { timerRunning = false; }
  // The dialog must never open during play. One bit cancels or accepts. On accept the first name
  // is one repeated character, 0 to 7 long, possibly empty or unprintable, and the second name is
  // empty.
  bool runNamesDialog(std::string& nameA, std::string& nameB, int32_t, int32_t) override {
    check(game_->state().screen != Screen::Play);
    if (!bytes_.bit()) return false;
    nameA.assign(bytes_.byte() % 8, static_cast<char>(bytes_.byte()));
    nameB.clear();
    return true;
  }

 private:
  // Reads the state through the harness's pointer, so it sees the screen as it is at the moment of
  // the callback, before the handler returns.
  void onScreen(Screen s) { check(game_->state().screen == s); }
  Bytes& bytes_;
  const Game*& game_;
};

// Filled slots are the leading run of non-negative difficulties. Each holds a valid difficulty and
// a whole number of rounds' points, at most a full game; with 10 points a round, 30 passes and 35
// fails. Every later slot up to kHistoryCapacity must be -1 in all three fields.
void checkHistory(const ScoreHistory& h) {
  int32_t filled = 0;
  while (filled < kHistorySlots && h.difficulty[filled] >= 0) ++filled;
  for (int32_t i = 0; i < kHistoryCapacity; ++i) {
    if (i < filled) {
      check(isDifficulty(h.difficulty[i]));
      const int32_t round = difficultyInfo(h.difficulty[i]).points;
      check(h.points[i] >= 0 && h.points[i] <= kRoundsPerGame * round && h.points[i] % round == 0);
    } else {
      check(h.recordedAt[i] == -1 && h.difficulty[i] == -1 && h.points[i] == -1);
    }
  }
  // The shown count is the filled count capped at kShownEntries.
  const int32_t shown = shownCount(h);
  check(shown == (filled < kShownEntries ? filled : kShownEntries));
  for (int32_t i = 0; i < shown; ++i) {
    const CumulativeScore c = cumulativeFrom(h, i);
    check(c.maximum >= 60 && c.actual >= 0 && c.actual <= c.maximum);
    const int32_t p = performancePercent(c.actual, c.maximum);
    check(p >= 0 && p <= 100);
  }
}

// Checked after every event: value ranges first, then the timer against the presenter. While a
// game is in progress, on Play or on Scores opened from Play, the figure geometry is checked too.
void checkInvariants(const Game& game, const FuzzPresenter& presenter) {
  const GameState& s = game.state();
  const ScreenLayout& l = game.layout();
  check(s.screen == Screen::Home || s.screen == Screen::Play || s.screen == Screen::Scores);
  check(s.returnScreen == Screen::Home || s.returnScreen == Screen::Play || s.returnScreen == kNoScreen);
  if (s.screen == Screen::Scores) check(s.returnScreen != kNoScreen);
  check(s.activePlayer == 0 || s.activePlayer == 1);
  check(isDifficulty(s.difficulty));
  check(s.layoutReady == 0 || s.layoutReady == 1);
  check(s.instructionsShown == 0 || s.instructionsShown == 1);
  check(s.timerPending == 0 || s.timerPending == 1);
  check(s.roundOutcome == NoOutcome || s.roundOutcome == Won || s.roundOutcome == Lost);
  // A failed timer start must leave timerPending at 0, and stopRoundTimer must clear it.
  check(s.timerPending == (presenter.timerRunning ? 1 : 0));
  if (s.timerPending == 1) check(s.screen == Screen::Play);
  check(s.traceCount >= 0);
  check(s.gamePoints >= 0);

  if (s.screen == Screen::Play || (s.screen == Screen::Scores && s.returnScreen == Screen::Play)) {
    // A game is running.
    const int32_t n = s.segmentCount;
    check(n == 16 || n == 24 || n == 40 || n == 64);
    check(s.currentVertex >= 0 && s.currentVertex <= n);
    check(s.traceCount <= n);
    int32_t present = 0;
    for (int32_t i = 0; i < n; ++i) {
      check(s.present[i] == 0 || s.present[i] == 1);
      check(s.direction[i] >= 0 && s.direction[i] <= 7);
      // A difference of 4 between neighbours would be a stroke that turns straight back along the
      // previous one.
      if (i > 0) check(s.direction[i] - s.direction[i - 1] != 4 && s.direction[i] - s.direction[i - 1] != -4);
      // The loop reads index i + 1 up to n, so the start arrays hold n + 1 vertices.
      check(s.endX[i] == s.startX[i + 1] && s.endY[i] == s.startY[i + 1]);
      present += s.present[i];
    }
    if (s.screen == Screen::Play) {
      check(s.roundNumber >= 1 && s.roundNumber <= kRoundsPerGame);
      // Points may cover the finished rounds, plus the current one while its end pause is pending.
      // In round 3 that is two rounds' points, or three with the pause pending.
      check(s.gamePoints <= (s.roundNumber - 1 + s.timerPending) * kDifficultyTable[kPointsEntry + s.difficulty]);
      // Each press costs one count and erases at most one stroke.
      check(present >= s.traceCount);
      // Without a pending pause the round still has presses left and strokes to erase.
      if (s.timerPending == 0) check(s.traceCount > 0 && present > 0);
      check(s.direction[0] == Right);
      const Rect& f = l.figureRect;
      // Stroke lengths are checked only on Play, where they must match the current unit after any
      // resize.
      for (int32_t i = 0; i < n; ++i) {
        const Step step = kDirectionStep[static_cast<size_t>(s.direction[i])];
        check(s.endX[i] - s.startX[i] == step.dx * l.unit && s.endY[i] - s.startY[i] == step.dy * l.unit);
      }
      // Every vertex lies at least 2 pixels inside the figure rectangle.
      for (int32_t i = 0; i <= n; ++i) {
        check(f.left + 2 <= s.startX[i] && s.startX[i] <= f.right - 2);
        check(f.top + 2 <= s.startY[i] && s.startY[i] <= f.bottom - 2);
      }
    }
  }
  checkHistory(s.histories[0]);
  checkHistory(s.histories[1]);
}

// Values under 96 retrace the stroke into the dot when one exists, by pressing the key for its
// opposite direction. If that stroke ran in direction 2, the key is the one for direction 6.
int32_t pickKey(Bytes& bytes, const Game& game) {
  static constexpr int32_t kKeys[] = {vk::Tab, vk::F1,   vk::End,  vk::Home, vk::Insert, vk::Delete, 0x61, 0x62,
                                      0x63,    0x64,     0x65,     0x66,     0x67,       0x68,       0x69, 0x36,
                                      0x00,    0x71,     0x60,     0x6A};
  const uint8_t b = bytes.byte();
  const GameState& s = game.state();
  if (b < 96 && s.screen == Screen::Play && s.currentVertex > 0 && s.currentVertex <= s.segmentCount) {
    // Mostly retrace the stroke leading to the dot, so that rounds are won as well as lost.
    const int32_t d = (s.direction[static_cast<size_t>(s.currentVertex - 1)] + 4) % 8;
    // kKeyOfDirection gives a keypad digit; adding it to vk::Numpad1 - 1 turns the digit into that
    // digit's keypad code.
    return vk::Numpad1 - 1 + kKeyOfDirection[static_cast<size_t>(d)];
  }
  // Byte 255 reads any 32-bit code, reaching negative and huge values.
  if (b == 255) return bytes.i32();
  // All other bytes pick from the 20-entry table by b % 20.
  return kKeys[b % (sizeof kKeys / sizeof kKeys[0])];
}

}  // namespace

// The first two bytes seed the generator. Each later event is one operation byte plus its own
// operands, and invariants are checked after each event.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes bytes(data, size);
  const Game* gamePtr = nullptr;
  FuzzPresenter presenter(bytes, gamePtr);
  CRand random(bytes.u16());
  // A fixed clock makes recorded score times repeatable.
  Game game(presenter, random, [] { return int64_t{1'700'000'000}; });
  gamePtr = &game;
  Rect client{0, 0, 1000, 640};

  int32_t events = 0;
  // The 4000-event cap bounds the run time of long inputs.
  while (!bytes.empty() && events++ < 4000) {
    const uint8_t op = bytes.byte();
    // Keys get three of the eight values; clicks, ticks, commands, resize-and-paint and plain
    // paint get one each.
    switch (op % 8) {
      case 0:
      case 1:
      case 2:
        game.keyDown(pickKey(bytes, game));
        break;
      case 3: {
        const uint8_t how = bytes.byte();
        // Clicks land within a few pixels of square 1 + how % 9, near its left or right edge by
        // bit 64 and its top or bottom edge by bit 32. For how = 70 that is square 8, x from
        // r.right - 3 to r.right + 4.
        if (how < 128) {
          // Near a keypad square: its edges and the gaps around it.
          const Rect& r = game.layout().keypadRect[static_cast<size_t>(1 + how % 9)];
          game.leftButtonDown(r.left - 3 + bytes.byte() % 8 + (how & 64 ? r.right - r.left : 0),
                              r.top - 3 + bytes.byte() % 8 + (how & 32 ? r.bottom - r.top : 0));
        } else {
          // Otherwise the click lands anywhere from -100 to 7899 across and -100 to 4899 down; how
          // = 255 takes any 32-bit x.
          game.leftButtonDown(how == 255 ? bytes.i32() : bytes.u16() % 8000 - 100, bytes.u16() % 5000 - 100);
        }
        break;
      }
      case 4:
        game.timer();
        break;
      case 5: {
        const uint8_t which = bytes.byte();
        // Bytes below 200 pick a difficulty item, 200 to 249 one of four commands from
        // FilePrintSetup, and the rest any id.
        const int32_t id = which < 200 ? cmd::DifficultyEasy + which % static_cast<int32_t>(kDifficulties.size())
                                       : (which < 250 ? cmd::FilePrintSetup + which % 4 : bytes.i32());
        (void)game.commandEnabled(id);
        game.command(id);
        break;
      }
      case 6: {
        const uint8_t how = bytes.byte();
        // Three quarters of these bytes resize first: to empty, to very large, to very narrow, to
        // very short, or to a random size within the large one.
        if (how >= 64) {
          const uint8_t fixed = bytes.byte();
          switch (fixed % 8) {
            case 0: client = {0, 0, 0, 0}; break;
            case 1: client = {0, 0, 7680, 4320}; break;
            case 2: client = {0, 0, 40, 640}; break;
            case 3: client = {0, 0, 100, 31}; break;
            default: client = {0, 0, bytes.u16() % 7681, bytes.u16() % 4321}; break;
          }
        }
        game.paint(client);
        break;
      }
      default:
        game.paint(client);
        break;
    }
    // Runs after every event, so a broken invariant traps at the event that broke it.
    checkInvariants(game, presenter);
  }
  return 0;
}
