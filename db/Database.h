// Database: one connection to a Firebird database in SQL dialect 1.
// The parameter list holds "name=value" entries (user_name, password,
// lc_ctype, sql_role_name); SetParam replaces, adds or, for an empty value,
// removes an entry. A database name that is a plain path opens the file with
// the embedded engine; "host:path" goes through a server.
#pragma once

#include <ibase.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/ConnectionUsers.h"

namespace utimport {

// The SQL dialect of the connection and of every statement prepared,
// described, run or fetched on it: 1, where text in double quotes is a
// string literal and DATE holds a time of day.
inline constexpr unsigned short kSqlDialect = 1;

// Transactions and queries on a Database register with it (Users()) for as
// long as they live: it must outlive them.
class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& DatabaseName() const { return database_name_; }
  void SetDatabaseName(std::string name) { database_name_ = std::move(name); }

  void SetParam(const std::string& name, const std::string& value);
  const std::vector<std::string>& Params() const { return params_; }

  // Throws Error with the server's text.
  void Open();
  // Drops the prepared statements of every query on this connection, then
  // detaches (Users()). Transactions still active are rolled back by the server.
  void Close();
  bool Connected() const { return handle_ != 0; }
  // Whether a call on this connection has found it gone (ConnectionLost)
  // since it was opened: nothing more can be done on it, closing included.
  bool Lost() const { return lost_; }

  // The transactions of this database that are in limbo: prepared
  // (Transaction::Prepare) and neither committed nor rolled back since,
  // whoever prepared them. Throws Error with the server's text.
  std::vector<std::int64_t> LimboTransactions();
  // Whether the database writes with forced writes on: a commit is on the
  // disk when the server answers. Throws Error with the server's text.
  bool ForcedWrites();
  // Commits (commit true) or rolls back one transaction in limbo, as the
  // program that prepared it would have. Throws Error with the server's
  // text, also when the transaction is not in limbo.
  void ResolveLimbo(std::int64_t id, bool commit);

  // Throw, when the status vector reports a failure.
  void Check(const ISC_STATUS* status);
  // Throws the error of a failed status vector, as CheckStatus does; one
  // that says the connection is gone marks it Lost first.
  [[noreturn]] void Throw(const ISC_STATUS* status);

  isc_db_handle* Handle() { return &handle_; }

  // What holds handles on this connection, let go by Close.
  ConnectionUsers& Users() { return users_; }

 private:
  std::vector<char> BuildDpb() const;

  std::string database_name_;
  std::vector<std::string> params_;
  isc_db_handle handle_ = 0;
  bool lost_ = false;
  ConnectionUsers users_;
};

}  // namespace utimport
