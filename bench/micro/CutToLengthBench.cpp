// The length rule that every field read applies to its value (the quoted
// form must fit the limit), at the limits
// the importers use: 10 (house, flat: most longer values are cut), 32
// (numbers, codes) and 90 (every field without a limit of its own: nothing
// is cut).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/micro/SampleLines.h"
#include "input/FieldMapping.h"

using namespace utimport;

namespace {

void BM_CutToLength(benchmark::State& state) {
  const std::vector<std::string> values = SampleValues(1000);
  const int keep = static_cast<int>(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    // Copied, as GetFieldValue hands the value on.
    std::string cut(CutToLength(values[i], keep));
    benchmark::DoNotOptimize(cut.data());
    if (++i == values.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CutToLength)->Arg(10)->Arg(32)->Arg(90);

}  // namespace
