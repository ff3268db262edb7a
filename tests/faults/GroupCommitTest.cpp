// Groups of lines (--commit-every) where things go wrong, through a private
// server with forced writes on, as production servers write: a group whose
// connection is lost or whose commit is refused leaves nothing of itself,
// import.log included, and the run says from which line to go on; a run
// killed at any moment of its groups' commits, or whose server dies there,
// is continued by --resume into exactly what one clean run leaves: every
// line applied once, every rejected line in import.log once.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <algorithm>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/ResumeState.h"
#include "platform/FileNames.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileText.h"
#include "tests/support/Polling.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/RunSummary.h"
#include "tests/support/TestDatabase.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

namespace fs = std::filesystem;

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

// A database through a private server that the test may kill, with forced
// writes on, and the program installed beside it.
class ServerDatabase {
 public:
  ServerDatabase(PrivateServer& server, const FaultImport& import, const std::string& input,
                 const std::string& extra_sql = "")
      : server_(server), copy_(app_.path()) {
    base_.Exec(DefinitionSql(import, input, 0) + extra_sql);
    const CommandResult gfix = RunCommand({"gfix", "-write", "sync", base_.path()});
    if (gfix.exit_code != 0) throw std::runtime_error("gfix: " + gfix.output + gfix.errors);
    base_.ServerPath();  // hands the files to the server's user
    db_file_ = server_.Path(base_.path());
    copy_.WriteIni(IniText(db_file_, SysdbaPassword()));
  }

  InstalledCopy& copy() { return copy_; }
  const std::string& db_file() const { return db_file_; }
  std::string Query(const std::string& sql) const { return server_.QueryText(base_.path(), sql); }
  void Exec(const std::string& sql) const { server_.Exec(base_.path(), sql); }

 private:
  PrivateServer& server_;
  TestDatabase base_;
  TempDir app_{"ut-groupapp"};
  InstalledCopy copy_;
  std::string db_file_;
};

// Import 4 in groups of three: lines 2 and 5 are rejected; line 6 is where
// things go wrong, inside the second group, after its rejected line.
FaultImport GroupedBlockedNumbers() {
  FaultImport import = BlockedNumbersImport(7);
  import.lines[1] = ";1";
  import.lines[4] = ";0";
  return import;
}

enum class Fault { kConnectionLost, kCommitRefused };

struct GroupFault {
  const char* name;
  Fault fault;
};

const GroupFault kGroupFaults[] = {{"ConnectionLostInsideALine", Fault::kConnectionLost},
                                   {"CommitRefused", Fault::kCommitRefused}};

class GroupFaultTest : public ::testing::TestWithParam<GroupFault> {
 protected:
  GroupFaultTest() : import(GroupedBlockedNumbers()) { WriteInput(Input(), import.lines); }

  std::string Input() const { return inputs.path() + "/input.txt"; }

  // The second group's line 6, held in the server, or making the commit of
  // its transaction fail: a database trigger on commit refuses every
  // transaction that stored 5550006.
  std::string FaultSql() const {
    if (GetParam().fault == Fault::kConnectionLost) return GateTriggerSql(import, "5550006");
    return "SET TERM ^ ;\n"
           "CREATE TRIGGER MARK_TR FOR tbBadPhones AFTER INSERT AS\n"
           "BEGIN\n"
           "  IF (NEW.NumberA = '5550006') THEN RDB$SET_CONTEXT('USER_TRANSACTION', 'REFUSE', '1');\n"
           "END^\n"
           "CREATE TRIGGER REFUSE_TR ON TRANSACTION COMMIT AS\n"
           "BEGIN\n"
           "  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'REFUSE') = '1') THEN EXCEPTION FAULT_FAIL;\n"
           "END^\n"
           "SET TERM ; ^\n";
  }

  TempDir inputs{"ut-groupinput"};
  FaultImport import;
  PrivateServer server;
};

