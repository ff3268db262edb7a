#include "importers/LocalityLookup.h"

#include "db/Query.h"
#include "platform/Format.h"
#include "platform/SqlText.h"

namespace {

// Dialect 1 reads the double-quoted text as a string, so the condition holds
// for every stored FullCode that is a prefix of the line's full code. Rows
// come in ascending FullCode order and a code sorts after its prefixes: the
// last row is the longest match.
constexpr const char* kSqlBestMatch =
    "Select GeographyID,GeographyName,FullCode FROM tbGeography Where (\"%s\" LIKE FullCode||\"%%\") order by FullCode";

// The full code as a double-quoted literal. Inside double quotes only a
// double quote is special, so the line's single quotes go in as they are
// in the line (the quoted form's doubling undone; doubled, the code would
// never find its own stored row) and its double quotes are doubled.
std::string DoubleQuotedLiteralText(const std::string& quotedFullCode) {
  std::string text;
  text.reserve(quotedFullCode.size());
  for (std::size_t i = 0; i < quotedFullCode.size(); ++i) {
    const char c = quotedFullCode[i];
    if (c == '\'' && i + 1 < quotedFullCode.size() && quotedFullCode[i + 1] == '\'') ++i;
    if (c == '"') text += '"';
    text += c;
  }
  return text;
}

}  // namespace

std::string BestMatch::MatchKey() const { return QuoteSQLString(fullCode, true); }

BestMatch FindBestMatch(Query& q, const std::string& quotedFullCode) {
  q.SetSQL(Format(kSqlBestMatch, DoubleQuotedLiteralText(quotedFullCode)));
  q.Open();
  try {
    BestMatch match;
    q.Last();
    if (!q.FieldByName("GeographyID").IsNull()) {
      match.id = q.FieldByName("GeographyID").AsInteger();
      match.fullCode = q.FieldByName("FullCode").AsString();
      match.name = q.FieldByName("GeographyName").AsString();
    }
    q.Close();
    return match;
  } catch (...) {
    q.Close();
    throw;
  }
}
