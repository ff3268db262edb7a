#include "input/LineBracket.h"

#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/TransactionOps.h"

namespace utimport {

namespace {

// One name for every line. A savepoint set again under its name replaces
// the one before, so the lines of a group need no release (a round trip
// each); a check releases each line's, as it always did.
constexpr const char* kSetSavepoint = "SAVEPOINT UTIMPORT_LINE";
constexpr const char* kReleaseSavepoint = "RELEASE SAVEPOINT UTIMPORT_LINE ONLY";
constexpr const char* kUndoToSavepoint = "ROLLBACK TO SAVEPOINT UTIMPORT_LINE";

}  // namespace

LineBracket::LineBracket(Transaction& tr, Mode mode, std::int32_t group_size)
    : tr_(tr), mode_(mode), savepoints_(mode == Mode::kCheck || (mode == Mode::kGroup && group_size > 1)) {}

LineBracket::~LineBracket() {
  // The prepared statements go first, while the connection is there to
  // drop them.
  savepoint_.reset();
  release_.reset();
  undo_.reset();
  if (mode_ != Mode::kCheck) return;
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
  if (mode_ == Mode::kLine) {
    BeginTransaction(tr_);
    return;
  }
  // The reads before the first line leave the transaction active; the
  // first group, or the check, goes on in it.
  if (!tr_.Active()) tr_.Start();
  if (!savepoints_) return;
  Run(savepoint_, kSetSavepoint);
  savepoint_set_ = true;
}

void LineBracket::Commit() {
  switch (mode_) {
    case Mode::kLine:
      EndTransaction(tr_);
      return;
    case Mode::kGroup:
      savepoint_set_ = false;
      return;
    case Mode::kCheck:
      savepoint_set_ = false;
      Run(release_, kReleaseSavepoint);
      return;
  }
}

void LineBracket::Rollback() {
  if (!savepoints_) {
    RollbackTransaction(tr_);
    return;
  }
  // A line that failed before its savepoint was set has nothing to undo.
  if (!savepoint_set_) return;
  savepoint_set_ = false;
  Run(undo_, kUndoToSavepoint);
  if (mode_ == Mode::kCheck) Run(release_, kReleaseSavepoint);
}

}  // namespace utimport
