// LocalityLookup: the best match of a full code in the hierarchy of
// localities (tbGeography), which imports 3 and 5 both start from: the
// stored locality whose FullCode is the longest prefix of the line's full
// code, or equal to it.
#pragma once

#include <cstdint>
#include <string>

namespace utimport {

class Query;

struct BestMatch {
  std::int32_t id = 0;        // 0: no stored full code is a prefix of the line's
  std::string full_code;      // as stored, untrimmed; empty without a match
  std::string name;           // GeographyName as stored; empty without a match
  bool name_is_null = false;  // GeographyName is NULL (and reads as empty)

  // Whether this is the locality of the line's full code: its stored full
  // code, trimmed, is the line's.
  bool Matches(const std::string& line_full_code) const;
};

// Runs the lookup on q for the line's full code and reads its last row; q
// is closed again however the reading ends, and its statement text is then
// the lookup as the event log shows it, the line's full code between double
// quotes.
BestMatch FindBestMatch(Query& q, const std::string& full_code);

// The line's full code without its parent's full code (`parent_code`) in
// front. The front is cut by the length of the parent's code in quoted form,
// as the line's full code was counted in quoted form too: a quote counts
// twice in both, and since the parent's code is a prefix of the line's,
// the cut never falls between the two.
std::string CodeBelow(const std::string& full_code, const std::string& parent_code);

}  // namespace utimport
