#include "app/Run.h"

#include <cstring>
#include <optional>
#include <vector>

#include "app/AppMessages.h"
#include "app/Connection.h"
#include "app/DatabaseLock.h"
#include "app/ProgressLine.h"
#include "app/RunMetrics.h"
#include "app/RunSummary.h"
#include "app/Settings.h"
#include "db/DataModule.h"
#include "input/CommitGroups.h"
#include "input/DefinitionLoader.h"
#include "input/InputMessages.h"
#include "log/GlobalLog.h"
#include "platform/Error.h"
#include "platform/FileIdentity.h"
#include "platform/FileLock.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"
#include "platform/PathText.h"
#include "platform/StandardError.h"
#include "text/Format.h"

namespace utimport {

Run::Run(CommandLine command_line, DataModule& dm, const Environment& env)
    : command_line_(std::move(command_line)), dm_(dm), env_(env), ini_path_(SettingsFilePath(env.program_dir)) {}

Run::~Run() = default;

RunOutcome Run::Execute(const ProcessMessagesFn& process_messages) {
  // A check says so first, so that even its refusal reads as a check's.
  if (command_line_.check) {
    WriteLog(kMsgCheckStarted);
    SetEntryMark(kCheckEntryMark);
  }
  if (!LockImportNumber()) return RunOutcome::kFailed;
  if (!ConnectDatabase(dm_, ini_path_, verbose_)) return RunOutcome::kConnectionFailed;
  try {
    const Session session(dm_, verbose_);
    // Let go when the run ends, before the disconnection.
    const std::unique_ptr<DatabaseLock> database_lock = LockImportNumberInDatabase();
    if (database_lock && database_lock->GetState() == DatabaseLock::State::kHeldElsewhere) return RunOutcome::kFailed;
    return ImportOnConnection(process_messages);
  } catch (const std::exception& e) {
    // An error that ends the run inside its file is told, after the
    // disconnection as every error of the run is, with how to go on.
    if (counters_.continue_from == 0) throw;
    WriteLog(Format(kMsgApplicationError, std::string(e.what())) + Continuation());
    return RunOutcome::kFailed;
  }
}

std::string Run::Continuation() const {
  return Format(kMsgContinueWith, command_line_.ContinuingCommand(env_.program_name, counters_.continue_from));
}

ResumeState Run::CurrentInput() const {
  ResumeState current;
  current.import_number = definition_.import_number;
  current.database = dm_.connection.DatabaseName();
  current.file = definition_.file_name;
  const FileIdentityReading reading = IdentifyFile(OpenablePath(definition_.file_name));
  if (!reading.identity)
    throw Error(Format(kMsgCannotOpen, PathForLog(definition_.file_name), std::string(std::strerror(reading.error))));
  current.identity = *reading.identity;
  return current;
}

bool Run::PreparePlace(LoopOptions& options) {
  const bool check = command_line_.check;
  if (check && !command_line_.resume) return true;
  state_path_ = ImportStateFilePath(env_.program_dir, definition_.import_number);
  StateReading reading = ReadResumeState(state_path_);
  if (reading.kind == StateReading::Kind::kRead) {
    if (!check) {
      SettleInterruptedGroup(dm_, state_path_, reading.state, RejectedLinesPath(env_.program_dir));
    } else if (reading.state.pending && reading.state.pending->phase == PendingGroup::Phase::kPrepared) {
      // A check settles nothing: it begins after a group that is stored.
      reading.state.last_line = reading.state.pending->last_line;
    }
  }
  if (!command_line_.KeepsPlace() && !check) {
    // A plain run where no run kept a state is what it always was.
    if (reading.kind == StateReading::Kind::kRead) {
      plain_state_ = CurrentInput();
      KeepPlainRunState(false);
    }
    return true;
  }
  ResumeState place = CurrentInput();
  if (command_line_.resume) {
    const ResumePlan plan = PlanResume(reading, place);
    const std::string state_file = PathForLog(state_path_);
    switch (plan.kind) {
      case ResumePlan::Kind::kNoState:
        WriteLog(Format(kMsgResumeNoState, state_file));
        break;
      case ResumePlan::Kind::kUnreadable:
        WriteLog(Format(kMsgResumeUnreadable, state_file, reading.reason));
        break;
      case ResumePlan::Kind::kOtherFile:
        WriteLog(Format(kMsgResumeOtherFile, state_file));
        break;
      case ResumePlan::Kind::kContinue:
        options.from_line = plan.from_line;
        break;
      case ResumePlan::Kind::kNothingToDo:
        WriteLog(Format(kMsgResumeNothingToDo, PathForLog(definition_.file_name), state_file));
        return false;
    }
  }
  if (check) return true;  // keeps no place of its own
  place.last_line = options.from_line - 1;
  options.state_path = state_path_;
  options.place = std::move(place);
  return true;
}

void Run::KeepPlainRunState(bool at_end) {
  if (!plain_state_) return;
  plain_state_->last_line = counters_.settled_line;
  plain_state_->at_end = at_end;
  if (std::optional<std::string> failure = WriteResumeState(state_path_, *plain_state_))
    WriteLog(Format(kMsgStateNotKept, PathForLog(state_path_), *failure));
}

std::int32_t Run::ImportNumberToLock() const {
  const std::vector<std::string>& args = command_line_.args;
  return args.empty() ? 0 : ParseProfileInteger(args[0]).value_or(0);
}

bool Run::LockImportNumber() {
  const std::int32_t number = ImportNumberToLock();
  if (number == 0) return true;  // the definition's check reports it
  const std::string path = env_.program_dir + ImportLockFileName(number);
  import_lock_ = std::make_unique<FileLock>(path);
  switch (import_lock_->GetState()) {
    case FileLock::State::kTaken:
      return true;
    case FileLock::State::kHeldElsewhere: {
      const std::int64_t holder = import_lock_->HolderId();
      WriteLog(Format(kMsgImportLocked, number, PathForLog(path),
                      holder != 0 ? Format(kMsgLockHolder, holder) : std::string()));
      return false;
    }
    case FileLock::State::kUnavailable:
      // A directory that the account may not write to: the run goes on as
      // it always could there, unguarded, and the log says so.
      WriteLog(Format(kMsgLockUnavailable, number, PathForLog(path), import_lock_->Reason()));
      return true;
  }
  return true;
}

std::unique_ptr<DatabaseLock> Run::LockImportNumberInDatabase() {
  const std::int32_t number = ImportNumberToLock();
  if (number == 0) return nullptr;
  auto lock = std::make_unique<DatabaseLock>(dm_.connection, number);
  switch (lock->GetState()) {
    case DatabaseLock::State::kTaken:
      break;
    case DatabaseLock::State::kHeldElsewhere:
      WriteLog(Format(kMsgImportLockedInDatabase, number, number, lock->Holder()));
      break;
    case DatabaseLock::State::kUnavailable:
      // An account that may not update tbExport, say: the run goes on, as
      // it could before the lock was asked for, and the log says so.
      WriteLog(Format(kMsgDatabaseLockUnavailable, number, number, lock->Reason()));
      break;
  }
  return lock;
}

RunOutcome Run::ImportOnConnection(const ProcessMessagesFn& process_messages) {
  const std::optional<ImportDefinition> definition = LoadImportDefinition(dm_, command_line_.args);
  if (!definition) return RunOutcome::kFailed;
  definition_ = *definition;
  LoopOptions options;
  options.check = command_line_.check;
  options.max_rejected = command_line_.max_rejected.value_or(0);
  options.commit_every = command_line_.commit_every.value_or(1);
  options.from_line = command_line_.from_line.value_or(1);
  if (!PreparePlace(options)) return RunOutcome::kCompleted;
  if (verbose_ == 1) WriteLog(Format(kMsgImportStarted, definition_.import_name));
  if (options.from_line > 1) WriteLog(Format(kMsgRunBeginsAtLine, options.from_line));
  if (options.commit_every > 1) WriteLog(Format(kMsgGroupSize, options.commit_every));
  // A person at a terminal sees the run move; nobody else gets a byte more.
  std::optional<ProgressLine> progress;
  if (StandardErrorIsTerminal()) {
    progress.emplace();
    options.progress = [&progress](const LoopProgress& p) { progress->Update(p); };
  }
  LoopEnd end = LoopEnd::kEndOfFile;
  try {
    end = ProcessFile(definition_, counters_, answers_, dm_, env_, process_messages, options);
  } catch (...) {
    KeepPlainRunState(false);
    throw;
  }
  KeepPlainRunState(end == LoopEnd::kEndOfFile);
  progress.reset();
  if (end == LoopEnd::kStopped) WriteLog(Format(kMsgStoppedByCommand, counters_.line_number) + Continuation());
  if (end == LoopEnd::kRejectLimit)
    WriteLog(Format(kMsgRejectLimitReached, options.max_rejected, counters_.line_number) + Continuation());
  if (verbose_ == 1)
    WriteLog(Format(kMsgImportFinished, definition_.import_name, counters_.line_number, counters_.error_count));
  if (end == LoopEnd::kStopped) return RunOutcome::kStopped;
  if (end == LoopEnd::kRejectLimit) return RunOutcome::kFailed;
  return counters_.error_count > 0 ? RunOutcome::kLinesRejected : RunOutcome::kCompleted;
}

void Run::WriteMetrics(int exit_code) const {
  if (!command_line_.metrics_file) return;
  RunFigures figures;
  figures.import_number = command_line_.args.empty() ? std::string() : command_line_.args.front();
  figures.check = command_line_.check;
  const auto seconds_since_epoch = [](std::chrono::system_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
  };
  figures.start_time = seconds_since_epoch(started_at_);
  figures.end_time = seconds_since_epoch(std::chrono::system_clock::now());
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  figures.exit_code = exit_code;
  // What is settled for good: a line in hand or a group whose commit did not
  // come back counts as neither.
  figures.lines_taken = counters_.SettledTaken();
  figures.lines_rejected = counters_.settled_errors;
  const std::string path = MetricsFilePath(*command_line_.metrics_file, figures.import_number, figures.check);
  if (const std::optional<std::string> failure = WriteMetricsFile(path, figures)) {
    const std::string message = Format(kMsgMetricsUnwritable, PathForLog(path), *failure);
    WriteLog(message);
    WriteStandardErrorLine(message);
  }
}

void Run::WriteSummary(int exit_code) const {
  const std::optional<std::string> summary =
      RunSummary(exit_code, counters_.SettledTaken(), counters_.settled_errors,
                 RejectedLinesPath(env_.program_dir, command_line_.check), GlobalLogFiles());
  if (summary) WriteStandardErrorLine(*summary + (counters_.continue_from > 0 ? Continuation() : std::string()));
}

}  // namespace utimport
