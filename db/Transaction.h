// Transaction: one Firebird transaction on a Database, started with its
// parameter list ("read_committed", "rec_version", "nowait", "read", ...).
// It ends only by an explicit Commit or Rollback; queries that run on it
// while it is inactive start it first.
#pragma once

#include <ibase.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/ConnectionUsers.h"

namespace utimport {

class Database;

class Transaction : private ConnectionUser {
 public:
  Transaction(Database& db, std::vector<std::string> params);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  Database& DefaultDatabase() { return db_; }
  const std::vector<std::string>& Params() const { return params_; }

  bool Active() const { return handle_ != 0; }
  // Each throws Error with the server's text; the state is checked first,
  // so starting an active or ending an inactive transaction is an error.
  void Start();
  void Commit();
  void CommitRetaining();
  void Rollback();
  // The first phase of a two-phase commit: once it returns, the server
  // keeps the work whatever becomes of this program or its connection,
  // until Commit or Rollback here, or Database::ResolveLimbo later, decides
  // its fate. Until then the transaction is "in limbo": one that is
  // neither committed nor rolled back here is left so when this object or
  // its connection goes, never rolled back by them.
  void Prepare();
  // The server's number of the active transaction, as
  // Database::LimboTransactions names it.
  std::int64_t Id();

  isc_tr_handle* Handle() { return &handle_; }

  // Which transaction this is: a number that changes whenever one starts or
  // ends (a commit that retains the handle included), so that what was read
  // in one transaction can tell that it belongs to an earlier one.
  std::uint64_t Serial() const { return serial_; }

 private:
  void ReleaseHandles() override { RollbackQuietly(); }  // the connection closes
  void RollbackQuietly();
  // The parameter block of params_, built at the first start (which throws
  // for a name it does not know) and kept for the next.
  const std::vector<char>& Tpb();

  Database& db_;
  std::vector<std::string> params_;
  std::vector<char> tpb_;
  isc_tr_handle handle_ = 0;
  std::uint64_t serial_ = 0;
  bool prepared_ = false;  // prepared, and not ended since
};

}  // namespace utimport
