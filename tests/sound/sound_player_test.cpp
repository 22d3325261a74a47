// The player's blocking and cut-off logic against a fake output and clock, and the real player with no
// audio server or no audio module.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QtGlobal>
#include <dlfcn.h>

#include "sound/audio_module_loader.h"
#include "sound/player_core.h"
#include "sound/sound_player.h"
#include "sound/sound_resources.h"

namespace retrax {
namespace {

using std::chrono::microseconds;
using namespace std::chrono_literals;

class FakeClock final : public Clock {
 public:
  microseconds now() override { return now_; }
  void sleepFor(microseconds duration) override {
    now_ += duration;
    ++sleeps;
  }
  microseconds now_{1'000'000};
  int sleeps = 0;
};

// What the outputs were asked to do, shared with the test after the player took the fake.
struct SinkLog {
  std::vector<uint32_t> startedFrames;
  int made = 0;
  int destroyed = 0;
};

class FakeSinks final : public AudioSinks {
 public:
  FakeSinks(SinkLog& log, FakeClock& clock, bool startWorks, microseconds placingFor, microseconds heardFor)
      : log_(log), clock_(clock), startWorks_(startWorks), placingFor_(placingFor), heardFor_(heardFor) {
    ++log_.made;
  }
  ~FakeSinks() override { ++log_.destroyed; }
  bool start(const WavImage& sound) override {
    log_.startedFrames.push_back(sound.frameCount());
    placedAt_ = clock_.now() + placingFor_;
    endsAt_ = placedAt_ + heardFor_;
    return startWorks_;
  }
  Progress progress() override {
    if (clock_.now() < placedAt_) return Progress::kPlacing;
    return clock_.now() < endsAt_ ? Progress::kPlaying : Progress::kOver;
  }

 private:
  SinkLog& log_;
  FakeClock& clock_;
  bool startWorks_;
  microseconds placingFor_;
  microseconds heardFor_;
  microseconds placedAt_{0};
  microseconds endsAt_{0};
};

// How the fake output behaves: present or not, starting or not, and how long after a start it reports
// the end.
struct OutputSetup {
  bool haveOutput = true;
  bool startWorks = true;
  microseconds placingFor{0};  // how long the output keeps a sound before it plays
  microseconds heardFor{0};
};

struct Rig {
  FakeClock clock;
  SinkLog log;
  std::map<int32_t, std::vector<uint8_t>> extraImages;
  std::unique_ptr<SoundPlayer> player;

