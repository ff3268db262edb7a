#include "importers/BaseTableLists.h"

#include <algorithm>

#include "text/Cp1251.h"
#include "text/Trim.h"

namespace utimport {

namespace {

SqlValue ValueOf(const BaseTableField& field) {
  SqlValue value = field.value.empty() ? SqlNull() : SqlText(field.value);
  value.column = field.column;
  return value;
}

}  // namespace

void BaseTableLists::Add(std::string column, std::string value) {
  // While the column list is empty, a field starts the lists afresh: a
  // field stored under an empty name leaves no trace in them but that.
  if (Empty()) fields_.clear();
  fields_.push_back({std::move(column), std::move(value)});
}

bool BaseTableLists::Empty() const {
  return std::all_of(fields_.begin(), fields_.end(), [](const BaseTableField& f) { return f.column.empty(); });
}

SqlStatement BaseTableLists::Columns() const {
  std::string columns;
  for (const BaseTableField& f : fields_) {
    if (!columns.empty()) columns += ',';
    columns += f.column;
  }
  return SqlStatement(std::move(columns));
}

SqlStatement BaseTableLists::Values() const {
  SqlStatement values;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (i > 0) values.AppendText(", ");
    values.AppendValue(ValueOf(fields_[i]));
  }
  return values;
}

SqlStatement BaseTableLists::Assignments() const {
  SqlStatement assignments;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (i > 0) assignments.AppendText(",");
    assignments.AppendText(fields_[i].column + "=");
    assignments.AppendValue(ValueOf(fields_[i]));
  }
  return assignments;
}

BaseTableLists BaseTableLists::Without(std::string_view column) const {
  BaseTableLists rest = *this;
  const std::string wanted = UpperCase(column);
  const auto hit = std::find_if(rest.fields_.begin(), rest.fields_.end(),
                                [&](const BaseTableField& f) { return UpperCase(Trim(f.column)) == wanted; });
  if (hit != rest.fields_.end()) rest.fields_.erase(hit);
  return rest;
}

}  // namespace utimport
