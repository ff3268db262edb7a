#include "input/LineDefinition.h"

#include <string_view>

#include "db/Query.h"
#include "db/QueryRead.h"

namespace utimport {

namespace {

// No ORDER BY, as in the base-table statement of BuildBaseTableLists: rows of
// one table read without an order come in the same order (that of their
// record numbers), whichever of the two conditions selects them, so the rows
// of one name, and the rows of the base-table lists, follow the order that
// their own statements would have had.
const char* const kDefinitionRows =
    "Select FieldNameEng,FieldIndex,Required,BaseTable From tbExportFields where (ExportID=%d)";

std::string_view WithoutTrailingBlanks(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// BaseTable=1 as the server compares it: a number equal to 1.
bool IsOne(const DbValue& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer == 1;
  if (const auto* real = std::get_if<double>(&value)) return *real == 1.0;
  return false;
}

}  // namespace

void LineDefinition::Read(Query& q, std::int32_t import_number) {
  rows_.clear();
  ReadRows(q, SqlStatement::Bind(kDefinitionRows, import_number), [this](Query& rows) {
    for (; !rows.Eof(); rows.Next()) {
      const Field name = rows.Fields(0);
      Row row{name.IsNull(),          name.AsString(),        0,
              rows.Fields(1).Value(), rows.Fields(2).Value(), IsOne(rows.Fields(3).Value())};
      row.match_length = WithoutTrailingBlanks(row.name).size();
      rows_.push_back(std::move(row));
    }
    field_index_column_ = rows.Fields(1).Column();
    required_column_ = rows.Fields(2).Column();
    return 0;
  });
}

FieldDefinition LineDefinition::Find(const std::string& upper_name) const {
  static const DbValue kNoRow{};
  const std::string_view wanted = WithoutTrailingBlanks(upper_name);
  const Row* found = nullptr;
  for (const Row& row : rows_) {
    if (!row.name_null && std::string_view(row.name).substr(0, row.match_length) == wanted) {
      found = &row;
      break;
    }
  }
  const std::int32_t index = ValueAsInteger(field_index_column_, found ? found->field_index : kNoRow);
  const std::int32_t required = ValueAsInteger(required_column_, found ? found->required : kNoRow);
  return FieldDefinition{index - 1, required == 1};
}

std::vector<std::string> LineDefinition::BaseTableColumns() const {
  std::vector<std::string> columns;
  for (const Row& row : rows_)
    if (row.base_table) columns.push_back(row.name);
  return columns;
}

}  // namespace utimport
