// CommitGroups: a run that keeps its place (--commit-every, --from-line,
// --resume) commits its lines in groups of N taken lines (N = 1 included)
// and records, after every group, the last line it settled in the import's
// state file (ResumeState.h). The lines of a group share the data module's
// transaction, each under a savepoint of its own when N > 1 (LineBracket),
// so that a rejected line leaves nothing behind while its group goes on.
//
// A group is settled in this order, and a run that ends at any point of it
// (killed outright, its connection or its machine gone) leaves the next run
// enough to finish it exactly once (SettleInterruptedGroup):
//   1. import.log is opened (a group is never stored while its rejected
//      lines would have nowhere to go), and its size noted;
//   2. the state records the group as "preparing", with its transaction's
//      number and the numbers of its rejected lines;
//   3. the transaction is prepared (the first phase of a two-phase commit:
//      the server keeps it in limbo, whatever becomes of the program);
//   4. the state records the group as "prepared": from here on the group is
//      stored, and a transaction still in limbo is committed by the next
//      run; before it, one in limbo is rolled back;
//   5. the transaction is committed;
//   6. the group's rejected lines are appended to import.log in one write.
// A group without a line to commit skips 2, 3 and 5. The next group's first
// record replaces the record of this one as prepared (the next run finishes
// a prepared group either way, so a record of it as done would spare
// nothing); when the run ends, the state records the last group as done.
// Where the database writes with forced writes on, each record reaches the
// disk before the step after it starts, as the database's own commits do;
// with forced writes off, where a power loss may take commits away, the
// system's cache keeps the records (they outlast the program, killed or
// not).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input/ResumeState.h"

namespace utimport {

class DataModule;
struct RunCounters;

class CommitGroups {
 public:
  // place: the state as the run begins (its file, database and identity,
  // and the line before the first one it imports); state_path: where it is
  // kept; rejected_lines_path: import.log. counters: the run's, whose
  // settled lines and rejected lines this keeps up to date, and whose
  // continue_from it sets when the run cannot go on.
  CommitGroups(DataModule& dm, std::int32_t group_size, ResumeState place, std::string state_path,
               std::string rejected_lines_path, RunCounters& counters);
  // A group left unsettled (the run ends by an error) is rolled back,
  // unless it was prepared: then it is stored, and its commit is left to
  // the disconnection, or to the next run.
  ~CommitGroups();
  CommitGroups(const CommitGroups&) = delete;
  CommitGroups& operator=(const CommitGroups&) = delete;

  // Records the state as the run begins. Raises Error (naming the state
  // file; the run stops before its first line) when it cannot be written.
  void Start();

  // How the run goes on once a group is settled.
  enum class After { kMoreLines, kRunEnds, kEndOfFile };

  // The line taken now (counters' line number) belongs to the group in
  // hand, which it begins when it is the first.
  void LineTaken();
  // The line in hand was imported, or rejected (its taken text, which goes
  // to import.log once the group is stored).
  void LineImported();
  void LineRejected(const std::string& taken);
  // The group has its N lines.
  bool Full() const { return lines_ == group_size_; }
  // The first line of the group in hand (0 when it has none).
  std::int32_t FirstLine() const { return first_line_; }

  // Settles the group in hand as described above; when the run ends after
  // it, records that nothing is under way (at the end of the file: that the
  // file is done). Raises Error, or ConnectionLost, whose message says from which
  // line on nothing was imported (kMsgRunStoppedAtLine), after setting
  // counters.continue_from to that line: the group's first line when
  // nothing of it is stored, the line after it when the group is stored
  // (a transaction left in limbo or a rejected line not yet in import.log
  // is then finished by the next run).
  void Settle(After after);

 private:
  // Writes the state; the entry's text when it cannot be written.
  std::optional<std::string> Record();
  // Commits the group in hand (steps 1 to 6).
  void CommitGroup();
  // Records the state with nothing under way, at_end when the file is done.
  void Finish(bool at_end);
  // Ends the run: nothing is imported from line on.
  [[noreturn]] void StopAt(std::int32_t line, const std::string& why, bool connection_lost);
  void RollBackGroup();

  DataModule& dm_;
  const std::int32_t group_size_;
  ResumeState state_;
  const std::string state_path_;
  const std::string rejected_lines_path_;
  RunCounters& counters_;
  // The group in hand.
  std::int32_t first_line_ = 0;
  std::int32_t last_line_ = 0;
  std::int32_t lines_ = 0;
  std::int32_t imported_ = 0;
  std::vector<std::int32_t> rejected_numbers_;
  std::string rejected_text_;  // the rejected lines as import.log takes them
  bool prepared_ = false;      // the group in hand is stored
  // Whether the records wait for the disk: where the database does.
  Durability durability_ = Durability::kOnDisk;
};

// Where a run with a state file (any run but a check) begins: when the
// state describes a group whose commit was under way, finishes that group
// as its phase says (a transaction in limbo committed or rolled back; its
// rejected lines appended to import.log unless they are there already,
// read again from the input file when it is still the same file) and
// records the state without it. Each thing done is written to the event
// log. Raises Error when the database cannot tell or do what is asked, or
// the state cannot be recorded: the run must not begin over a group whose
// fate is open.
void SettleInterruptedGroup(DataModule& dm, const std::string& state_path, ResumeState& state,
                            const std::string& rejected_lines_path);

}  // namespace utimport
