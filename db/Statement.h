// Statement: one prepared statement on a connection, with what the server
// described of it: its result columns, whether it gives rows, and for a
// template the parameters it expects; and what stands at each of its "?" (a
// named parameter, or a value of the statement it was prepared for). The
// server's handle is dropped when the statement goes (left out of the
// cache, failed half-way through preparing), as long as the connection is
// still there to take it.
#pragma once

#include <ibase.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "db/DbValue.h"
#include "db/NamedParams.h"
#include "db/SqlDa.h"

namespace utimport {

class Database;
class Transaction;

class Statement {
 public:
  // Prepares the parsed text in tr on tr's database. A template
  // (is_template) that the server will not prepare (a "?" where it cannot
  // tell the type) is kept as Refused, without a handle, so that it is not
  // tried again; any other failure throws Error with the server's text.
  Statement(Transaction& tr, ParsedStatement parsed, bool is_template);
  // A text whose "?" and ":name" the caller leaves alone.
  Statement(Transaction& tr, std::string text, bool is_template)
      : Statement(tr, ParsedStatement{std::move(text), {}}, is_template) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  const std::string& Text() const { return text_; }
  const std::vector<StatementSlot>& Slots() const { return slots_; }
  bool Refused() const { return refused_; }
  bool HasRows() const { return has_rows_; }
  const std::shared_ptr<const std::vector<DbColumn>>& Columns() const { return columns_; }
  const std::vector<InputShape>& Inputs() const { return inputs_; }

  // Runs the statement in tr with the input variables (none: nullptr).
  void Execute(Transaction& tr, XSQLDA* input);
  // Reads rows until the end or until `most` rows are read, then closes
  // the cursor. Each row's values are appended to `values`, one for each of
  // Columns(); returns the number of rows read.
  std::size_t Fetch(std::size_t most, std::vector<DbValue>& values);
  // Closes the cursor of a statement with rows that was run for none; a
  // failure here changes nothing for the caller.
  void CloseCursorQuietly();

 private:
  // The server's handle, dropped in the destructor.
  class Handle {
   public:
    explicit Handle(Database& db);
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    isc_stmt_handle* get() { return &handle_; }
    void Drop();

   private:
    Database& db_;
    isc_stmt_handle handle_ = 0;
  };

  void DescribeInputs();

  Database& db_;
  std::string text_;  // as the server got it
  std::vector<StatementSlot> slots_;
  Handle handle_;
  bool refused_ = false;
  SqlDa out_{1};
  bool has_rows_ = false;
  std::shared_ptr<const std::vector<DbColumn>> columns_;
  std::vector<InputShape> inputs_;  // templates only
};

}  // namespace utimport
