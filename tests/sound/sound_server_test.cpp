// The real player on a private PulseAudio null sink: what the sink's monitor records, and how long a
// blocking sound holds the caller.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "sound/sound_player.h"
#include "sound/sound_resources.h"
#include "sound/wav_reader.h"

namespace retrax {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string shellQuote(const std::string& s) { return "'" + s + "'"; }

// One server for the whole process: Qt connects to the audio server only once.
class AudioServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The player looks for its audio module beside the program; this test runs from elsewhere.
    setenv("RETRAX_AUDIO_MODULE", RETRAX_AUDIO_MODULE_PATH, 0);
    if (std::system("command -v pulseaudio >/dev/null && command -v parec >/dev/null") != 0) return;
    dir_ = new std::string(std::filesystem::temp_directory_path() /
                           ("retrax-audio-" + std::to_string(getpid())));
    // The server goes with this process should it be killed before it stops the server itself.
    const std::string owner = "AUDIO_SERVER_OWNER=" + std::to_string(getpid()) + " ";
    FILE* out = popen((owner + AUDIO_SERVER_SCRIPT + " start " + shellQuote(*dir_)).c_str(), "r");
    if (out == nullptr) return;
    char line[512];
    while (std::fgets(line, sizeof line, out) != nullptr) {
      std::string assignment(line);
      while (!assignment.empty() && assignment.back() == '\n') assignment.pop_back();
      const size_t eq = assignment.find('=');
      if (eq == std::string::npos) continue;
      setenv(assignment.substr(0, eq).c_str(), assignment.substr(eq + 1).c_str(), 1);
    }
    running_ = pclose(out) == 0;
  }
  static void TearDownTestSuite() {
    if (dir_ != nullptr) {
      std::system((std::string(AUDIO_SERVER_SCRIPT) + " stop " + shellQuote(*dir_)).c_str());
      delete dir_;
      dir_ = nullptr;
    }
  }
  void SetUp() override {
    if (!running_) GTEST_SKIP() << "no PulseAudio server could be started";
  }

  static inline std::string* dir_ = nullptr;
  static inline bool running_ = false;
};

// Records the null sink's monitor, 16-bit mono at the sounds' rate, while it lives.
class Recording {
 public:
  explicit Recording(const std::string& file) : file_(file) {
    // A recording with room to spare: a recorder late on a busy machine drops what it has no room for.
    const std::string command = "parec --latency-msec=100 -d \"$RETRAX_NULL_SINK.monitor\" --format=s16le "
                                "--rate=22050 --channels=1 > " + shellQuote(file) + " & echo $!";
    FILE* out = popen(command.c_str(), "r");
    if (out != nullptr && std::fscanf(out, "%d", &pid_) != 1) pid_ = -1;
    if (out != nullptr) pclose(out);
    std::this_thread::sleep_for(300ms);  // the recording stream settles
  }
  std::vector<int16_t> stop() {
    std::this_thread::sleep_for(200ms);
    if (pid_ > 0) kill(pid_, SIGTERM);
    std::this_thread::sleep_for(100ms);
    std::ifstream in(file_, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                        (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    }
    std::filesystem::remove(file_);
    return samples;
  }

 private:
  std::string file_;
  int pid_ = -1;
};

// The sound's samples as the 16-bit sink renders them.
std::vector<int16_t> expectedSamples(SoundId id) {
  const std::optional<WavImage> wav = parseWav(findSoundResource(static_cast<int32_t>(id)));
  std::vector<int16_t> out;
  if (!wav) return out;
  if (wav->bitsPerSample == 8) {
    for (uint8_t s : wav->samples) out.push_back(static_cast<int16_t>((s - 128) * 256));
  } else {
    for (size_t i = 0; i + 1 < wav->samples.size(); i += 2) {
      out.push_back(static_cast<int16_t>(wav->samples[i] | (wav->samples[i + 1] << 8)));
    }
  }
  return out;
}

constexpr int kLoud = 1500;

size_t firstLoud(const std::vector<int16_t>& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] > kLoud || s[i] < -kLoud) return i;
  }
  return s.size();
}

// The sink's monitor may miss the first milliseconds of a stream that starts while the sink is already
// running (it has captured that stretch before the sink rewinds to mix the new stream in).
constexpr size_t kUncheckedStart = 22050 / 100;

struct Match {
  size_t samples = 0;  // of the sound's checked part, within one step of 16-bit rounding
  size_t offset = 0;   // where the sound starts in the recording
};

// The best alignment of `sound` in the recording with its start between `low` and `high`.
Match bestMatch(const std::vector<int16_t>& recording, size_t low, size_t high, const std::vector<int16_t>& sound) {
  Match best;
  for (size_t offset = low; offset <= high && offset + sound.size() <= recording.size(); ++offset) {
    size_t samples = 0;
    for (size_t i = kUncheckedStart; i < sound.size(); ++i) {
      if (std::abs(recording[offset + i] - sound[i]) <= 256) ++samples;
    }
    if (samples > best.samples) best = {samples, offset};
  }
  return best;
}

// Where the recording holds `sound`, found from its first loud sample at or after `from`.
Match findAfter(const std::vector<int16_t>& recording, size_t from, const std::vector<int16_t>& sound) {
  const size_t onset = firstLoud(recording, from);
  const size_t soundOnset = firstLoud(sound, 0);
  if (onset == recording.size() || onset < soundOnset + 300) return {};
  return bestMatch(recording, onset - soundOnset - 300, onset - soundOnset + 20, sound);
}

