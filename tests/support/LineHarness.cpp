#include "tests/support/LineHarness.h"

#include <gtest/gtest.h>

#include "db/QueryRead.h"
#include "db/TransactionOps.h"
#include "input/LineBracket.h"
#include "input/RecordLoop.h"
#include "platform/Error.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

LineHarness::LineHarness(std::int32_t import_number, char divider, StatementValues values) : dm(values) {
  dm.connection.SetDatabaseName(db_.path());
  dm.connection.SetParam("user_name", "SYSDBA");
  dm.connection.Open();
  check_tr_ =
      std::make_unique<Transaction>(dm.connection, std::vector<std::string>{"read_committed", "rec_version", "nowait"});
  check_q_ = std::make_unique<Query>(*check_tr_);
  definition.import_number = import_number;
  definition.divider = divider;
}

LineHarness::~LineHarness() {
  check_q_.reset();
  check_tr_.reset();
  dm.connection.Close();
}

void LineHarness::Sql(const std::string& utf8_statement) {
  check_q_->SetSQL(Win1251(utf8_statement));
  check_q_->ExecSQL();
  check_tr_->Commit();
}

void LineHarness::DefineField(const std::string& name, int index, bool required, bool base_table) {
  Sql(Format("insert into tbExportFields(ExportID,FieldNameEng,FieldIndex,Required,BaseTable) values(%d,'%s',%d,%d,%d)",
             definition.import_number, name, index, required ? 1 : 0, base_table ? 1 : 0));
}

void LineHarness::SetOption(const std::string& name, const std::string& value) {
  Sql(Format("delete from DBOptions where OptionName='%s'", name));
  Sql(Format("insert into DBOptions(OptionName,DefaultValue) values('%s','%s')", name, value));
}

void LineHarness::ReadReferences() {
  values = ReadReferenceValues(dm);
  ReadBracketedValues(definition.import_number, dm, values);
  EndTransaction(dm.transaction);
}

// The record loop's own step for a line; a failure is rolled back here, as
// the loop rolls back a line it rejects.
void LineHarness::Apply(const std::string& utf8_line) {
  ++counters.line_number;
  line_values.clear();
  RecordContext ctx{values, definition, answers, *line_fields, dm, regional, now};
  LineBracket line_bracket(dm.transaction, LineBracket::Mode::kLine);
  try {
    ApplyLine(Win1251(utf8_line), false, ctx, line_values, line_bracket);
  } catch (...) {
    line_bracket.Rollback();
    throw;
  }
}

namespace {

template <typename Read>
auto ReadChecked(Query& q, Transaction& tr, const std::string& utf8_query, Read read) {
  auto value = ReadRows(q, Win1251(utf8_query), read);
  tr.Commit();
  return value;
}

}  // namespace

std::int32_t LineHarness::Int(const std::string& utf8_query) {
  return ReadChecked(*check_q_, *check_tr_, utf8_query,
                     [](Query& q) { return q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger(); });
}

std::string LineHarness::Text(const std::string& utf8_query) {
  return ReadChecked(*check_q_, *check_tr_, utf8_query, [](Query& q) { return Utf8(q.Fields(0).AsString()); });
}

bool LineHarness::Exists(const std::string& utf8_query) {
  return ReadChecked(*check_q_, *check_tr_, utf8_query, [](Query& q) { return !q.Eof(); });
}

std::int32_t LineHarness::Count(const std::string& utf8_query) {
  return ReadChecked(*check_q_, *check_tr_, utf8_query,
                     [](Query& q) { return static_cast<std::int32_t>(q.RecordCount()); });
}

std::vector<std::string> LineHarness::Texts(const std::string& utf8_query) {
  return ReadChecked(*check_q_, *check_tr_, utf8_query, [](Query& q) {
    std::vector<std::string> texts;
    for (; !q.Eof(); q.Next()) texts.push_back(Utf8(q.Fields(0).AsString()));
    return texts;
  });
}

std::string LineHarness::Failure(const std::string& utf8_line) {
  try {
    Apply(utf8_line);
  } catch (const Error& e) {
    return Utf8(e.Message());
  }
  ADD_FAILURE() << "the line did not fail: " << utf8_line;
  return {};
}

std::vector<std::string> LineHarness::Rows(const TableRows& rows) { return Texts(RowsQuery(rows)); }

std::string LineHarness::Row(const TableRows& rows) {
  const std::vector<std::string> texts = Rows(rows);
  if (texts.size() == 1) return texts[0];
  ADD_FAILURE() << texts.size() << " rows instead of one: " << RowsQuery(rows);
  return {};
}

std::vector<std::string> LineHarness::Rows(const TableColumns& tables) {
  std::vector<std::string> rows;
  for (const auto& [table, columns] : tables)
    for (const std::string& r : Rows(TableRows{table, columns})) rows.push_back(table + "|" + r);
  return rows;
}

}  // namespace utimport
