// Query: runs SQL text on a Database inside a Transaction. Open runs a
// statement with rows, reads them all (the system's lookups return a handful
// of rows) and stands on the first; ExecSQL runs a statement without rows.
// Either starts the transaction when it is inactive; the transaction stays
// active afterwards. Statements are prepared once per text and kept (a
// bounded number of recent texts), so a text that repeats from line to line
// is not prepared again. The literal values of a statement (quoted texts,
// whole numbers) are sent as parameters of a template shared by every
// statement of the same shape, wherever that has exactly the effect of the
// literal; SQL() stays the text as it was set. Named parameters (":name") are matched without
// regard to case.
#pragma once

#include <ibase.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/NamedParams.h"
#include "platform/Clock.h"

namespace utimport {

class Database;
class Transaction;

// One value of a result row or of a parameter. kUnreadable stands for a
// column of a type the system never reads (a BLOB memo in a "Select *"):
// the row is still read, and only reading that column fails; `integer`
// then holds the column's type.
struct DbValue {
  enum class Kind { kNull, kInteger, kFloat, kText, kTimestamp, kUnreadable };
  Kind kind = Kind::kNull;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;
  LocalDateTime timestamp;
};

// The column of a result: its name and whether it holds text, which decides
// how a NULL reads as an integer.
struct DbColumn {
  std::string name;
  bool is_text = false;
  std::string upper_name;  // for lookups by name, which ignore letter case
};

// A column of the current row. With no current row every field reads NULL.
class Field {
 public:
  Field(const DbColumn& column, const DbValue* value) : column_(column), value_(value) {}
  const std::string& Name() const { return column_.name; }
  bool IsNull() const { return !value_ || value_->kind == DbValue::Kind::kNull; }
  // NULL reads as 0 from a numeric column; from a text column the text must
  // be a whole number, and anything else (NULL and empty text included)
  // throws Error.
  std::int32_t AsInteger() const;
  double AsFloat() const;
  // NULL reads as an empty text.
  std::string AsString() const;
  // Each As... of a kUnreadable value throws Error naming the column.

 private:
  const DbColumn& column_;
  const DbValue* value_;
};

class Param {
 public:
  void SetInteger(std::int32_t v);
  void SetFloat(double v);
  void SetTimestamp(const LocalDateTime& v);
  void SetNull();
  const DbValue& Value() const { return value_; }

 private:
  DbValue value_;
};

class Query {
 public:
  Query(Database& db, Transaction& tr);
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
  friend class Database;
  struct Prepared;
  struct InputBuffers;
  // The prepared statement for server_text, from the cache or prepared now.
  // A template the server refuses is remembered as refused, not raised.
  Prepared& Prepare(const std::string& server_text, bool is_template);
  void DescribeInputs(Prepared& p);
  // The prepared template of the current text with its values as slots, or,
  // when the values cannot travel as parameters, the text itself.
  Prepared& PrepareFor(ParsedStatement& parsed);
  enum class Rows { kNone, kFirst, kAll };
  void Run(Rows rows);
  void ReleaseStatements();
  // Reads rows until the end or until `most` rows are held, then closes
  // the cursor.
  void Fetch(Prepared& p, std::size_t most);

  Database& db_;
  Transaction& tr_;
  std::string sql_;
  std::map<std::string, Param> params_;  // by upper-cased name
  // The current text's parameters; storage reused from run to run.
  ParsedStatement parsed_;
  std::unique_ptr<InputBuffers> inputs_;

  bool active_ = false;
  // The columns of the prepared statement that gave the rows, shared with
  // it rather than copied for every result.
  std::shared_ptr<const std::vector<DbColumn>> columns_;
  std::vector<std::vector<DbValue>> rows_;
  std::size_t row_ = 0;

  // Prepared statements by text, most recently used first.
  std::list<std::unique_ptr<Prepared>> cache_;
  std::unordered_map<std::string, std::list<std::unique_ptr<Prepared>>::iterator> cache_index_;
  std::size_t prepare_count_ = 0;
  bool use_templates_ = true;
};

}  // namespace utimport
