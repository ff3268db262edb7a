// LineDefinition: the import's rows of tbExportFields as one line reads
// them, with one statement, and the answers that the per-field lookups of
// that line used to get from the server. A line's field lookups and its
// base-table lists all come from this one read; the next line reads again,
// so a definition changed between two lines takes effect at the next line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/DbValue.h"

namespace utimport {

class Query;

// Where a field stands in the line and whether the line must carry it.
struct FieldDefinition {
  int position;  // counted from 0; negative when the field has no usable row
  bool required;
};

class LineDefinition {
 public:
  // Reads the rows of import_number on q (definition_query of the data module), in the
  // order in which the server returns them, and closes q again.
  void Read(Query& q, std::int32_t import_number);

  // The definition of the field upper_name, as the lookup "Select
  // FieldIndex,Required From tbExportFields where (ExportID=%d) and
  // (FieldNameEng='%s')" reads it from its first row: FieldIndex and
  // Required as integers, NULL or no row reading as 0. Throws what reading
  // those columns as integers throws.
  FieldDefinition Find(const std::string& upper_name) const;

  // FieldNameEng as stored of the rows whose BaseTable is 1, in the read's
  // order.
  std::vector<std::string> BaseTableColumns() const;

 private:
  struct Row {
    bool name_null;
    std::string name;          // as stored
    std::size_t match_length;  // of name without trailing blanks, which SQL comparison ignores
    DbValue field_index;
    DbValue required;
    bool base_table;
  };
  std::vector<Row> rows_;
  // The columns FieldIndex and Required of the read, which decide how their
  // values read as integers (a NULL in a text column does not read as 0).
  DbColumn field_index_column_;
  DbColumn required_column_;
};

}  // namespace utimport
