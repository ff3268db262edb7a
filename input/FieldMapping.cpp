#include "input/FieldMapping.h"

#include "db/DataModule.h"
#include "db/QueryRead.h"
#include "input/FieldLengths.h"
#include "input/InputMessages.h"
#include "platform/Error.h"
#include "text/Cp1251.h"
#include "text/Format.h"
#include "text/Trim.h"

namespace utimport {

namespace {

struct FieldDefinition {
  int position;  // counted from 0; negative when the field has no usable row
  bool required;
};

FieldDefinition LookUp(Query& q1, std::int32_t import_number, const std::string& upper_name) {
  return ReadFirstRow(
      q1,
      Format("Select FieldIndex,Required From tbExportFields where (ExportID=%d) and (FieldNameEng='%s')",
             import_number, upper_name),
      [](Query& row) {
        return FieldDefinition{row.FieldByName("FieldIndex").AsInteger() - 1,
                               row.FieldByName("Required").AsInteger() == 1};
      });
}

std::string Literal(const std::string& value) { return value.empty() ? "null" : "'" + value + "'"; }

}  // namespace

std::string CutToLength(const std::string& value, int keep) {
  if (keep < 0) keep = 0;
  if (value.size() <= static_cast<size_t>(keep)) return value;
  std::string cut = value.substr(0, keep);
  size_t quotes = 0;
  while (quotes < cut.size() && cut[cut.size() - 1 - quotes] == '\'') ++quotes;
  if (quotes % 2 == 1) cut.pop_back();
  return cut;
}

std::string FieldMapping::GetFieldValue(const std::string& name, int reserve) {
  const std::string upper_name = UpperCase(name);
  const FieldDefinition d = LookUp(dm_.q1, state_.import_number, upper_name);
  const auto count = static_cast<int>(state_.line_fields.size());
  if (d.required && d.position >= count) throw Error(Format(kMsgRequiredFieldMissing, state_.line_number));
  std::string result;
  if (d.position < count) {
    if (d.position < 0)
      throw Error(Format(kMsgListIndexOutOfBounds, d.position) +
                  Format(kMsgFieldNotDefined, upper_name, state_.import_number));
    result = state_.line_fields[d.position];
  }
  if (d.required && result.empty()) throw Error(Format(kMsgRequiredFieldEmpty, state_.line_number));
  const int limit = FieldLengthLimit(state_.import_number, upper_name);
  return Trim(CutToLength(result, limit - reserve));
}

BaseTableLists FieldMapping::BuildBaseTableLists() {
  const std::string sql =
      Format("Select FieldNameEng From tbExportFields where (ExportID=%d) and (BaseTable=1)", state_.import_number);
  return ReadRows(dm_.q, sql, [this](Query& q) {
    BaseTableLists lists;
    for (; !q.Eof(); q.Next()) {
      const std::string column = q.FieldByName("FieldNameEng").AsString();
      const std::string literal = Literal(GetFieldValue(column, 0));
      if (lists.columns.empty()) {
        lists.columns = column;
        lists.values = literal;
        lists.assignments = column + "=" + literal;
      } else {
        lists.columns += "," + column;
        lists.values += ", " + literal;
        lists.assignments += "," + column + "=" + literal;
      }
    }
    return lists;
  });
}

int FieldMapping::LengthLimit(const std::string& key) { return FieldLengths().Limit(key); }

int FieldMapping::AskDuplicateAction(const std::string&, const std::string&, int) {
  return state_.skip_all ? kAnswerSkipAll : kAnswerReplaceAll;
}

}  // namespace utimport
