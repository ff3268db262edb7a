// TableRows: which rows of a table a test reads, and the query that shows
// them as texts, one per row: the values cast to text and joined by '|',
// NULL shown as '~'. A test compares those texts with the rows it expects
// instead of writing the concatenation out each time.
#pragma once

#include <string>
#include <vector>

namespace utimport {

struct TableRows {
  // A table, or tables joined ("tbOutput o join tbGeography g on ...").
  std::string table;
  // Columns or expressions, in the order the text shows them; each casts to
  // at most 255 characters, the widest column of the schema.
  std::vector<std::string> columns;
  // The condition of the rows; empty: every row.
  std::string where = "";
  // The order of the rows; "1", the default, is that of their texts.
  std::string order_by = "1";
};

// The query (one text column) that gives the rows.
std::string RowsQuery(const TableRows& rows);

}  // namespace utimport
