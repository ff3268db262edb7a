#include "input/RecordLoop.h"

#include <algorithm>
#include <optional>

#include "db/ConnectionLost.h"
#include "db/DataModule.h"
#include "db/TransactionOps.h"
#include "importers/ImportDefinition.h"
#include "importers/ImporterTable.h"
#include "importers/Importers.h"
#include "importers/RecordContext.h"
#include "importers/References.h"
#include "importers/RunAnswers.h"
#include "importers/RunCounters.h"
#include "input/CommitGroups.h"
#include "input/FieldMapping.h"
#include "input/InputMessages.h"
#include "input/LineBracket.h"
#include "input/LineReader.h"
#include "input/LineSplitter.h"
#include "input/RejectedLinesFile.h"
#include "log/GlobalLog.h"
#include "platform/Environment.h"
#include "platform/Error.h"
#include "platform/FileNames.h"
#include "platform/LocaleSettings.h"
#include "platform/PathText.h"
#include "text/Cp1251.h"
#include "text/Format.h"
#include "text/Trim.h"

namespace utimport {

namespace {

constexpr std::int32_t kProgressEvery = 1000;
// Characters a terminated line may carry: the buffer less terminator and NUL.
constexpr int kMaxLineLength = static_cast<int>(LineReader::kLineBufferSize) - 2;
// An account password that import 2 may write as a base-table field.
const char* const kPasswordColumn = "PWD";

// Reads inside the read-only bracket of read_transaction. A failure is
// swallowed: the loop starts all the same, with what was read so far.
template <typename Reads>
void ReadInBracket(DataModule& dm, Reads reads) {
  try {
    TransactionScope bracket(dm.read_transaction);
    reads();
    bracket.Commit();
  } catch (...) {
  }
}

// The line in hand, and with it every line before it, is settled: a plain
// run's line is committed or in import.log once it is done.
void LineSettled(RunCounters& counters) {
  counters.settled_line = counters.line_number;
  counters.settled_errors = counters.error_count;
}

// Handles the failure of one line. When the rejected-lines file cannot take
// the line, or the rollback fails (the line's work could then be committed
// with the next line's), the run cannot go on: raises, after the rollback
// all the same, naming the line, so that the run's last entry says where it
// stopped. In a group the line goes to import.log with its group
// (CommitGroups); a failed rollback there spoils the whole group, which
// goes back with it.
void RejectLine(RunCounters& counters, DataModule& dm, LineBracket& line_bracket, const std::string& taken,
                const std::string& error, const std::string& rejected_lines_path, CommitGroups* groups) {
  ++counters.error_count;
  WriteLog(LineFailureEntry(counters.line_number, error, dm.query.CurrentStatement()));
  std::optional<std::string> fatal;
  if (groups) {
    groups->LineRejected(taken);
  } else {
    try {
      AppendLineToFile(taken, rejected_lines_path);
    } catch (const std::exception& e) {
      fatal = e.what();
    }
  }
  try {
    line_bracket.Rollback();
  } catch (const std::exception& e) {
    if (!fatal) fatal = e.what();
  }
  const std::int32_t stop_line = groups ? groups->FirstLine() : counters.line_number;
  if (fatal) {
    counters.continue_from = stop_line;
    throw Error(Format(kMsgRunStoppedAtLine, *fatal, stop_line));
  }
  if (!groups) LineSettled(counters);
}

// The connection itself is gone: no later line could succeed, and this one
// is not rejected (it is sound; it only could not be applied). The run
// stops here, naming the line (in groups the first line of the group, which
// goes with it), with the server's text. The rollback cannot reach the
// server; the server drops the line's work with the connection.
[[noreturn]] void StopAtLostConnection(RunCounters& counters, DataModule& dm, const ConnectionLost& lost,
                                       const CommitGroups* groups) {
  try {
    RollbackTransaction(dm.transaction);
  } catch (...) {
  }
  counters.continue_from = groups ? groups->FirstLine() : counters.line_number;
  throw ConnectionLost(Format(kMsgRunStoppedAtLine, lost.Message(), counters.continue_from));
}

// The taken line as the program's text: a line in UTF-8 (with at least one
// character beyond ASCII) is converted to Windows-1251, or refused when it
// holds a character that Windows-1251 lacks. Any other line is Windows-1251
// already. import.log keeps the line as read either way.
std::string Win1251Line(const std::string& taken) {
  Utf8Reading reading = ReadUtf8(taken);
  switch (reading.kind) {
    case Utf8Reading::Kind::kConverted:
      return std::move(reading.text);
    case Utf8Reading::Kind::kUnmappable:
      throw Error(Format(kMsgUtf8Unmappable, CodePointName(reading.unmappable)));
    case Utf8Reading::Kind::kNotUtf8:
      break;
  }
  return taken;
}

// Reads from the input file. A read error is no failure of a line, which
// could then be neither taken nor copied to import.log: it ends the run,
// whether the end-of-file test or the reading of a line meets it (which of
// the two does depends only on where the reader's buffer ends), and its
// message says from which line on nothing was imported. The group in hand
// is committed first (a failure there names an earlier line, and wins).
template <typename Read>
auto ReadInput(RunCounters& counters, CommitGroups* groups, Read read) {
  try {
    return read();
  } catch (const std::exception& e) {
    if (groups) groups->Settle(CommitGroups::After::kRunEnds);
    counters.continue_from = std::max(counters.line_number + 1, counters.first_line);
    throw Error(Format(kMsgRunStoppedAtLine, std::string(e.what()), counters.continue_from));
  }
}

// A line before the first that the run applies (--from-line): numbered,
// with the commands served, and nothing else.
void SkipLine(RunCounters& counters, const ProcessMessagesFn& process_messages) {
  ++counters.line_number;
  if (process_messages) process_messages();
}

}  // namespace

std::string LineFailureEntry(std::int32_t line_number, const std::string& error, const SqlStatement& statement) {
  // A password written as a base-table field never reaches the log: not in
  // the statement, nor in the server's error, which may quote it (a key
  // violation, a conversion error, a trigger's exception).
  std::string entry = Format(kMsgLineFailed, line_number) + statement.MaskedIn(error, kPasswordColumn) + "\r\n";
  // The statement as its lines, each followed by CR LF.
  const std::string text = statement.MaskedText(kPasswordColumn);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    entry += text.substr(start, end - start) + "\r\n";
    start = end;
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  return entry;
}

ReferenceValues ReadReferenceValues(DataModule& dm) {
  ReferenceValues values;
  values.emitter_kc_id = GetEmitterKCID(dm.query);
  values.default_tarif_politic_id = GetDefaultTarifPoliticID(dm.query);
  return values;
}

void ReadBracketedValues(std::int32_t import_number, DataModule& dm, ReferenceValues& values) {
  const ImporterEntry* importer = FindImporter(import_number);
  switch (importer ? importer->bracket_reads : BracketReads::kNone) {
    case BracketReads::kTermAndCurrency:
      ReadInBracket(dm, [&] {
        values.current_term_id = GetCurrentTermID(dm.query);
        values.default_currency_id = GetDefaultCurrencyID(dm.query);
      });
      break;
    case BracketReads::kEmitterAgain:
      ReadInBracket(dm, [&] { values.emitter_kc_id = GetEmitterKCID(dm.query); });
      break;
    case BracketReads::kNone:
      break;
  }
}

void ApplyLine(const std::string& taken, bool too_long, RecordContext& ctx, std::vector<std::string>& line_fields,
               LineBracket& line_bracket) {
  if (too_long) throw Error(Format(kMsgLineTooLong, kMaxLineLength));
  SplitLine(Win1251Line(taken), ctx.definition.divider, line_fields);
  line_bracket.Begin();
  ImportRecord(ctx.definition.import_number, ctx);
  line_bracket.Commit();
}

void ShowProgress(std::int32_t& counter, const ProcessMessagesFn& process_messages) {
  ++counter;
  if (counter % kProgressEvery == 0) WriteLog(Format(kMsgProgress, counter));
  if (process_messages) process_messages();
}

// A check's rejected lines go beside import.log, never into it.
std::string RejectedLinesPath(const std::string& program_dir, bool check) {
  return program_dir + (check ? kCheckRejectedLinesFileName : kRejectedLinesFileName);
}

void AppendLineToFile(const std::string& line, const std::string& path) {
  AppendRejectedRecords(path, RejectedLineRecord(line));
}

LoopEnd ProcessFile(const ImportDefinition& definition, RunCounters& counters, RunAnswers& answers, DataModule& dm,
                    const Environment& env, const ProcessMessagesFn& process_messages, const LoopOptions& options) {
  const std::string rejected_lines_path = RejectedLinesPath(env.program_dir, options.check);
  counters = RunCounters{};
  counters.first_line = options.from_line;
  counters.settled_line = options.from_line - 1;
  answers.replace_all = false;
  answers.skip_all = false;
  ReferenceValues values = ReadReferenceValues(dm);
  // The values of the line in hand.
  std::vector<std::string> line_fields;
  LineReader reader(OpenablePath(definition.file_name));
  ReadBracketedValues(definition.import_number, dm, values);

  FieldMapping fields(definition, counters, answers, line_fields, dm);
  RecordContext ctx{values, definition, answers, fields, dm, CurrentRegionalSettings(), env.now};
  // A check's one transaction is rolled back when this goes, however the
  // loop ends; a plain run's lines are committed or rolled back one by one;
  // a run that keeps its place commits its lines in groups, and a group
  // left unsettled goes back when `groups` goes, before the bracket.
  const bool grouped = !options.state_path.empty();
  LineBracket line_bracket(dm.transaction,
                           options.check ? LineBracket::Mode::kCheck
                           : grouped     ? LineBracket::Mode::kGroup
                                         : LineBracket::Mode::kLine,
                           options.commit_every);
  std::optional<CommitGroups> group_commits;
  if (grouped) {
    group_commits.emplace(dm, options.commit_every, options.place, options.state_path, rejected_lines_path, counters);
    group_commits->Start();
  }
  CommitGroups* const groups = group_commits ? &*group_commits : nullptr;
  // The loop ends before the end of the file: what is in hand is settled,
  // and the next run begins after it.
  const auto end_early = [&](LoopEnd end) {
    if (groups) groups->Settle(CommitGroups::After::kRunEnds);
    counters.continue_from = std::max(counters.line_number + 1, counters.first_line);
    return end;
  };
  while (!ReadInput(counters, groups, [&] { return reader.AtEnd(); })) {
    line_fields.clear();
    const LineReader::Line line = ReadInput(counters, groups, [&] { return reader.ReadLine(); });
    const std::string taken = Trim(line.text);
    if (answers.stopped) return end_early(LoopEnd::kStopped);
    if (taken.empty()) continue;
    if (counters.line_number + 1 < options.from_line) {
      SkipLine(counters, process_messages);
      continue;
    }
    try {
      ShowProgress(counters.line_number, process_messages);
      if (groups) groups->LineTaken();
      // A failed line is rolled back only after its entry and its copy in
      // the rejected-lines file (RejectLine), and a failed rollback stops
      // the run.
      ApplyLine(taken, line.too_long, ctx, line_fields, line_bracket);
      if (groups)
        groups->LineImported();
      else
        LineSettled(counters);
      if (definition.sleep_pause > 0) env.sleep(definition.sleep_pause);
    } catch (const ConnectionLost& e) {
      StopAtLostConnection(counters, dm, e, groups);
    } catch (const std::exception& e) {
      RejectLine(counters, dm, line_bracket, taken, e.what(), rejected_lines_path, groups);
    }
    if (groups && groups->Full()) groups->Settle(CommitGroups::After::kMoreLines);
    if (options.progress)
      options.progress({counters.line_number, counters.error_count, reader.Position(), reader.Size()});
    if (options.max_rejected > 0 && counters.error_count >= options.max_rejected)
      return end_early(LoopEnd::kRejectLimit);
  }
  if (groups) groups->Settle(CommitGroups::After::kEndOfFile);
  return LoopEnd::kEndOfFile;
}

}  // namespace utimport
