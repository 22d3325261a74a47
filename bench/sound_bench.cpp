// How long the blocking sounds hold the caller against their own lengths, on a private PulseAudio null
// sink (tests/support/audio-server.sh); and the cost of the first sound, which loads the audio module and
// brings up the audio stack.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "sound/sound_player.h"
#include "sound/sound_resources.h"
#include "sound/wav_reader.h"

namespace {

using namespace retrax;
using Clock = std::chrono::steady_clock;

const std::string kScript =
    (std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/support/audio-server.sh").string();

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double lengthSeconds(SoundId id) {
  const auto wav = parseWav(findSoundResource(static_cast<int32_t>(id)));
  return wav ? static_cast<double>(wav->durationMicroseconds()) / 1e6 : 0.0;
}

SoundPlayer& player() {
  static const std::unique_ptr<SoundPlayer> p = makeAudioSoundPlayer();
  return *p;
}

// The blocking call against the sound's length; counters in milliseconds.
void BM_BlockingSound(benchmark::State& state) {
  const auto id = static_cast<SoundId>(state.range(0));
  const double length = lengthSeconds(id);
  player().playSync(SoundId::Stroke);  // the audio stack is up before timing starts
  double worst = -1e9;
  double best = 1e9;
  double total = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    player().playSync(id);
    const double took = secondsSince(start);
    state.SetIterationTime(took);
    worst = std::max(worst, took - length);
    best = std::min(best, took - length);
    total += took - length;
  }
  state.counters["length_ms"] = length * 1e3;
  state.counters["over_mean_ms"] = total / static_cast<double>(state.iterations()) * 1e3;
  state.counters["over_min_ms"] = best * 1e3;
  state.counters["over_max_ms"] = worst * 1e3;
}
BENCHMARK(BM_BlockingSound)->Arg(101)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockingSound)->Arg(102)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockingSound)->Arg(103)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockingSound)->Arg(104)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// The 15 stroke sounds of an Easy figure, back to back.
void BM_FifteenStrokes(benchmark::State& state) {
  const double length = 15 * lengthSeconds(SoundId::Stroke);
  player().playSync(SoundId::Stroke);
  double worst = -1e9;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 15; ++i) player().playSync(SoundId::Stroke);
    const double took = secondsSince(start);
    state.SetIterationTime(took);
    worst = std::max(worst, took - length);
  }
  state.counters["length_ms"] = length * 1e3;
  state.counters["over_max_ms"] = worst * 1e3;
}
BENCHMARK(BM_FifteenStrokes)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// How long playAsync holds the caller: finding, checking and starting a sound.
void BM_AsyncStart(benchmark::State& state) {
  player().playSync(SoundId::Stroke);
  for (auto _ : state) {
    player().playAsync(SoundId::Miss);
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AsyncStart)->Iterations(30)->Unit(benchmark::kMicrosecond);

// Starts the private server, measures the process's first sound (it brings up the audio stack), then runs
// the benchmarks.
long residentKilobytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
  }
  std::fclose(status);
  return kb;
}

bool startServer(const std::string& dir) {
  const std::string owner = "AUDIO_SERVER_OWNER=" + std::to_string(getpid()) + " ";
  FILE* out = popen((owner + kScript + " start '" + dir + "'").c_str(), "r");
  if (out == nullptr) return false;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    std::string assignment(line);
    while (!assignment.empty() && assignment.back() == '\n') assignment.pop_back();
    const size_t eq = assignment.find('=');
    if (eq != std::string::npos) setenv(assignment.substr(0, eq).c_str(), assignment.substr(eq + 1).c_str(), 1);
  }
  return pclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("retrax-bench-audio-" + std::to_string(getpid()))).string();
  if (!startServer(dir)) {
    std::fprintf(stderr, "no PulseAudio server could be started\n");
    return 1;
  }
  // The module is built beside the program (app/), not beside the benchmarks.
  const std::filesystem::path module =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "retrax-audio.so";
  setenv("RETRAX_AUDIO_MODULE", module.c_str(), 0);
  int status = 0;
  {
    QCoreApplication app(argc, argv);
    const long before = residentKilobytes();
    const Clock::time_point start = Clock::now();
    player().playAsync(SoundId::Stroke);
    std::printf("first sound, audio module and stack included: playAsync returned after %.2f ms, resident memory +%ld kB\n",
                secondsSince(start) * 1e3, residentKilobytes() - before);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
      status = 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
  }
  std::system((kScript + " stop '" + dir + "'").c_str());
  return status;
}
