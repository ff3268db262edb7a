#include "input/LineBracket.h"

#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/TransactionOps.h"

namespace utimport {

namespace {

// One name for every line: a savepoint is released or rolled back to before
// the next line sets it again.
constexpr const char* kSetSavepoint = "SAVEPOINT UTIMPORT_LINE";
constexpr const char* kReleaseSavepoint = "RELEASE SAVEPOINT UTIMPORT_LINE ONLY";
constexpr const char* kUndoToSavepoint = "ROLLBACK TO SAVEPOINT UTIMPORT_LINE";

}  // namespace

LineBracket::LineBracket(Transaction& tr, bool check) : tr_(tr), check_(check) {}

LineBracket::~LineBracket() {
  // The prepared statements go first, while the connection is there to
  // drop them.
  savepoint_.reset();
  release_.reset();
  undo_.reset();
  if (!check_) return;
  try {
    RollbackTransaction(tr_);
  } catch (...) {
  }
}

void LineBracket::Run(std::unique_ptr<Statement>& statement, const char* text) {
  if (!statement) statement = std::make_unique<Statement>(tr_, text, false);
  statement->Execute(tr_, nullptr);
}

void LineBracket::Begin() {
  if (!check_) {
    BeginTransaction(tr_);
    return;
  }
  // The reads before the first line leave the transaction active; the check
  // goes on in it.
  if (!tr_.Active()) tr_.Start();
  Run(savepoint_, kSetSavepoint);
  savepoint_set_ = true;
}

void LineBracket::Commit() {
  if (!check_) {
    EndTransaction(tr_);
    return;
  }
  savepoint_set_ = false;
  Run(release_, kReleaseSavepoint);
}

void LineBracket::Rollback() {
  if (!check_) {
    RollbackTransaction(tr_);
    return;
  }
  // A line that failed before its savepoint was set has nothing to undo.
  if (!savepoint_set_) return;
  savepoint_set_ = false;
  Run(undo_, kUndoToSavepoint);
  Run(release_, kReleaseSavepoint);
}

}  // namespace utimport
