// BaseTableLists: the base-table fields of the definition with the line's
// values, in the definition's order, and the three lists that the importers'
// statements carry them in: columns (A,B,C), values ('x', null, 'it''s') and
// assignments (A='x',B=null,C='it''s'). An empty value is NULL. Each value
// knows its column, so that the event log can hide a password (PWD).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/SqlStatement.h"

namespace utimport {

struct BaseTableField {
  std::string column;  // FieldNameEng as stored
  std::string value;   // as GetFieldValue returns it; empty: NULL
};

class BaseTableLists {
 public:
  void Add(std::string column, std::string value);

  const std::vector<BaseTableField>& Fields() const { return fields_; }
  // No column to list: the statements that need one cannot be made.
  bool Empty() const;

  // The columns joined by ",".
  SqlStatement Columns() const;
  // The values joined by ", ".
  SqlStatement Values() const;
  // column=value joined by ",".
  SqlStatement Assignments() const;

  // The lists without the first field of `column` (matched whole, trimmed,
  // without regard to letter case): import 3 writes the name by statements
  // of its own.
  BaseTableLists Without(std::string_view column) const;

 private:
  std::vector<BaseTableField> fields_;
};

}  // namespace utimport
