// Cost of painting the Home page (with its font fitting) and the Scores screen with two full histories.
#include <benchmark/benchmark.h>

#include <map>

#include "draw/home_page.h"
#include "draw/scores_screen.h"
#include "tests/screens/screen_fixture.h"

namespace retrax {
namespace {

using Screen = test::ScreenFixture;

// Every paint after the first of a size, as when the player returns to the Home page.
void BM_HomePage(benchmark::State& st) {
  Screen s(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  auto ctx = s.context();
  HomePageResult r = paintHomePage(ctx);
  for (auto _ : st) {
    r = paintHomePage(ctx);
    benchmark::DoNotOptimize(r);
  }
  st.counters["heightsTried"] = r.heightsTried;
  st.counters["fittedHeight"] = r.fittedHeight;
}
BENCHMARK(BM_HomePage)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// The first paint after a resize to a width never seen before: no wrapped text can be reused, so every
// height tried is measured afresh. The width grows by one pixel per iteration, across repetitions too.
void BM_HomePageNewWidth(benchmark::State& st) {
  static std::map<int, int> grown;  // per starting width
  const int w = static_cast<int>(st.range(0));
  const int h = static_cast<int>(st.range(1));
  HomePageResult r;
  for (auto _ : st) {
    st.PauseTiming();
    Screen s(w + ++grown[w], h);
    auto ctx = s.context();
    st.ResumeTiming();
    r = paintHomePage(ctx);
    benchmark::DoNotOptimize(r);
  }
  st.counters["heightsTried"] = r.heightsTried;
}
BENCHMARK(BM_HomePageNewWidth)->Args({1920, 1080})->Args({3840, 2160})->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_ScoresScreenFull(benchmark::State& st) {
  Screen s(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  for (int player : {0, 1}) {
    for (int i = 0; i < kHistorySlots; ++i) {
      const int32_t difficulty = i % 4;
      recordGame(s.state.histories[player], 1796630940 + 600 * i, difficulty,
                 kDifficultyTable[kPointsEntry + difficulty] * (i % 7));
    }
  }
  auto ctx = s.context();
  for (auto _ : st) paintScoresScreen(ctx);
}
BENCHMARK(BM_ScoresScreenFull)->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace retrax
