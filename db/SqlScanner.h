// SqlScanner: statement text read the way the server's lexer reads it in
// SQL dialect 1, as far as the client layer has to know: where a string
// literal, a comment, a ":name" parameter and a "?" begin and end, and which
// characters make a name. It is the one reading of statement text here: a
// statement is built from its template with it (SqlStatement::Bind), its
// parameters are found with it (NamedParams), and its rule for names judges
// whether a value keeps to itself at its place (LiteralParams) and which
// words a column name is made of (NamesColumn).
#pragma once

#include <cstddef>
#include <string_view>

namespace utimport {

// A character of a name (a keyword, a table or column, a ":name" parameter):
// an ASCII letter or digit, '_' or '$'. The server takes no byte of 128 or
// above into a name: a Windows-1251 letter outside quotes is no part of one
// (and a token the server refuses).
bool IsNameChar(char c);

struct SqlToken {
  enum class Kind {
    kText,       // anything else, up to the next token of the kinds below
    kLiteral,    // '...' or "...": a string either way in dialect 1; a doubled quote is inside it
    kComment,    // "--" to the end of the line (its LF included), or "/*" to "*/"
    kParameter,  // ":" and the name that follows it
    kPlace,      // "?"
  };
  Kind kind = Kind::kText;
  std::size_t begin = 0;  // its first character
  std::size_t end = 0;    // just past its last
  // A literal or a block comment whose closing quote or "*/" is in the text;
  // one left open runs to the end of the text.
  bool closed = true;
};

// The tokens of a text in order, every character in exactly one of them.
class SqlScanner {
 public:
  explicit SqlScanner(std::string_view sql) : sql_(sql) {}

  // The next token; false at the end of the text.
  bool Next(SqlToken& token);

 private:
  std::string_view sql_;
  std::size_t pos_ = 0;
};

}  // namespace utimport
