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

}  // namespace utimport
