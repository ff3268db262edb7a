// LockConflict: a database error whose cause is another transaction that
// holds the row or the lock asked for (in a no-wait transaction the request
// fails at once), told apart by the error codes of the status vector. It
// names that transaction when the server does, so that a caller can ask the
// server who holds it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace utimport {

class LockConflict : public Error {
 public:
  LockConflict(const std::string& message, std::int64_t concurrent_transaction)
      : Error(message), concurrent_transaction_(concurrent_transaction) {}

  // The holder's transaction number; 0 when the server did not name it.
  std::int64_t ConcurrentTransaction() const { return concurrent_transaction_; }

 private:
  std::int64_t concurrent_transaction_;
};

}  // namespace utimport