TEST_F(AudioServer, TheMonitorRecordsEachSoundWhole) {
  const std::unique_ptr<SoundPlayer> player = makeAudioSoundPlayer();
  Recording recording(*dir_ + "/record.raw");
  const SoundId ids[] = {SoundId::Stroke, SoundId::Miss, SoundId::Win, SoundId::Loss};
  for (SoundId id : ids) {
    player->playSync(id);
    std::this_thread::sleep_for(150ms);
  }
  const std::vector<int16_t> heard = recording.stop();
  size_t from = 0;
  for (SoundId id : ids) {
    SCOPED_TRACE(static_cast<int>(id));
    const std::vector<int16_t> sound = expectedSamples(id);
    const Match match = findAfter(heard, from, sound);
    EXPECT_GE(match.samples, (sound.size() - kUncheckedStart) * 99 / 100) << "of " << sound.size();
    from = match.offset + sound.size();
  }
}

// After a few seconds of quiet the idle stream has closed; the strokes that follow, the first included,
// are each heard whole.
TEST_F(AudioServer, AfterQuietEveryStrokeIsHeardWhole) {
  const std::unique_ptr<SoundPlayer> player = makeAudioSoundPlayer();
  player->playSync(SoundId::Stroke);
  std::this_thread::sleep_for(4500ms);
  Recording recording(*dir_ + "/record.raw");
  for (int i = 0; i < 15; ++i) player->playSync(SoundId::Stroke);
  const std::vector<int16_t> heard = recording.stop();
  const std::vector<int16_t> stroke = expectedSamples(SoundId::Stroke);
  size_t from = 0;
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    const Match match = findAfter(heard, from, stroke);
    EXPECT_GE(match.samples, (stroke.size() - kUncheckedStart) * 99 / 100) << "of " << stroke.size();
    from = match.offset + stroke.size();
  }
  EXPECT_EQ(firstLoud(heard, from), heard.size()) << "more than fifteen strokes";
}

// What a sound leaves queued on the server after a pause: itself and the stream's short queue, not seconds of
// silence. The server's own figure; everything queued is what a new sound waits behind or is written over.
TEST_F(AudioServer, AfterAPauseASoundQueuesOnlyItself) {
  const std::unique_ptr<SoundPlayer> player = makeAudioSoundPlayer();
  player->playSync(SoundId::Stroke);
  std::this_thread::sleep_for(2500ms);
  player->playAsync(SoundId::Stroke);
  FILE* out = popen("pactl list sink-inputs", "r");
  ASSERT_NE(out, nullptr);
  // Each stream's figure comes before its properties, the name among them; the feeder is a stream too.
  char line[512];
  long streamUsec = -1;
  long usec = -1;
  while (usec < 0 && std::fgets(line, sizeof line, out) != nullptr) {
    std::sscanf(line, " Buffer Latency: %ld usec", &streamUsec);
    if (std::strstr(line, "application.name = \"RETRAX\"") != nullptr) usec = streamUsec;
  }
  pclose(out);
  ASSERT_GE(usec, 0) << "no stream of ours on the server";
  EXPECT_LT(usec, 150'000);
}

TEST_F(AudioServer, ANewSoundCutsTheOneStillPlaying) {
  const std::unique_ptr<SoundPlayer> player = makeAudioSoundPlayer();
  Recording recording(*dir_ + "/record.raw");
  player->playAsync(SoundId::Win);
  std::this_thread::sleep_for(300ms);
  player->playSync(SoundId::Loss);
  const std::vector<int16_t> heard = recording.stop();
  // The win's start, then the whole loss, then silence: nothing of the win's remaining 0.7 s.
  const size_t winStart = firstLoud(heard, 0);
  ASSERT_LT(winStart, heard.size());
  const std::vector<int16_t> loss = expectedSamples(SoundId::Loss);
  const Match match = bestMatch(heard, winStart + 22050 / 4, winStart + 22050 * 2 / 5, loss);
  EXPECT_GE(match.samples, (loss.size() - kUncheckedStart) * 99 / 100) << "of " << loss.size();
  EXPECT_EQ(firstLoud(heard, match.offset + loss.size()), heard.size());
}

TEST_F(AudioServer, ABlockingSoundLastsItsLength) {
  struct Case {
    SoundId id;
    std::chrono::microseconds length;
  };
  const Case cases[] = {
      {SoundId::Stroke, 39'047us}, {SoundId::Miss, 250'022us},
      {SoundId::Win, 1'039'727us}, {SoundId::Loss, 1'000'090us},
  };
  const std::unique_ptr<SoundPlayer> player = makeAudioSoundPlayer();
  for (const Case& c : cases) {
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(static_cast<int>(c.id));
      Clock::time_point before = Clock::now();
      player->playSync(c.id);
      const auto took = Clock::now() - before;
      // What a sleep of the sound's length takes on this machine now: a busy one is late for both. The
      // sound never returns before its length, nor anywhere near twice what the machine takes for it
      // (the end lost, a wait that runs to a timeout); how close it comes is the benchmark's to say.
      before = Clock::now();
      std::this_thread::sleep_for(c.length);
      const auto reference = Clock::now() - before;
      EXPECT_GE(took, c.length - 5ms);
      EXPECT_LT(took, 2 * reference + 100ms) << "reference " << reference.count() << " ns";
    }
  }
  const Clock::time_point before = Clock::now();
  player->playAsync(SoundId::Win);
  EXPECT_LT(Clock::now() - before, 100ms);
}

}  // namespace
}  // namespace retrax
