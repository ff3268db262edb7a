// Fuzzes the length cut of field values (CutToLength) the way GetFieldValue
// applies it: to the quoted form of a value (single quotes doubled), then
// trimmed. Whatever the value and the limit, the cut must be a prefix of the
// quoted form, no longer than the limit and at most one character shorter,
// and never end on half of a doubled quote, so that it still stands safely
// between single quotes in SQL text.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "db/SqlText.h"
#include "fuzz/FuzzCheck.h"
#include "input/FieldMapping.h"
#include "text/Trim.h"

using namespace utimport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Limits less the reserve of the importers can be below zero.
  const int keep = input.ConsumeIntegralInRange<int>(-8, 300);
  const std::string quoted = QuoteSQLString(input.ConsumeRemainingBytesAsString(), true);

  const std::string cut = CutToLength(quoted, keep);
  const std::size_t limit = keep < 0 ? 0 : static_cast<std::size_t>(keep);
  FUZZ_CHECK(quoted.compare(0, cut.size(), cut) == 0);
  FUZZ_CHECK(cut.size() <= limit);
  // One character less only to leave out the first half of a pair.
  const std::size_t whole = std::min(limit, quoted.size());
  FUZZ_CHECK(cut.size() == whole || (cut.size() + 1 == whole && quoted[cut.size()] == '\''));
  FUZZ_CHECK(QuotesDoubled(cut));
  FUZZ_CHECK(QuotesDoubled(Trim(cut)));
  return 0;
}
