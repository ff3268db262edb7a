// ReadFirstRow: the lookup pattern of the whole system. Runs sql on q, hands
// q (standing on its first row, or at the end when there is none, where
// every field reads NULL) to read, and closes q again however the reading
// ends.
#pragma once

#include <string>

#include "db/Query.h"

template <typename Read>
auto ReadFirstRow(Query& q, const std::string& sql, Read read) {
  q.SetSQL(sql);
  q.Open();
  try {
    auto value = read(q);
    q.Close();
    return value;
  } catch (...) {
    q.Close();
    throw;
  }
}
