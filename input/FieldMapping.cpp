#include "input/FieldMapping.h"

#include <string_view>

#include "db/DataModule.h"
#include "db/Transaction.h"
#include "input/FieldLengths.h"
#include "input/InputMessages.h"
#include "platform/Error.h"
#include "text/Cp1251.h"
#include "text/Format.h"
#include "text/Trim.h"

namespace utimport {

namespace {

const char* const kBaseTableRows = "Select FieldNameEng From tbExportFields where (ExportID=%d) and (BaseTable=1)";

}  // namespace

std::string_view CutToLength(std::string_view value, int keep) {
  const std::size_t limit = keep < 0 ? 0 : static_cast<std::size_t>(keep);
  // Most values are far inside their limit, quotes and all.
  if (value.size() * 2 <= limit) return value;
  std::size_t quoted = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    quoted += value[i] == '\'' ? 2 : 1;
    if (quoted > limit) return value.substr(0, i);
  }
  return value;
}

std::string FieldMapping::GetFieldValue(const std::string& name, int reserve) {
  const std::string upper_name = UpperCase(name);
  const FieldDefinition d = Definition().Find(upper_name);
  const auto count = static_cast<int>(line_fields_.size());
  if (d.required && d.position >= count) throw Error(Format(kMsgRequiredFieldMissing, counters_.line_number));
  std::string_view result;
  if (d.position < count) {
    if (d.position < 0)
      throw Error(Format(kMsgListIndexOutOfBounds, d.position) +
                  Format(kMsgFieldNotDefined, upper_name, import_.import_number));
    result = line_fields_[d.position];
  }
  if (d.required && result.empty()) throw Error(Format(kMsgRequiredFieldEmpty, counters_.line_number));
  const int limit = FieldLengthLimit(import_.import_number, upper_name);
  return Trim(CutToLength(result, limit - reserve));
}

const LineDefinition& FieldMapping::Definition() {
  const Transaction& tr = dm_.transaction;
  const bool current = read_ && tr.Active() && tr.Serial() == read_serial_ && counters_.line_number == read_line_ &&
                       import_.import_number == read_import_;
  if (!current) {
    read_ = false;
    // Starts the line's transaction when it is inactive, as a lookup did.
    definition_.Read(dm_.definition_query, import_.import_number);
    read_ = true;
    read_serial_ = tr.Serial();
    read_line_ = counters_.line_number;
    read_import_ = import_.import_number;
  }
  return definition_;
}

BaseTableLists FieldMapping::BuildBaseTableLists() {
  // The statement that a failure of this line shows, as when it selected
  // the rows itself.
  dm_.query.SetStatement(SqlStatement::Bind(kBaseTableRows, import_.import_number));
  BaseTableLists lists;
  for (const std::string& column : Definition().BaseTableColumns()) lists.Add(column, GetFieldValue(column, 0));
  return lists;
}

int FieldMapping::LengthLimit(const std::string& key) { return FieldLengths().Limit(key); }

int FieldMapping::AskDuplicateAction(const std::string&, const std::string&, int) {
  return answers_.skip_all ? kAnswerSkipAll : kAnswerReplaceAll;
}

}  // namespace utimport
