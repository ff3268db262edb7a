#include "importers/LocalityLookup.h"

#include <algorithm>
#include <bit>

#include "db/Query.h"
#include "platform/Format.h"
#include "platform/SqlText.h"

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
std::string Unquoted(const std::string& quotedFullCode) {
  std::string text;
  text.reserve(quotedFullCode.size());
  for (std::size_t i = 0; i < quotedFullCode.size(); ++i) {
    const char c = quotedFullCode[i];
    if (c == '\'' && i + 1 < quotedFullCode.size() && quotedFullCode[i + 1] == '\'') ++i;
    text += c;
  }
  return text;
}

// The full code as a double-quoted literal. Inside double quotes only a
// double quote is special, so the line's single quotes go in as they are
// in the line (doubled, the code would never find its own stored row) and
// its double quotes are doubled.
std::string DoubleQuotedLiteralText(const std::string& fullCode) {
  std::string text;
  text.reserve(fullCode.size());
  for (const char c : fullCode) {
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

std::string PrefixLiterals(const std::string& fullCode) {
  const std::size_t count = std::bit_ceil(std::max(fullCode.size() + 1, kLeastPrefixes));
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) list += ',';
    list += '\'';
    if (i < fullCode.size()) list += QuoteSQLString(fullCode.substr(0, fullCode.size() - i), false);
    list += '\'';
  }
  return list;
}

BestMatch ReadLastRow(Query& q) {
  BestMatch match;
  q.Last();
  if (!q.FieldByName("GeographyID").IsNull()) {
    match.id = q.FieldByName("GeographyID").AsInteger();
    match.fullCode = q.FieldByName("FullCode").AsString();
    match.name = q.FieldByName("GeographyName").AsString();
    match.nameIsNull = q.FieldByName("GeographyName").IsNull();
  }
  return match;
}

}  // namespace

std::string BestMatch::MatchKey() const { return QuoteSQLString(fullCode, true); }

BestMatch FindBestMatch(Query& q, const std::string& quotedFullCode) {
  const std::string fullCode = Unquoted(quotedFullCode);
  // The statement text of q is the one the log shows when the line fails
  // later on, or here: the lookup as described, whichever text ran.
  const std::string logged = Format(kSqlBestMatch, DoubleQuotedLiteralText(fullCode));
  try {
    q.SetSQL(Format(kSqlBestMatchByPrefixes, PrefixLiterals(fullCode), QuoteSQLString(fullCode, false)));
    q.Open();
    BestMatch match = ReadLastRow(q);
    q.SetSQL(logged);
    return match;
  } catch (...) {
    q.SetSQL(logged);
    throw;
  }
}
