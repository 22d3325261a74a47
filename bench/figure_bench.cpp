// Speed of drawing a new figure: walks per accepted figure and time per figure, by difficulty and window size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "game/game.h"
#include "tests/support/null_presenter.h"

namespace {

using namespace retrax;


// Arguments: difficulty, client width, client height.
void NewFigure(benchmark::State& state) {
  NullPresenter presenter;
  CRand random(20260101);
  Game game(presenter, random, [] { return int64_t{0}; });
  game.paint({0, 0, static_cast<int32_t>(state.range(1)), static_cast<int32_t>(state.range(2))});
  game.command(cmd::DifficultyEasy + static_cast<int32_t>(state.range(0)));
  game.keyDown(vk::End);

  std::vector<double> micros;
  int64_t attempts = 0;
  int64_t worstAttempts = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    game.placeFigure(PlaceMode::NewFigure);
    const auto t1 = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    attempts += game.walkAttempts();
    worstAttempts = std::max<int64_t>(worstAttempts, game.walkAttempts());
    benchmark::DoNotOptimize(game.state().startX[0]);
  }
  std::sort(micros.begin(), micros.end());
  state.counters["walks"] = static_cast<double>(attempts) / static_cast<double>(micros.size());
  state.counters["walks_max"] = static_cast<double>(worstAttempts);
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["worst_us"] = micros.back();
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t difficulty = 0; difficulty < 4; ++difficulty) {
    b->Args({difficulty, 1000, 640});
    b->Args({difficulty, 1920, 1080});
    b->Args({difficulty, 400, 1080});
  }
  // Two fifths of the inner width hold one unit but not two: the bound on walks is what ends most of these.
  for (int64_t difficulty = 0; difficulty < 4; ++difficulty) b->Args({difficulty, 180, 1080});
  b->ArgNames({"difficulty", "w", "h"});
}

BENCHMARK(NewFigure)->Apply(Sizes)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
