// Named statement parameters. ":name" in SQL text becomes "?" for the
// server, and the names are kept in the order of their places. Text in
// single quotes, text in double quotes (a string literal in dialect 1) and
// comments are skipped, so a value such as 'note:abc' stays a value.
#pragma once

#include <string>
#include <vector>

struct ParsedStatement {
  std::string text;                 // the SQL with "?" in place of each ":name"
  std::vector<std::string> params;  // one name per "?", in order of place
};

ParsedStatement ParseNamedParams(const std::string& sql);
