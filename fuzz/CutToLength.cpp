// Fuzzes the length rule of field values (CutToLength) the way GetFieldValue
// applies it: to a value, trimmed afterwards. Whatever the value and the
// limit, the cut must be a start of the value whose quoted form (single
// quotes doubled, as a statement writes it) fits the limit, and be the cut
// that the quoted form itself would get: cut to the limit, one character
// more where that would leave half of a doubled quote.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "db/SqlText.h"
#include "fuzz/FuzzCheck.h"
#include "input/FieldMapping.h"
#include "text/Trim.h"

using namespace utimport;

namespace {

// The rule on the quoted form, written out.
std::string QuotedFormCut(const std::string& quoted, std::size_t limit) {
  if (quoted.size() <= limit) return quoted;
  std::string cut = quoted.substr(0, limit);
  std::size_t quotes = 0;
  while (quotes < cut.size() && cut[cut.size() - 1 - quotes] == '\'') ++quotes;
  if (quotes % 2 == 1) cut.pop_back();
  return cut;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Limits less the reserve of the importers can be below zero.
  const int keep = input.ConsumeIntegralInRange<int>(-8, 300);
  const std::string value = Trim(input.ConsumeRemainingBytesAsString());

  const std::string cut(CutToLength(value, keep));
  const std::size_t limit = keep < 0 ? 0 : static_cast<std::size_t>(keep);
  FUZZ_CHECK(value.compare(0, cut.size(), cut) == 0);
  const std::string quoted = QuoteSQLString(cut, false);
  FUZZ_CHECK(quoted.size() <= limit);
  FUZZ_CHECK(quoted == QuotedFormCut(QuoteSQLString(value, false), limit));
  FUZZ_CHECK(QuotesDoubled(QuoteSQLString(Trim(cut), false)));
  return 0;
}
