// Statement text read as the server's lexer reads it in dialect 1: where
// literals, comments, parameters and places begin and end.
#include "db/SqlScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/Cp1251.h"

namespace utimport {

namespace {

// The tokens of sql, each as its kind's letter (T text, L literal, C
// comment, P parameter, ? place), a '!' for one left open, and its text in
// brackets.
std::string Tokens(const std::string& sql) {
  std::string out;
  SqlScanner scanner(sql);
  for (SqlToken t; scanner.Next(t);) {
    static const char kKinds[] = {'T', 'L', 'C', 'P', '?'};
    out += kKinds[static_cast<int>(t.kind)];
    if (!t.closed) out += '!';
    out += '[' + sql.substr(t.begin, t.end - t.begin) + ']';
  }
  return out;
}

TEST(SqlScanner, ReadsLiteralsCommentsParametersAndPlaces) {
  const struct {
    const char* sql;
    const char* tokens;
  } cases[] = {
      {"", ""},
      {"select 1", "T[select 1]"},
      {"a='x:y' and b=\"c'd\"", "T[a=]L['x:y']T[ and b=]L[\"c'd\"]"},
      // A doubled quote stays inside; the other quote is a plain character.
      {"'it''s' ''''", "L['it''s']T[ ]L['''']"},
      {"\"say \"\"hi\"\"\"", "L[\"say \"\"hi\"\"\"]"},
      {"x 'open'' end", "T[x ]L!['open'' end]"},
      {"a -- b 'c\nd", "T[a ]C[-- b 'c\n]T[d]"},
      {"a -- to the end", "T[a ]C[-- to the end]"},
      {"a /* b ' */ c", "T[a ]C[/* b ' */]T[ c]"},
      // "/*/" does not close itself; an unclosed comment runs to the end.
      {"a /*/ b", "T[a ]C![/*/ b]"},
      {"a-b/c", "T[a-b/c]"},
      {"where a=:A1 and b=:_x$ and c=:: and d=?", "T[where a=]P[:A1]T[ and b=]P[:_x$]T[ and c=:: and d=]?[?]"},
      {"??", "?[?]?[?]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.sql), c.tokens) << c.sql;
}

TEST(SqlScanner, NameCharactersAreTheServersOnly) {
  for (const char c : std::string("azAZ09_$")) EXPECT_TRUE(IsNameChar(c)) << c;
  for (const char c : std::string(" .,:;'\"-+*/()?%@#")) EXPECT_FALSE(IsNameChar(c)) << c;
  // Windows-1251 letters (and every byte from 128) end a name, as they do
  // for the server, which refuses them outside quotes.
  for (const char c : Win1251("ЯяЁё№")) EXPECT_FALSE(IsNameChar(c)) << static_cast<int>(static_cast<unsigned char>(c));
  EXPECT_EQ(Tokens(Win1251("b=:pЯ")), "T[b=]P[:p]T[" + Win1251("Я") + "]");
}

}  // namespace

}  // namespace utimport
