// The record loop: reads the reference values, then the input file line by
// line; every non-empty line is counted, split, and applied by the importer
// of the import number in a transaction of its own. A failed line is
// counted, logged with the last statement, copied to import.log in the
// program's directory and rolled back, and the loop goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input/ResumeState.h"

namespace utimport {

struct Environment;
struct ImportDefinition;
struct RecordContext;
struct ReferenceValues;
struct RunAnswers;
struct RunCounters;
class DataModule;
class LineBracket;
class SqlStatement;

// Serves pending operator commands; called once per counted line.
using ProcessMessagesFn = std::function<void()>;

// How far a run has come, after a counted line is done with.
struct LoopProgress {
  std::int32_t lines_taken;
  std::int32_t lines_rejected;
  std::uint64_t bytes_read;   // of the input file, the line just done included
  std::uint64_t bytes_total;  // the file's size when it was opened
};

// What the command line adds to the loop; the defaults are a plain run.
struct LoopOptions {
  // --check: one transaction with a savepoint per line, rolled back at the
  // end (LineBracket); rejected lines go to import.check.log.
  bool check = false;
  // --from-line: the taken lines before this one are read and skipped
  // without any statement; the entries keep the file's numbers.
  std::int32_t from_line = 1;
  // A run that keeps its place (--commit-every, --from-line, --resume): the
  // lines are committed in groups of commit_every (CommitGroups), and the
  // state file at state_path records after each group where the run
  // stands, starting from place. Empty state_path: a plain run.
  std::int32_t commit_every = 1;
  std::string state_path;
  ResumeState place;
  // --max-rejected: the loop ends after this many rejected lines; 0 for no
  // limit.
  std::int32_t max_rejected = 0;
  // Called after every counted line (imported or rejected); may be empty.
  std::function<void(const LoopProgress&)> progress;
};

// How the loop ended: at the end of the file; at a line read after a stop
// was requested (that line neither counted nor imported); or right after
// the rejected line that reached the limit of LoopOptions::max_rejected.
enum class LoopEnd { kEndOfFile, kStopped, kRejectLimit };

// Raises Error when the run cannot go on: the default tariff policy cannot
// be read, the input file cannot be opened or read, or a failed line cannot
// be written to the rejected-lines file or rolled back (after the rollback
// all the same), or a group cannot be committed or its state recorded;
// ConnectionLost when the connection is gone, the line in hand (in groups:
// its group) neither rejected nor applied. Once lines are read, the error
// names the line where the run stopped, from which nothing was imported,
// and counters.continue_from is that line; an end before the end of the
// file (a stop, the reject limit) sets it too. counters.settled_line and
// settled_errors tell what is committed or rejected for good. definition: what the run imports by;
// counters: the lines taken and rejected, from 0; answers: the
// repeated-record answers, cleared at the start, and the stop request,
// which stays as it is; env gives the pause after a line (its sleep), the
// time the importers stamp, and the directory of the rejected-lines file.
LoopEnd ProcessFile(const ImportDefinition& definition, RunCounters& counters, RunAnswers& answers, DataModule& dm,
                    const Environment& env, const ProcessMessagesFn& process_messages, const LoopOptions& options = {});

// The reads before the first line: the emitter and the default tariff
// policy, whose failure passes on.
ReferenceValues ReadReferenceValues(DataModule& dm);

// The reads of the import's read-only bracket, once the input file is open
// (importers/ImporterTable.h): a failure inside is swallowed, and the loop
// starts with what was read so far.
void ReadBracketedValues(std::int32_t import_number, DataModule& dm, ReferenceValues& values);

// The work of one counted line: a line too long for the buffer fails
// whole; otherwise the taken line (converted from UTF-8 where it is UTF-8)
// is split into line_fields (which the context's fields read), its work
// begun in line_bracket, applied by the importer of the import number, and
// committed. Raises what fails on the way; the caller rejects the line,
// its rollback included, or stops the run.
void ApplyLine(const std::string& taken, bool too_long, RecordContext& ctx, std::vector<std::string>& line_fields,
               LineBracket& line_bracket);

// Adds one to counter, writes a progress entry every 1,000, and serves
// pending commands.
void ShowProgress(std::int32_t& counter, const ProcessMessagesFn& process_messages);

// import.log in the program's directory (with its trailing separator),
// where the loop copies rejected lines; import.check.log for a check.
std::string RejectedLinesPath(const std::string& program_dir, bool check = false);

// Appends line and CR LF to the file at path, creating it when missing.
// Raises Error when the file cannot be opened or written.
void AppendLineToFile(const std::string& line, const std::string& path);

// The event-log entry of a failed line: the line number, the error, and the
// statement's text as its lines, with the value of the PWD column masked in
// both.
std::string LineFailureEntry(std::int32_t line_number, const std::string& error, const SqlStatement& statement);

}  // namespace utimport
