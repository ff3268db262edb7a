#include "db/TransactionOps.h"

#include "db/Transaction.h"

namespace utimport {

void BeginTransaction(Transaction& tr) {
  if (tr.Active()) {
    tr.CommitRetaining();
  } else {
    tr.Start();
  }
}

void EndTransaction(Transaction& tr) {
  if (tr.Active()) tr.Commit();
}

void RollbackTransaction(Transaction& tr) {
  if (tr.Active()) tr.Rollback();
}

namespace {

void RollbackQuietly(Transaction& tr) {
  try {
    RollbackTransaction(tr);
  } catch (...) {
    // The failure that left the work unfinished is the one to report.
  }
}

}  // namespace

TransactionScope::TransactionScope(Transaction& tr) : tr_(tr) {
  try {
    BeginTransaction(tr_);
  } catch (...) {
    RollbackQuietly(tr_);
    throw;
  }
}

TransactionScope::~TransactionScope() {
  if (!committed_) RollbackQuietly(tr_);
}

void TransactionScope::Commit() {
  EndTransaction(tr_);
  committed_ = true;
}

}  // namespace utimport
