// ResumeState: where the runs of one import stand in their input file, kept
// in State/import-N.state beside the executable (FileNames) and replaced
// whole after every commit (ReplacedFile), so that the next run with
// --resume continues after the last committed line of the same file, starts
// afresh with another file, and finds nothing to do in a file imported to
// its end. While a group of lines is being committed, the state also
// describes that group (PendingGroup), so that a run that ends halfway
// through the commit, killed or cut off from its server, leaves the next
// run enough to finish it exactly (see CommitGroups.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileIdentity.h"
#include "platform/ReplacedFile.h"

namespace utimport {

// The group whose commit was under way when the state was written.
struct PendingGroup {
  enum class Phase {
    // Its transaction may be in limbo (prepared) or not; either way the
    // group is not stored: a transaction found in limbo is rolled back.
    kPreparing,
    // Its transaction was prepared: the group is stored, and a transaction
    // still in limbo is committed.
    kPrepared,
  };
  std::int32_t first_line = 0;
  std::int32_t last_line = 0;
  Phase phase = Phase::kPreparing;
  // The server's number of its transaction; none when no line of the group
  // had anything to commit (all of them were rejected).
  std::optional<std::int64_t> transaction;
  // Its rejected lines, by number, and the size of the rejected-lines file
  // before they were appended to it: they are appended once the group is
  // stored, and found there by the next run when that append was done.
  std::vector<std::int32_t> rejected_lines;
  std::uint64_t rejected_from = 0;

  bool operator==(const PendingGroup&) const = default;
};

struct ResumeState {
  std::int32_t import_number = 0;
  // DBFile of the settings and FileName of the definition, as they were
  // read (Windows-1251 text).
  std::string database;
  std::string file;
  FileIdentity identity;
  // Every line up to this one (by the numbers that the log gives the lines)
  // is committed or rejected; 0 for none.
  std::int32_t last_line = 0;
  // The run went to the end of the file and everything in it is settled.
  bool at_end = false;
  std::optional<PendingGroup> pending;

  bool operator==(const ResumeState&) const = default;
};

// The state as its file holds it: text, one "name value" a line.
std::string FormatResumeState(const ResumeState& state);
// The state from its file's text; nothing, with the reason in why, when the
// text is not a state this program wrote.
std::optional<ResumeState> ParseResumeState(std::string_view text, std::string& why);

// Whether state and current (the run's import, database, input file and
// its identity) speak of the same file of the same import.
bool SameInput(const ResumeState& state, const ResumeState& current);

// The state file of an import: absent, read, or there but not readable
// (the reason says why, as text for the log).
struct StateReading {
  enum class Kind { kAbsent, kRead, kUnreadable };
  Kind kind = Kind::kAbsent;
  ResumeState state;
  std::string reason;
};
StateReading ReadResumeState(const std::string& path);

// Where a run with --resume begins: at line 1 (no state, one not readable,
// or one of another file), after the last settled line of the same file,
// or nowhere, when the same file was imported to its end.
struct ResumePlan {
  enum class Kind { kNoState, kUnreadable, kOtherFile, kContinue, kNothingToDo };
  Kind kind = Kind::kNoState;
  std::int32_t from_line = 1;
};
ResumePlan PlanResume(const StateReading& reading, const ResumeState& current);

// Replaces the state file at path (making its directory when missing); the
// reason, as text for the log, when it cannot. The state is on the disk
// when it returns, unless durability says that the system's cache will do.
std::optional<std::string> WriteResumeState(const std::string& path, const ResumeState& state,
                                            Durability durability = Durability::kOnDisk);

// Removes the state file at path; nothing when there is none. The reason
// when it is there and cannot be removed.
std::optional<std::string> RemoveResumeState(const std::string& path);

}  // namespace utimport
