// Splitting a line into its values (with the quote rule and the doubling of
// single quotes), and the doubling alone: per line and per value.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/micro/SampleLines.h"
#include "db/SqlText.h"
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

// Values as SplitLine hands them to QuoteSQLString: trimmed there, with the
// quote rule already applied (the sample's values undone back to one quote).
void BM_QuoteSQLString(benchmark::State& state) {
  std::vector<std::string> values = SampleValues(kLines);
  for (std::string& v : values) {
    std::string single;
    for (std::size_t k = 0; k < v.size(); ++k) {
      single += v[k];
      if (v[k] == '\'' && k + 1 < v.size() && v[k + 1] == '\'') ++k;
    }
    v = " " + single + " ";
  }
  std::size_t i = 0;
  for (auto _ : state) {
    std::string quoted = QuoteSQLString(values[i], true);
    benchmark::DoNotOptimize(quoted.data());
    if (++i == values.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuoteSQLString);

}  // namespace