  explicit Rig(OutputSetup setup) {
    player = std::make_unique<CorePlayer>(PlayerParts{
        [this](int32_t id) -> std::span<const uint8_t> {
          const auto it = extraImages.find(id);
          if (it != extraImages.end()) return it->second;
          return findSoundResource(id);
        },
        [this, setup]() -> std::unique_ptr<AudioSinks> {
          if (!setup.haveOutput) {
            ++log.made;
            return nullptr;
          }
          return std::make_unique<FakeSinks>(log, clock, setup.startWorks, setup.placingFor, setup.heardFor);
        },
        &clock});
  }
  microseconds time(bool sync, SoundId id) {
    const microseconds before = clock.now();
    if (sync) {
      player->playSync(id);
    } else {
      player->playAsync(id);
    }
    return clock.now() - before;
  }
};

struct SoundCase {
  SoundId id;
  uint32_t frames;
  microseconds length;
};
const SoundCase kSounds[] = {
    {SoundId::Stroke, 861, 39'047us},
    {SoundId::Miss, 5513, 250'022us},
    {SoundId::Win, 22926, 1'039'727us},
    {SoundId::Loss, 22052, 1'000'090us},
};

// A blocking sound lasts until the output reports its end, but never less than its own length (the
// server's clock runs ahead at a stream's start) nor more than its length and the margin.
TEST(CorePlayer, BlockingPlayLastsFromItsLengthToTheReportedEndWithinTheMargin) {
  struct Timing {
    const char* what;
    microseconds reportedBeyond;  // when the output reports the end, from the sound's length
    microseconds extra;           // how much longer than the sound's length the call takes
  };
  const Timing timings[] = {
      {"end reported on time", 0us, 0us},
      {"end reported almost at once", -3600s, 0us},
      {"end reported late", 40'000us, 40'000us},
      {"end never reported", 3600s, kBlockingMargin},
  };
  for (const Timing& timing : timings) {
    for (const SoundCase& sound : kSounds) {
      SCOPED_TRACE(testing::Message() << timing.what << ", sound " << static_cast<int>(sound.id));
      const microseconds heardFor = std::max(sound.length + timing.reportedBeyond, microseconds(3));
      Rig rig({.heardFor = heardFor});
      const microseconds took = rig.time(true, sound.id);
      EXPECT_GE(took, sound.length + timing.extra);
      EXPECT_LT(took, sound.length + timing.extra + kPollInterval + 1us);
      EXPECT_EQ(rig.log.startedFrames, std::vector<uint32_t>{sound.frames});
    }
  }
}

// An output still on its way (a stream opening) is waited for within its margin; the sound's length counts
// from when it plays. One that never gets there holds the game for that margin alone.
TEST(CorePlayer, BlockingPlayWaitsForAnOutputOnItsWayWithinTheMargin) {
  struct Placing {
    microseconds placingFor;
    microseconds took;  // beyond the sound's length, or in all when nothing played
    bool played;
  };
  const Placing cases[] = {
      {1'000us, 1'000us, true},
      {kPlacingMargin - 1'000us, kPlacingMargin - 1'000us, true},
      {3600s, kPlacingMargin, false},
  };
  for (const Placing& c : cases) {
    for (const SoundCase& sound : kSounds) {
      SCOPED_TRACE(testing::Message() << c.placingFor.count() << " us, sound " << static_cast<int>(sound.id));
      Rig rig({.placingFor = c.placingFor, .heardFor = sound.length});
      const microseconds took = rig.time(true, sound.id);
      const microseconds expected = c.played ? sound.length + c.took : c.took;
      EXPECT_GE(took, expected);
      EXPECT_LT(took, expected + kPollInterval + 1us);
    }
  }
}

TEST(CorePlayer, PlayAsyncStartsAndReturnsWithoutWaiting) {
  Rig rig({.heardFor = 250'022us});
  EXPECT_EQ(rig.time(false, SoundId::Miss), 0us);
  EXPECT_EQ(rig.clock.sleeps, 0);
  EXPECT_EQ(rig.log.startedFrames, std::vector<uint32_t>{5513});
}

// The outputs are made once, at the first playable sound, and live as long as the player: a sink
// destroyed while it plays would cut the sound, and one destroyed during a blocking play would run events.
TEST(CorePlayer, MakesTheOutputLazilyOnceAndKeepsItWhileSoundsFollow) {
  Rig rig({.heardFor = 39'047us});
  EXPECT_EQ(rig.log.made, 0);
  rig.player->playSync(static_cast<SoundId>(999));  // no such resource: nothing is made for it
  EXPECT_EQ(rig.log.made, 0);
  for (int i = 0; i < 15; ++i) rig.player->playSync(SoundId::Stroke);
  rig.player->playAsync(SoundId::Miss);
  rig.player->playSync(SoundId::Win);  // starts over the miss, which the output stops
  EXPECT_EQ(rig.log.made, 1);
  EXPECT_EQ(rig.log.destroyed, 0);
  EXPECT_EQ(rig.log.startedFrames.size(), 17u);
  rig.player.reset();
  EXPECT_EQ(rig.log.destroyed, 1);
}

TEST(CorePlayer, ReturnsAtOnceWhenNothingCanPlay) {
  struct Case {
    const char* what;
    OutputSetup setup;
    SoundId id;
    int madeAfterTwoCalls;
  };
  const Case cases[] = {
      {"missing resource", {}, static_cast<SoundId>(105), 0},
      {"refused image", {}, static_cast<SoundId>(900), 0},
      {"empty sound", {}, static_cast<SoundId>(901), 0},
      {"no output device", {.haveOutput = false}, SoundId::Win, 1},
      {"start fails", {.startWorks = false}, SoundId::Win, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(c.setup);
    std::vector<uint8_t> damaged(findSoundResource(104).begin(), findSoundResource(104).end());
    damaged[22] = 0;  // zero channels
    rig.extraImages[900] = damaged;
    std::vector<uint8_t> empty(findSoundResource(101).begin(), findSoundResource(101).begin() + 58);
    empty[4] = 50;  // RIFF size, and the data chunk's size, made to fit a header with no samples
    empty[54] = 0;
    empty[55] = 0;
    rig.extraImages[901] = empty;
    EXPECT_EQ(rig.time(true, c.id), 0us);
    EXPECT_EQ(rig.time(false, c.id), 0us);
    EXPECT_EQ(rig.log.made, c.madeAfterTwoCalls);
  }
}

TEST(SoundPlayer, SilentPlayerReturnsAtOnce) {
  const std::unique_ptr<SoundPlayer> player = makeSilentSoundPlayer();
  const auto before = std::chrono::steady_clock::now();
  player->playSync(SoundId::Win);
  player->playAsync(SoundId::Miss);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 50ms);
}

// Plays the four sounds the way a game would; false when that took anywhere near their 2 s.
bool allReturnAtOnce(SoundPlayer& player) {
  const auto before = std::chrono::steady_clock::now();
  player.playSync(SoundId::Win);
  player.playSync(SoundId::Loss);
  player.playAsync(SoundId::Miss);
  player.playSync(SoundId::Stroke);
  return std::chrono::steady_clock::now() - before < 500ms;
}

TEST(SoundPlayer, RealPlayerWithoutAWorkingAudioModuleReturnsAtOnce) {
  const std::string notALibrary = testing::TempDir() + "retrax-not-a-module.so";
  std::ofstream(notALibrary) << "not a shared object";
  Dl_info qtCore{};  // a real library, but without the module's factory
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&qVersion), &qtCore), 0);
  const std::string cases[] = {"/nonexistent/retrax/retrax-audio.so", notALibrary, qtCore.dli_fname};
  for (const std::string& module : cases) {
    SCOPED_TRACE(module);
    setenv("RETRAX_AUDIO_MODULE", module.c_str(), 1);
    EXPECT_EQ(audioModuleCandidates(), std::vector<std::string>{module});
    const std::unique_ptr<SoundPlayer> player = makeAudioSoundPlayer();
    EXPECT_TRUE(allReturnAtOnce(*player));
  }
  std::filesystem::remove(notALibrary);
  // Nothing of the audio stack came in with the player itself.
  EXPECT_EQ(dlopen("libpulse.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// Beside the program first (the build tree), then where an install puts it.
TEST(SoundPlayer, LooksForTheModuleBesideTheProgramThenInTheInstalledPlace) {
  unsetenv("RETRAX_AUDIO_MODULE");
  const std::vector<std::string> candidates = audioModuleCandidates();
  ASSERT_EQ(candidates.size(), 2u);
  const std::string dir = QCoreApplication::applicationDirPath().toStdString();
  EXPECT_EQ(candidates[0], dir + "/retrax-audio.so");
  EXPECT_EQ(candidates[1].rfind(dir + "/", 0), 0u);
  EXPECT_EQ(std::filesystem::path(candidates[1]).lexically_normal().filename(), "retrax-audio.so");
}

// Qt connects to the audio server once per process; ctest runs each test in a process of its own.
TEST(SoundPlayer, RealPlayerWithNoAudioServerReturnsAtOnce) {
  setenv("RETRAX_AUDIO_MODULE", RETRAX_AUDIO_MODULE_PATH, 1);
  setenv("PULSE_SERVER", "unix:/nonexistent/retrax/native", 1);
  setenv("PIPEWIRE_REMOTE", "/nonexistent/retrax/pipewire-0", 1);
  const std::unique_ptr<SoundPlayer> player = makeAudioSoundPlayer();
  EXPECT_TRUE(allReturnAtOnce(*player));
  EXPECT_NE(dlopen(RETRAX_AUDIO_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module was not tried";
}

}  // namespace
}  // namespace retrax
