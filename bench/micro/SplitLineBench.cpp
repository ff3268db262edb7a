// Splitting a line into its values with the quote rule, per line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/micro/SampleLines.h"
#include "input/LineSplitter.h"

using namespace utimport;

namespace {

constexpr std::size_t kLines = 1000;

// The fields vector is reused from line to line, as the record loop does.
void BM_SplitLine(benchmark::State& state) {
  const std::vector<std::string> lines = SampleLines(kLines);
  std::vector<std::string> fields;
  std::size_t i = 0;
  for (auto _ : state) {
    SplitLine(lines[i], ';', fields);
    benchmark::DoNotOptimize(fields.data());
    if (++i == lines.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplitLine);

}  // namespace
