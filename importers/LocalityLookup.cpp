#include "importers/LocalityLookup.h"

#include <algorithm>
#include <bit>

#include "db/Query.h"
#include "db/SqlText.h"
#include "text/Trim.h"

namespace utimport {

namespace {

// The lookup as the event log shows it: dialect 1 reads the double-quoted
// text as a string, so the condition holds for every stored FullCode that
// is a prefix of the line's full code; rows come in ascending FullCode
// order and a code sorts after its prefixes, so the last row is the longest
// match. It is not what runs (see kSqlBestMatchByPrefixes): a LIKE whose
// pattern is the column can use no index, so it reads every row of
// tbGeography for every line, and it takes a stored "%" or "_" for a
// wildcard.
constexpr const char* kSqlBestMatch =
    "Select GeographyID,GeographyName,FullCode FROM tbGeography Where (\"%s\" LIKE FullCode||\"%%\") order by FullCode";

// What runs instead: the same rows, found through an index on FullCode.
// Placeholders: every prefix of the line's full code, the empty one
// included, as quoted literals joined by commas; the full code. Equality
// ignores trailing blanks ('495' = '495 '), which the pattern of the LIKE
// does not; STARTING WITH keeps only the stored codes that are prefixes of
// the line's as they stand, blanks and all, "%" and "_" as plain characters.
// The key after FullCode makes the engine sort the few rows found (ordered
// by FullCode alone, it would walk the whole index in that order to find
// them) and puts rows of the same FullCode in the order of their keys.
constexpr const char* kSqlBestMatchByPrefixes =
    "Select GeographyID,GeographyName,FullCode FROM tbGeography Where (FullCode in (%s)) and ('%s' starting with "
    "FullCode) order by FullCode,GeographyID";

// Every prefix of the full code, longest first, down to the empty one, as
// single-quoted texts joined by commas. The text is Windows-1251, one byte a
// character, so every byte ends a prefix. The values travel as parameters
// of a statement prepared once per number of values; so that codes of every
// length share a few, the list is filled up to a power of two, at least
// kLeastPrefixes, with more empty prefixes, which find nothing the first
// did not.
constexpr std::size_t kLeastPrefixes = 8;

SqlStatement Prefixes(const std::string& full_code) {
  const std::size_t count = std::bit_ceil(std::max(full_code.size() + 1, kLeastPrefixes));
  SqlStatement list;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) list.AppendText(",");
    list.AppendValue(SqlText(i < full_code.size() ? full_code.substr(0, full_code.size() - i) : std::string()));
  }
  return list;
}

BestMatch ReadLastRow(Query& q) {
  BestMatch match;
  q.Last();
  if (!q.FieldByName("GeographyID").IsNull()) {
    match.id = q.FieldByName("GeographyID").AsInteger();
    match.full_code = q.FieldByName("FullCode").AsString();
    match.name = q.FieldByName("GeographyName").AsString();
    match.name_is_null = q.FieldByName("GeographyName").IsNull();
  }
  return match;
}

}  // namespace

bool BestMatch::Matches(const std::string& line_full_code) const { return Trim(full_code) == line_full_code; }

BestMatch FindBestMatch(Query& q, const std::string& full_code) {
  // The statement of q is the one the log shows when the line fails later
  // on, or here: the lookup as described, whichever statement ran. Inside
  // double quotes only a double quote is special, so the line's single
  // quotes stand there as they are in the line.
  SqlStatement logged = SqlStatement::Bind(kSqlBestMatch, full_code);
  try {
    q.SetStatement(SqlStatement::Bind(kSqlBestMatchByPrefixes, Prefixes(full_code), full_code));
    q.Open();
    BestMatch match = ReadLastRow(q);
    q.SetStatement(std::move(logged));
    return match;
  } catch (...) {
    q.SetStatement(std::move(logged));
    throw;
  }
}

std::string CodeBelow(const std::string& full_code, const std::string& parent_code) {
  const std::size_t cut = QuoteSQLString(parent_code, false).size();
  std::size_t quoted = 0;
  std::size_t i = 0;
  while (i < full_code.size() && quoted < cut) quoted += full_code[i++] == '\'' ? 2 : 1;
  return full_code.substr(i);
}

}  // namespace utimport
