#include "db/NamedParams.h"

#include <cctype>

namespace {

bool IsNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$';
}

// Copies a quoted literal that starts at sql[i] (its opening quote) into out,
// a doubled quote being part of it; returns the index after it.
size_t CopyQuoted(const std::string& sql, size_t i, std::string& out) {
  const char quote = sql[i];
  out += sql[i++];
  while (i < sql.size()) {
    out += sql[i];
    if (sql[i] == quote) {
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        out += sql[++i];
      } else {
        return i + 1;
      }
    }
    ++i;
  }
  return i;
}

size_t CopyUntil(const std::string& sql, size_t i, const std::string& end, std::string& out) {
  size_t stop = sql.find(end, i);
  stop = stop == std::string::npos ? sql.size() : stop + end.size();
  out.append(sql, i, stop - i);
  return stop;
}

}  // namespace

ParsedStatement ParseNamedParams(const std::string& sql) {
  ParsedStatement parsed;
  std::string& out = parsed.text;
  out.reserve(sql.size());
  size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      i = CopyQuoted(sql, i, out);
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      i = CopyUntil(sql, i, "\n", out);
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      i = CopyUntil(sql, i, "*/", out);
    } else if (c == ':' && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
      size_t start = ++i;
      while (i < sql.size() && IsNameChar(sql[i])) ++i;
      parsed.params.push_back(sql.substr(start, i - start));
      out += '?';
    } else {
      out += c;
      ++i;
    }
  }
  return parsed;
}