TEST_P(GroupFaultTest, TheGroupLeavesNothingAndTheRunSaysWhereToGoOn) {
  ServerDatabase db(server, import, Input(), FaultSql());
  RunOptions options;
  options.env = {"LC_ALL=C.UTF-8"};
  if (GetParam().fault == Fault::kConnectionLost) {
    options.after_start = [&](pid_t) {
      WaitUntil([&] { return db.Query("select gen_id(FAULT_REACHED, 0) from rdb$database;") == "1"; },
                "line 6 reaches the gate");
      server.Kill();
      server.Start();
      db.Query("select gen_id(FAULT_GATE, 1) from rdb$database;");
    };
  }
  const RunResult r = db.copy().Run({"--commit-every", "3", "4"}, options);
  EXPECT_EQ(r.exit_code, 3) << db.copy().last_output();
  const Entries m = Messages(Utf8(r.log));
  ASSERT_FALSE(m.empty());
  // Nothing of the second group is stored, from its first line on.
  EXPECT_TRUE(
      EndsWith(m.back(), "(импорт прерван на строке № 4)\"" + Continuing("utimport --commit-every 3 --from-line 4 4")))
      << m.back();
  EXPECT_EQ(db.Query(import.footprint_query), "5550001|1\n5550003|1");
  // Line 5 was rejected in a group that was not stored: it is not in
  // import.log, where the next run puts it when it rejects it again.
  EXPECT_EQ(db.copy().ImportLog(), ";1\r\n");

  if (GetParam().fault == Fault::kCommitRefused) db.Exec("ALTER TRIGGER REFUSE_TR INACTIVE;");
  const RunResult resumed = db.copy().Run({"--resume", "--commit-every", "3", "4"});
  EXPECT_EQ(resumed.exit_code, 1) << db.copy().last_output();
  EXPECT_EQ(db.Query(import.footprint_query), "5550001|1\n5550003|1\n5550004|1\n5550006|1\n5550007|1");
  EXPECT_EQ(db.copy().ImportLog(), ";1\r\n;0\r\n");
}

INSTANTIATE_TEST_SUITE_P(Faults, GroupFaultTest, ::testing::ValuesIn(kGroupFaults), CaseName());

// ---------------------------------------------------------------- crashes

constexpr int kGroup = 50;

// A few thousand lines, one in 37 rejected.
FaultImport CrashBlockedNumbers() {
  FaultImport import = BlockedNumbersImport(4000);
  for (std::size_t i = 36; i < import.lines.size(); i += 37) import.lines[i] = ";1";  // line 37, 74, ...
  return import;
}

FaultImport CrashSubscribers() {
  FaultImport import = SubscribersImport(1500);
  for (std::size_t i = 36; i < import.lines.size(); i += 37) import.lines[i] = ";Обычный;4951110000;Москва";
  return import;
}

// Where a run ends: a call of its commits (tests/faults/KillPointShim.cpp),
// or the line inside the server at the gate; and what the next run must
// have found and finished, as its entry says (empty: nothing to say).
struct KillPoint {
  const char* shim_point;  // empty: at the gate
  const char* next_run_says;
};

const KillPoint kKillPoints[] = {
    // Before a group is recorded: as if it was never begun.
    {"preparing:1:before:kill", ""},
    // Recorded as preparing, not yet prepared: nothing in limbo.
    {"preparing:2:after:kill", ""},
    // Prepared in the server, still recorded as preparing: its
    // transaction, in limbo, is rolled back, and the group imported again.
    {"prepared:2:before:kill", "не подготовленная до конца, отменена"},
    // Recorded as prepared, not yet committed: committed by the next run.
    {"prepared:1:after:kill", "подготовленная к подтверждению, подтверждена"},
    // The worst moment: committed, and neither its rejected lines nor its
    // record written. The next run appends the rejected lines, once.
    {"rejected:1:before:kill", ") дописаны в \""},
    // Committed and its rejected lines written, the record not: they are
    // found in import.log and not appended again.
    {"rejected:2:after:kill", ""},
    // Two groups committed, the next one not yet recorded: the state still
    // records the second as prepared.
    {"preparing:3:before:kill", ""},
    // Right after the run's first record.
    {"settled:1:after:kill", ""},
    // Inside a line, in the middle of a group.
    {"", ""},
    {"prepared:3:before:kill", "не подготовленная до конца, отменена"},
    {"preparing:4:after:kill", ""},
};

struct CrashCase {
  const char* name;
  FaultImport (*import)();
};

const CrashCase kCrashCases[] = {{"BlockedNumbers", CrashBlockedNumbers}, {"Subscribers", CrashSubscribers}};

