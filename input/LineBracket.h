// LineBracket: how the record loop brackets the work of each line. A run
// gives every line a transaction of its own on the data module's
// transaction: committed when the line is imported, rolled back when it
// fails. A run that commits in groups (CommitGroups) keeps the lines of a
// group in one transaction, each line under a savepoint of its own when a
// group holds more than one line: a failed line goes back to its savepoint
// and the group goes on; the group's commit is CommitGroups'. A check
// (--check) runs the whole file in one transaction with a savepoint per
// line: a failed line goes back to its savepoint, a good one stays for the
// lines after it to see, and everything is rolled back when the check
// ends, however it ends.
// The savepoint statements never run on a query, so that the statement a
// failure entry shows is the importer's, as in a run.
#pragma once

#include <cstdint>
#include <memory>

namespace utimport {

class Statement;
class Transaction;

class LineBracket {
 public:
  enum class Mode { kLine, kGroup, kCheck };

  // group_size: the lines of a group (kGroup), at least 1.
  LineBracket(Transaction& tr, Mode mode, std::int32_t group_size = 1);
  // A check: rolls everything back; a failure there is swallowed, since
  // nothing of a rolled-back or lost transaction can remain.
  ~LineBracket();
  LineBracket(const LineBracket&) = delete;
  LineBracket& operator=(const LineBracket&) = delete;

  // Before the line's first statement.
  void Begin();
  // The line is imported (committed, unless its group or the check holds it).
  void Commit();
  // The line failed: nothing it wrote remains. Raises when that cannot be
  // done (the line's work could then go out with the next line).
  void Rollback();

 private:
  // Prepares text once and runs it in tr.
  void Run(std::unique_ptr<Statement>& statement, const char* text);

  Transaction& tr_;
  const Mode mode_;
  // A savepoint a line: a check, and a group of more than one line.
  const bool savepoints_;
  bool savepoint_set_ = false;  // the line in hand has its savepoint
  std::unique_ptr<Statement> savepoint_;
  std::unique_ptr<Statement> release_;
  std::unique_ptr<Statement> undo_;
};

}  // namespace utimport
