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
  std::int32_t id = 0;      // 0: no stored full code is a prefix of the line's
  std::string full_code;     // as stored, untrimmed; empty without a match
  std::string name;         // GeographyName as stored; empty without a match
  bool name_is_null = false;  // GeographyName is NULL (and reads as empty)

  // The stored full code trimmed and quoted, as the line's own full code
  // arrives from the field mapping: equal to it when the locality is stored.
  std::string MatchKey() const;
};

// Runs the lookup on q for the line's full code in quoted form (single
// quotes doubled) and reads its last row; q is closed again however the
// reading ends, and its statement text is then the lookup as the event log
// shows it, the line's full code between double quotes.
BestMatch FindBestMatch(Query& q, const std::string& quoted_full_code);

}  // namespace utimport
