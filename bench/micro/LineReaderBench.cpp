// Reading an input file line by line, as the record loop does: the file is
// in the page cache, so this is the reader's own cost per line.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/micro/SampleLines.h"
#include "input/LineReader.h"

using namespace utimport;

namespace {

// A CR LF file of sample lines under /tmp, removed when the object goes.
class SampleFile {
 public:
  explicit SampleFile(std::size_t lines) {
    std::string pattern = "/tmp/ut-bench-lines-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("mkstemp " + pattern);
    close(fd);
    path_ = pattern;
    std::ofstream out(path_, std::ios::binary);
    for (const std::string& line : SampleLines(lines)) {
      out << line << "\r\n";
      bytes_ += line.size() + 2;
    }
    if (!out.flush()) throw std::runtime_error("cannot write " + path_);
  }
  ~SampleFile() { unlink(path_.c_str()); }
  SampleFile(const SampleFile&) = delete;
  SampleFile& operator=(const SampleFile&) = delete;

  const std::string& path() const { return path_; }
  std::size_t bytes() const { return bytes_; }

 private:
  std::string path_;
  std::size_t bytes_ = 0;
};

// Items are the file's lines: a CR LF line reads as the line and then an
// empty one, which the record loop skips, and both are counted here.
void BM_LineReader(benchmark::State& state) {
  const SampleFile file(static_cast<std::size_t>(state.range(0)));
  std::int64_t reads = 0;
  for (auto _ : state) {
    LineReader reader(file.path());
    while (!reader.AtEnd()) {
      LineReader::Line line = reader.ReadLine();
      benchmark::DoNotOptimize(line.text.data());
      ++reads;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes()));
  state.counters["reads_per_line"] =
      static_cast<double>(reads) / static_cast<double>(state.iterations() * state.range(0));
}
BENCHMARK(BM_LineReader)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
