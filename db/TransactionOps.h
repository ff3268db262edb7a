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

// One piece of work in tr that either commits or leaves nothing: made, it
// begins the work (BeginTransaction); Commit ends it (EndTransaction); left
// in any other way, an exception included, the work is rolled back, and a
// failure of that rollback is swallowed, as the reason the work was left
// says more. Where a failed rollback must be heard (a rejected line, whose
// work would otherwise go out with the next line), roll back by hand.
class TransactionScope {
 public:
  // A begin that fails rolls back whatever was active and raises.
  explicit TransactionScope(Transaction& tr);
  ~TransactionScope();
  TransactionScope(const TransactionScope&) = delete;
  TransactionScope& operator=(const TransactionScope&) = delete;

  // Raises when the commit fails; the work is then rolled back on leaving.
  void Commit();

 private:
  Transaction& tr_;
  bool committed_ = false;
};

}  // namespace utimport