// The state of a process as /proc tells it ('T': stopped).
char ProcessState(pid_t pid) {
  const std::string stat = FileText("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

class CrashResumeTest : public ::testing::TestWithParam<CrashCase> {
 protected:
  CrashResumeTest() : import(GetParam().import()) { WriteInput(Input(), import.lines); }

  std::string Input() const { return inputs.path() + "/input.txt"; }
  std::vector<std::string> Args() const {
    return {"--resume", "--commit-every", std::to_string(kGroup), std::to_string(import.number)};
  }

  TempDir inputs{"ut-crashinput"};
  FaultImport import;
  PrivateServer server;
};

// The event log alone, so that a run's log is its own; import.log keeps
// what every run added to it.
void ClearEventLog(ServerDatabase& db) { fs::remove_all(db.copy().dir() + "/Logs"); }

// The line after which the state of the copy says the run stands.
std::int32_t SettledLine(ServerDatabase& db, int import_number) {
  const StateReading state = ReadResumeState(ImportStateFilePath(db.copy().dir() + "/", import_number));
  return state.kind == StateReading::Kind::kRead ? state.state.last_line : 0;
}

TEST_P(CrashResumeTest, KilledAtEveryMomentOfItsCommitsTheRunEndsAsOneCleanRun) {
  // The seed only orders the kill points; each point is one the test names.
  const unsigned seed = std::getenv("UT_CRASH_SEED") ? std::stoul(std::getenv("UT_CRASH_SEED")) : 20270104u;
  std::cout << "UT_CRASH_SEED=" << seed << std::endl;
  std::vector<KillPoint> points(std::begin(kKillPoints), std::end(kKillPoints));
  std::shuffle(points.begin(), points.end(), std::mt19937(seed));

  ServerDatabase reference(server, import, Input());
  const RunResult clean = reference.copy().Run(Args());
  ASSERT_EQ(clean.exit_code, 1) << reference.copy().last_output();

  ServerDatabase db(server, import, Input());
  TempDir records("ut-killrecord");
  const std::string record = records.path() + "/points";
  std::string next_run_says;
  for (const KillPoint& point : points) {
    SCOPED_TRACE(point.shim_point[0] ? point.shim_point : "at the gate");
    const bool at_gate = point.shim_point[0] == '\0';
    RunOptions options;
    if (at_gate) {
      // A line in the middle of the run's second group, one that is not
      // rejected (those of every 37th line never reach the table).
      std::size_t line = static_cast<std::size_t>(SettledLine(db, import.number)) + kGroup + kGroup / 2;
      if (line % 37 == 0) ++line;
      db.Exec(GateTriggerSql(import, import.gate_values.at(line - 1)));
      options.after_start = [&](pid_t pid) {
        WaitUntil([&] { return db.Query("select gen_id(FAULT_REACHED, 0) from rdb$database;") == "1"; },
                  "the gated line reaches the server");
        kill(pid, SIGKILL);
        db.Query("select gen_id(FAULT_GATE, 1) from rdb$database;");
      };
    } else {
      options.env = PreloadedShim(UT_KILL_POINT_SHIM);
      options.env.push_back(std::string("UT_KILL_POINT=") + point.shim_point);
      options.env.push_back("UT_KILL_RECORD=" + record);
    }
    fs::remove(record);
    ClearEventLog(db);
    const RunResult r = db.copy().Run(Args(), options);
    ASSERT_EQ(r.exit_code, 128 + SIGKILL) << db.copy().last_output();
    if (!at_gate) {
      ASSERT_TRUE(fs::exists(record)) << "the run ended before the point";
    }
    if (!next_run_says.empty()) {
      EXPECT_NE(Utf8(r.log).find(next_run_says), std::string::npos) << Utf8(r.log);
    }
    next_run_says = point.next_run_says;
  }

  // Once more the server dies, between a group's record as prepared and its
  // commit: the run tells that the group is stored, from the line after it,
  // and the next run commits what the server kept in limbo.
  {
    const std::int32_t from = SettledLine(db, import.number) + 1;
    RunOptions options;
    options.env = PreloadedShim(UT_KILL_POINT_SHIM);
    options.env.push_back("UT_KILL_POINT=prepared:1:after:stop");
    options.env.push_back("UT_KILL_RECORD=" + record);
    options.after_start = [&](pid_t pid) {
      WaitUntil([&] { return ProcessState(pid) == 'T'; }, "the run stops between its record and its commit");
      server.Kill();
      server.Start();
      kill(pid, SIGCONT);
    };
    ClearEventLog(db);
    const RunResult r = db.copy().Run(Args(), options);
    EXPECT_EQ(r.exit_code, 3) << db.copy().last_output();
    const std::string after = std::to_string(from + kGroup);
    EXPECT_NE(r.errors.find("(импорт прерван на строке № " + after + ")\"" +
                            Continuing("utimport --commit-every " + std::to_string(kGroup) + " --from-line " + after +
                                       " " + std::to_string(import.number))),
              std::string::npos)
        << r.errors;
  }

  ClearEventLog(db);
  const RunResult last = db.copy().Run(Args());
  EXPECT_TRUE(last.exit_code == 0 || last.exit_code == 1) << db.copy().last_output();
  EXPECT_NE(Utf8(last.log).find("подготовленная к подтверждению, подтверждена"), std::string::npos) << Utf8(last.log);
  EXPECT_EQ(db.Query(import.footprint_query), reference.Query(import.footprint_query));
  EXPECT_EQ(db.copy().ImportLog(), reference.copy().ImportLog());
  EXPECT_EQ(db.Query("select count(*) from rdb$transactions where rdb$transaction_state = 1;"), "0");
}

INSTANTIATE_TEST_SUITE_P(Faults, CrashResumeTest, ::testing::ValuesIn(kCrashCases), CaseName());

}  // namespace

}  // namespace utimport
