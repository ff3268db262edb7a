// Transaction operations that are safe whatever state the transaction is
// in. Each passes on any error of the database layer.
#pragma once

namespace utimport {

class Transaction;

// Active: commit-retaining (the work so far becomes permanent, the
// transaction stays active). Inactive: start it.
void BeginTransaction(Transaction& tr);
// Active: commit, which ends it. Inactive: nothing.
void EndTransaction(Transaction& tr);
// Active: roll back, which ends it. Inactive: nothing.
void RollbackTransaction(Transaction& tr);

}  // namespace utimport
