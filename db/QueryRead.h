// ReadFirstRow and ReadRows: the lookup patterns of the whole system. Each
// runs the statement (or a text without values) on q, hands q (standing on
// its first row, or at the end when there is none, where every field reads
// NULL) to read, and closes q again however the reading ends. ReadFirstRow reads no further than the first row, so the
// server is not asked for the end of the result; ReadRows holds every row
// for a reader that walks them.
#pragma once

#include <string>
#include <utility>

#include "db/Query.h"

namespace utimport {

namespace query_read {

template <typename Read>
auto ReadAndClose(Query& q, Read read) {
  try {
    auto value = read(q);
    q.Close();
    return value;
  } catch (...) {
    q.Close();
    throw;
  }
}

}  // namespace query_read

template <typename Read>
auto ReadFirstRow(Query& q, SqlStatement statement, Read read) {
  q.SetStatement(std::move(statement));
  q.OpenFirst();
  return query_read::ReadAndClose(q, read);
}

template <typename Read>
auto ReadFirstRow(Query& q, const std::string& sql, Read read) {
  return ReadFirstRow(q, SqlStatement(sql), read);
}

template <typename Read>
auto ReadRows(Query& q, SqlStatement statement, Read read) {
  q.SetStatement(std::move(statement));
  q.Open();
  return query_read::ReadAndClose(q, read);
}

template <typename Read>
auto ReadRows(Query& q, const std::string& sql, Read read) {
  return ReadRows(q, SqlStatement(sql), read);
}

}  // namespace utimport
