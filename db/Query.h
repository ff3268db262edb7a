// Query: runs SQL text inside a Transaction, on the transaction's Database.
// Open runs a statement with rows, reads them all (the system's lookups
// return a handful of rows) and stands on the first; ExecSQL runs a
// statement without rows.
// Either starts the transaction when it is inactive; the transaction stays
// active afterwards. The literal values of a statement are sent as
// parameters of a shared template wherever that has exactly their effect
// (LiteralParams.h); SQL() stays the text as it was set. Named parameters
// (":name") are matched without regard to case.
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

class Query : private ConnectionUser {
 public:
  explicit Query(Transaction& tr);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Closes the query; a new text forgets the parameter values.
  void SetSQL(const std::string& text);
  const std::string& SQL() const { return sql_; }
  Param& ParamByName(const std::string& name);

  void Open();
  // Open for a reader of the first row only: the cursor is closed after
  // that row, which saves the server the round that finds the end.
  void OpenFirst();
  void ExecSQL();
  void Close();
  bool Active() const { return active_; }

  bool Eof() const { return row_ >= rows_.size(); }
  void Next();
  void Last();
  std::size_t RecordCount() const { return rows_.size(); }

  int FieldCount() const { return columns_ ? static_cast<int>(columns_->size()) : 0; }
  Field Fields(int index) const;
  Field FieldByName(const std::string& name) const;

  Transaction& GetTransaction() { return tr_; }

  // Whether literal values travel as parameters of shared templates (the
  // default). Off, every text goes to the server as it is; for comparisons
  // in tests and benchmarks.
  void UseTemplates(bool use) { use_templates_ = use; }

  // How many statements were prepared so far (templates and texts); for
  // tests and tuning.
  std::size_t PrepareCount() const { return prepare_count_; }

 private:
  // The connection closes: its statements go with it.
  void ReleaseHandles() override { ReleaseStatements(); }
  // The prepared statement for server_text, from the cache or prepared now.
  Statement& Prepare(const std::string& server_text, bool is_template);
  // The prepared template of the current text with its values as slots, or,
  // when the values cannot travel as parameters, the text itself.
  Statement& PrepareFor(ParsedStatement& parsed);
  enum class Rows { kNone, kFirst, kAll };
  void Run(Rows rows);
  void ReleaseStatements();

  Database& db_;
  Transaction& tr_;
  std::string sql_;
  std::map<std::string, Param> params_;  // by upper-cased name
  // The current text's parameters; storage reused from run to run.
  ParsedStatement parsed_;
  SqlInput inputs_;

  bool active_ = false;
  // The columns of the prepared statement that gave the rows, shared with
  // it rather than copied for every result.
  std::shared_ptr<const std::vector<DbColumn>> columns_;
  std::vector<std::vector<DbValue>> rows_;
  std::size_t row_ = 0;

  StatementCache cache_;
  std::size_t prepare_count_ = 0;
  bool use_templates_ = true;
};

}  // namespace utimport
