// Query: runs a statement inside a Transaction, on the transaction's
// Database. Open runs a statement with rows, reads them all (the system's
// lookups return a handful of rows) and stands on the first; ExecSQL runs a
// statement without rows.
// Either starts the transaction when it is inactive; the transaction stays
// active afterwards. The values of a statement (SqlStatement.h) are sent as
// parameters of its template wherever that has exactly the effect of its
// text (LiteralParams.h), otherwise the text goes; SQL() is the text either
// way. Named parameters (":name") are matched without regard to case.
// db/README.md follows a value from SqlStatement::Bind to the server.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/ConnectionUsers.h"
#include "db/DbValue.h"
#include "db/NamedParams.h"
#include "db/SqlDa.h"
#include "db/SqlStatement.h"
#include "db/StatementCache.h"
#include "platform/Clock.h"

namespace utimport {

class Database;
class Statement;
class Transaction;

// A column of the current row. With no current row every field reads NULL.
class Field {
 public:
  Field(const DbColumn& column, const DbValue* value) : column_(column), value_(value) {}
  const std::string& Name() const { return column_.name; }
  bool IsNull() const { return !value_ || utimport::IsNull(*value_); }
  // As ValueAsInteger, ValueAsFloat and ValueAsString (DbValue.h).
  std::int32_t AsInteger() const { return ValueAsInteger(column_, Value()); }
  double AsFloat() const { return ValueAsFloat(column_, Value()); }
  std::string AsString() const { return ValueAsString(column_, Value()); }
  // The value as read and its column, for a reader that keeps them beyond
  // the query's current row.
  const DbValue& Value() const;
  const DbColumn& Column() const { return column_; }

 private:
  const DbColumn& column_;
  const DbValue* value_;
};

class Param {
 public:
  void SetInteger(std::int32_t v) { value_ = std::int64_t{v}; }
  void SetFloat(double v) { value_ = v; }
  void SetTimestamp(const LocalDateTime& v) { value_ = v; }
  void SetNull() { value_ = std::monostate{}; }
  const DbValue& Value() const { return value_; }

 private:
  DbValue value_;
};

// How a statement's values go to the server: as parameters of the
// statement's template wherever that has exactly the effect of its text
// (the program's way), or every statement as its text, values and all (for
// comparisons in tests and benchmarks).
enum class StatementValues { kAsParameters, kInText };

class Query : private ConnectionUser {
 public:
  explicit Query(Transaction& tr, StatementValues values = StatementValues::kAsParameters);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Closes the query; another statement forgets the parameter values.
  void SetStatement(SqlStatement statement);
  // A statement without values of its own.
  void SetSQL(const std::string& text) { SetStatement(SqlStatement(text)); }
  const SqlStatement& CurrentStatement() const { return statement_; }
  // The statement's text, as the event log shows it.
  std::string SQL() const { return statement_.Text(); }
  Param& ParamByName(const std::string& name);

  void Open();
  // Open for a reader of the first row only: the cursor is closed after
  // that row, which saves the server the round that finds the end.
  void OpenFirst();
  void ExecSQL();
  void Close();
  bool Active() const { return active_; }

  bool Eof() const { return row_ >= row_count_; }
  void Next();
  void Last();
  std::size_t RecordCount() const { return row_count_; }

  int FieldCount() const { return columns_ ? static_cast<int>(columns_->size()) : 0; }
  Field Fields(int index) const;
  Field FieldByName(const std::string& name) const;

  Transaction& GetTransaction() { return tr_; }

  // How many statements were prepared so far (templates and texts); for
  // tests and tuning.
  std::size_t PrepareCount() const { return prepare_count_; }

 private:
  // The connection closes: its statements go with it.
  void ReleaseHandles() override { ReleaseStatements(); }
  // The slots of the current statement's template: those kept with its
  // prepared statement, or, until it is first prepared, its reading now.
  const std::vector<StatementSlot>& TemplateSlots();
  // The prepared template of the current statement, with its values as
  // slots, when they can travel as parameters; nullptr otherwise.
  Statement* PreparedTemplate();
  // The prepared text of the current statement.
  Statement& PreparedText();
  Statement& Keep(StatementCache& cache, std::string key, ParsedStatement& parsed, bool is_template);
  // Input variable i of the template's run: value, for the parameter the
  // server expects there (shape).
  void SetValue(std::size_t i, const SqlValue& value, const InputShape& shape);
  enum class Rows { kNone, kFirst, kAll };
  void Run(Rows rows);
  void ReleaseStatements();

  Database& db_;
  Transaction& tr_;
  SqlStatement statement_;
  std::map<std::string, Param> params_;  // by upper-cased name
  // A statement being prepared; storage reused from one to the next.
  ParsedStatement parsed_;
  SqlInput inputs_;

  bool active_ = false;
  // The columns of the prepared statement that gave the rows, shared with
  // it rather than copied for every result.
  std::shared_ptr<const std::vector<DbColumn>> columns_;
  // The rows one after the other, FieldCount() values each; the storage is
  // kept from one result to the next.
  std::vector<DbValue> values_;
  std::size_t row_count_ = 0;
  std::size_t row_ = 0;

  // Templates by their text, and texts, apart: a template's "?" and a
  // text's ":name" would make the same server text of other statements.
  StatementCache templates_;
  StatementCache texts_;
  std::size_t prepare_count_ = 0;
  const bool use_templates_;
};

}  // namespace utimport
