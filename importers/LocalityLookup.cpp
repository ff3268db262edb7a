#include "importers/LocalityLookup.h"

#include <algorithm>
#include <bit>

#include "db/Query.h"
#include "db/SqlText.h"
#include "text/Format.h"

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

// The line's full code as the line has it: the quoted form's doubled single
// quotes made single again.
std::string Unquoted(const std::string& quoted_full_code) {
  std::string text;
  text.reserve(quoted_full_code.size());
  for (std::size_t i = 0; i < quoted_full_code.size(); ++i) {
    const char c = quoted_full_code[i];
    if (c == '\'' && i + 1 < quoted_full_code.size() && quoted_full_code[i + 1] == '\'') ++i;
    text += c;
  }
  return text;
}

// The full code as a double-quoted literal. Inside double quotes only a
// double quote is special, so the line's single quotes go in as they are
// in the line (doubled, the code would never find its own stored row) and
// its double quotes are doubled.
std::string DoubleQuotedLiteralText(const std::string& full_code) {
  std::string text;
  text.reserve(full_code.size());
  for (const char c : full_code) {
    if (c == '"') text += '"';
    text += c;
  }
  return text;
}

// Every prefix of the full code, longest first, down to the empty one, as
// single-quoted literals joined by commas. The text is Windows-1251, one
// byte a character, so every byte ends a prefix. The values travel as
// parameters of a statement prepared once per number of values; so that
// codes of every length share a few, the list is filled up to a power of
// two, at least kLeastPrefixes, with more empty prefixes, which find
// nothing the first did not.
constexpr std::size_t kLeastPrefixes = 8;

std::string PrefixLiterals(const std::string& full_code) {
  const std::size_t count = std::bit_ceil(std::max(full_code.size() + 1, kLeastPrefixes));
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) list += ',';
    list += '\'';
    if (i < full_code.size())
      list += QuoteSQLString(full_code.substr(0, full_code.size() - i), false);
    list += '\'';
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

std::string BestMatch::MatchKey() const { return QuoteSQLString(full_code, true); }

BestMatch FindBestMatch(Query& q, const std::string& quoted_full_code) {
  const std::string full_code = Unquoted(quoted_full_code);
  // The statement text of q is the one the log shows when the line fails
  // later on, or here: the lookup as described, whichever text ran.
  const std::string logged = Format(kSqlBestMatch, DoubleQuotedLiteralText(full_code));
  try {
    q.SetSQL(Format(kSqlBestMatchByPrefixes, PrefixLiterals(full_code), QuoteSQLString(full_code, false)));
    q.Open();
    BestMatch match = ReadLastRow(q);
    q.SetSQL(logged);
    return match;
  } catch (...) {
    q.SetSQL(logged);
    throw;
  }
}

}  // namespace utimport
