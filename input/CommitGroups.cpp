#include "input/CommitGroups.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "db/ConnectionLost.h"
#include "db/DataModule.h"
#include "db/TransactionOps.h"
#include "importers/RunCounters.h"
#include "input/InputMessages.h"
#include "input/LineReader.h"
#include "input/RejectedLinesFile.h"
#include "log/GlobalLog.h"
#include "platform/Error.h"
#include "platform/File.h"
#include "platform/FileIdentity.h"
#include "platform/PathText.h"
#include "text/Format.h"
#include "text/Trim.h"

namespace utimport {

namespace {

// The taken lines of the file at path with the given numbers (counted as
// the run counts them: non-empty lines only), in the order of the numbers,
// which ascend.
std::string TakenLinesOf(const std::string& path, const std::vector<std::int32_t>& numbers) {
  std::string block;
  LineReader reader(OpenablePath(path));
  std::int32_t number = 0;
  std::size_t next = 0;
  while (next < numbers.size() && !reader.AtEnd()) {
    const std::string taken = Trim(reader.ReadLine().text);
    if (taken.empty()) continue;
    if (++number == numbers[next]) {
      block += RejectedLineRecord(taken);
      ++next;
    }
  }
  if (next < numbers.size()) throw Error(Format(kMsgCannotRead, PathForLog(path), std::string("too short")));
  return block;
}

// The bytes of the file at path from offset on; empty when it is shorter.
std::string TailOf(const std::string& path, std::uint64_t offset) {
  File file = File::OpenForReading(path);
  if (!file.Valid()) return std::string();
  std::string text;
  char buffer[65536];
  std::uint64_t skipped = 0;
  for (;;) {
    const std::int64_t got = file.Read(buffer, sizeof buffer);
    if (got < 0) throw Error(Format(kMsgCannotRead, PathForLog(path), std::string(std::strerror(file.LastError()))));
    if (got == 0) break;
    const std::uint64_t n = static_cast<std::uint64_t>(got);
    if (skipped + n <= offset) {
      skipped += n;
      continue;
    }
    const std::uint64_t from = offset > skipped ? offset - skipped : 0;
    text.append(buffer + from, static_cast<std::size_t>(n - from));
    skipped += n;
  }
  return text;
}

std::string LineNumbers(const std::vector<std::int32_t>& numbers) {
  std::string text;
  for (std::int32_t n : numbers) {
    if (!text.empty()) text += ", ";
    text += std::to_string(n);
  }
  return text;
}

// The rejected lines of a stored group that an interrupted run may not have
// appended to import.log: appended unless they stand there already, at or
// after the size that the file had before their append (other runs may
// have appended lines of their own in between, never into the middle of
// one write).
void FinishRejectedLines(const ResumeState& state, const PendingGroup& group, const std::string& rejected_lines_path) {
  if (group.rejected_lines.empty()) return;
  const FileIdentityReading now = IdentifyFile(OpenablePath(state.file));
  if (!now.identity || *now.identity != state.identity) {
    WriteLog(Format(kMsgInterruptedRejectedLost, LineNumbers(group.rejected_lines)));
    return;
  }
  const std::string block = TakenLinesOf(state.file, group.rejected_lines);
  if (TailOf(rejected_lines_path, group.rejected_from).find(block) != std::string::npos) return;
  AppendRejectedRecords(rejected_lines_path, block);
  WriteLog(Format(kMsgInterruptedRejectedAppended, static_cast<std::int64_t>(group.rejected_lines.size()),
                  PathForLog(rejected_lines_path)));
}

}  // namespace

CommitGroups::CommitGroups(DataModule& dm, std::int32_t group_size, ResumeState place, std::string state_path,
                           std::string rejected_lines_path, RunCounters& counters)
    : dm_(dm),
      group_size_(group_size),
      state_(std::move(place)),
      state_path_(std::move(state_path)),
      rejected_lines_path_(std::move(rejected_lines_path)),
      counters_(counters) {}

CommitGroups::~CommitGroups() {
  // A group left in any other way than Settle is not stored; a prepared
  // one is, and stays for the disconnection's commit or the next run.
  if (lines_ > 0 && !prepared_) RollBackGroup();
}

void CommitGroups::Start() {
  try {
    durability_ = dm_.connection.ForcedWrites() ? Durability::kOnDisk : Durability::kInCache;
  } catch (const std::exception&) {
    durability_ = Durability::kOnDisk;  // a server that does not tell: as if it did
  }
  state_.pending.reset();
  if (std::optional<std::string> failure = Record()) throw Error(*failure);
}

void CommitGroups::LineTaken() {
  if (lines_ == 0) first_line_ = counters_.line_number;
  last_line_ = counters_.line_number;
  ++lines_;
}

void CommitGroups::LineImported() { ++imported_; }

void CommitGroups::LineRejected(const std::string& taken) {
  rejected_numbers_.push_back(last_line_);
  rejected_text_ += RejectedLineRecord(taken);
}

void CommitGroups::RollBackGroup() {
  try {
    RollbackTransaction(dm_.transaction);
  } catch (...) {
    // Lost with the connection, or left to the server: nothing of an
    // unprepared transaction outlives its attachment.
  }
}

void CommitGroups::StopAt(std::int32_t line, const std::string& why, bool connection_lost) {
  counters_.continue_from = line;
  const std::string message = Format(kMsgRunStoppedAtLine, why, line);
  if (connection_lost) throw ConnectionLost(message);
  throw Error(message);
}

std::optional<std::string> CommitGroups::Record() {
  if (std::optional<std::string> failure = WriteResumeState(state_path_, state_, durability_))
    return Format(kMsgStateUnwritable, PathForLog(state_path_), *failure);
  return std::nullopt;
}

void CommitGroups::Settle(After after) {
  if (lines_ > 0) CommitGroup();
  if (after != After::kMoreLines) Finish(after == After::kEndOfFile);
}

void CommitGroups::CommitGroup() {
  Transaction& tr = dm_.transaction;
  const std::int32_t first = first_line_;
  const std::int32_t after = last_line_ + 1;
  PendingGroup group;
  group.first_line = first_line_;
  group.last_line = last_line_;
  group.rejected_lines = rejected_numbers_;

  // 1. Where the rejected lines will go, before anything is decided.
  std::optional<File> rejected_file;
  if (!rejected_text_.empty()) {
    try {
      rejected_file.emplace(OpenRejectedLinesFile(rejected_lines_path_));
    } catch (const Error& e) {
      RollBackGroup();
      StopAt(first, e.Message(), false);
    }
    group.rejected_from = rejected_file->Size();
  }

  if (imported_ > 0) {
    // 2 and 3. Until the group is recorded as prepared, nothing of it is
    // stored: a failure rolls it back (or leaves it to the server and the
    // next run, which roll back what they find).
    try {
      group.transaction = tr.Id();
      state_.pending = group;
      if (std::optional<std::string> failure = Record()) throw Error(*failure);
      tr.Prepare();
      // 4.
      state_.pending->phase = PendingGroup::Phase::kPrepared;
      if (std::optional<std::string> failure = Record()) throw Error(*failure);
    } catch (const ConnectionLost& e) {
      RollBackGroup();
      StopAt(first, e.Message(), true);
    } catch (const std::exception& e) {
      RollBackGroup();
      StopAt(first, e.what(), false);
    }
    prepared_ = true;
    // 5. Stored from here on: a commit that does not come back leaves the
    // transaction in limbo for the next run, or to the disconnection.
    try {
      tr.Commit();
    } catch (const ConnectionLost& e) {
      StopAt(after, e.Message(), true);
    } catch (const std::exception& e) {
      StopAt(after, e.what(), false);
    }
  } else {
    // No line to commit: what the transaction holds was undone line by line.
    RollBackGroup();
    group.phase = PendingGroup::Phase::kPrepared;
    state_.pending = group;
    if (std::optional<std::string> failure = Record()) StopAt(first, *failure, false);
    prepared_ = true;
  }
  counters_.settled_line = last_line_;
  counters_.settled_errors += static_cast<std::int32_t>(rejected_numbers_.size());

  // 6.
  if (rejected_file) {
    try {
      WriteRejectedRecords(*rejected_file, rejected_lines_path_, rejected_text_);
    } catch (const Error& e) {
      StopAt(after, e.Message(), false);
    }
  }
  // The next record, of the next group or of the run's end, replaces the
  // one of this group as prepared.
  lines_ = 0;
  imported_ = 0;
  rejected_numbers_.clear();
  rejected_text_.clear();
  prepared_ = false;
  state_.last_line = last_line_;
  first_line_ = 0;
}

void CommitGroups::Finish(bool at_end) {
  state_.pending.reset();
  state_.at_end = at_end;
  if (std::optional<std::string> failure = Record()) StopAt(state_.last_line + 1, *failure, false);
}

void SettleInterruptedGroup(DataModule& dm, const std::string& state_path, ResumeState& state,
                            const std::string& rejected_lines_path) {
  if (!state.pending) return;
  const PendingGroup group = *state.pending;
  const bool stored = group.phase == PendingGroup::Phase::kPrepared;
  if (group.transaction) {
    const std::vector<std::int64_t> limbo = dm.connection.LimboTransactions();
    if (std::find(limbo.begin(), limbo.end(), *group.transaction) != limbo.end()) {
      dm.connection.ResolveLimbo(*group.transaction, stored);
      WriteLog(Format(stored ? kMsgInterruptedGroupCommitted : kMsgInterruptedGroupRolledBack, group.first_line,
                      group.last_line, *group.transaction));
    }
  }
  if (stored) {
    state.last_line = group.last_line;
    FinishRejectedLines(state, group, rejected_lines_path);
  }
  state.pending.reset();
  if (std::optional<std::string> failure = WriteResumeState(state_path, state))
    throw Error(Format(kMsgStateUnwritable, PathForLog(state_path), *failure));
}

}  // namespace utimport
