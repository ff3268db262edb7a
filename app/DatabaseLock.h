// DatabaseLock: one run per import number wherever the runs start, held by
// the database server. A run locks its import's row of tbExport (SELECT ...
// WITH LOCK) in a transaction of its own on the run's connection (read
// committed, no wait), and keeps that transaction open until the lock goes.
// A second run of the number, from another directory or another machine,
// meets the lock at once and learns from the server which transaction, and
// where the server tells it, which attachment holds it. The server ends the
// transaction, and so the lock, with the connection: when the run ends, when
// its process dies (its socket closed by the system), when a vanished
// client's connection times out.
#pragma once

#include <cstdint>
#include <string>

#include "db/Query.h"
#include "db/Transaction.h"

namespace utimport {

class Database;

class DatabaseLock {
 public:
  enum class State {
    kTaken,          // this run holds the import's row (or there is none to hold)
    kHeldElsewhere,  // another transaction holds it
    kUnavailable,    // the lock could not be asked for; see Reason()
  };

  // Tries once on the open connection db; never waits. db must outlive the lock.
  DatabaseLock(Database& db, std::int32_t import_number);
  // Ends the lock's transaction, which lets the row go.
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

  State GetState() const { return state_; }
  // kUnavailable: the server's text.
  const std::string& Reason() const { return reason_; }
  // kHeldElsewhere: who holds the lock as the server tells it (Windows-1251,
  // to follow the refusal's lock in its entry): the holder's transaction and,
  // where the account may read the monitoring tables, its attachment: the
  // number (which MON$ATTACHMENTS knows it by), address, host, process,
  // user and since when; empty when the server names no transaction.
  const std::string& Holder() const { return holder_; }

 private:
  // The holder of transaction number `transaction` from MON$TRANSACTIONS and
  // MON$ATTACHMENTS, on the lock's transaction; empty when nothing is known.
  std::string DescribeHolder(std::int64_t transaction);
  void Release();

  Transaction transaction_;
  Query query_;
  State state_ = State::kUnavailable;
  std::string reason_;
  std::string holder_;
};

}  // namespace utimport
