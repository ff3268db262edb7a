// The database server dies (SIGKILL) in the middle of a run and is started
// again. The program has no way back to its lost connection, and no later
// line could succeed: the run stops at the line that meets the lost
// connection, rejects nothing, and ends as a failed run. Every line before
// it is committed once; nothing of it or of the lines after it remains.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/faults/FaultSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/RunSummary.h"
#include "tests/support/TestDatabase.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

constexpr int kLines = 6;
// The gate holds this line inside its transaction.
constexpr int kGatedLine = 3;
// Long enough to catch the program in it; the test waits for the pause, it
// does not measure it.
constexpr int kPauseMs = 1000;

enum class KillPoint {
  kInsideLine,  // while the gated line's statement runs in the server
  kInPause,     // while the program sleeps between two lines
};

struct ServerKill {
  const char* name;
  FaultImport (*import)(int lines);
  KillPoint point;
};

const ServerKill kServerKills[] = {
    {"BlockedNumbersInsideLine", BlockedNumbersImport, KillPoint::kInsideLine},
    {"BlockedNumbersInPause", BlockedNumbersImport, KillPoint::kInPause},
    {"SubscribersInsideLine", SubscribersImport, KillPoint::kInsideLine},
    {"SubscribersInPause", SubscribersImport, KillPoint::kInPause},
};

class ServerKillTest : public FaultTest, public ::testing::WithParamInterface<ServerKill> {
 protected:
  ServerKillTest() : FaultTest(GetParam().import(kLines)) {
    const bool inside = GetParam().point == KillPoint::kInsideLine;
    base.Exec(DefinitionSql(import, Input(), inside ? 0 : kPauseMs) +
              (inside ? GateTriggerSql(import, import.gate_values[kGatedLine - 1]) : ""));
    WriteInput(Input(), import.lines);
    // As a production database has it: a commit is on the disk when the
    // server answers.
    CommandResult gfix = RunCommand({"gfix", "-write", "sync", base.path()});
    if (gfix.exit_code != 0) throw std::runtime_error("gfix: " + gfix.output + gfix.errors);
    base.ServerPath();  // hands the files to the server's user
    server = std::make_unique<PrivateServer>();
    db_file = server->Path(base.path());
    copy.WriteIni(IniText(db_file, SysdbaPassword()));
  }

  std::string Footprint() const { return server->QueryText(base.path(), import.footprint_query); }

  // The number of lines whose work the database holds, when it holds the
  // work of a whole number of leading lines and nothing else; else -1.
  int CommittedLines() const {
    const std::string now = Footprint();
    for (int k = 0; k <= kLines; ++k)
      if (now == import.footprint(k)) return k;
    return -1;
  }

  std::string Reached() const {
    return server->QueryText(base.path(), "select gen_id(FAULT_REACHED, 0) from rdb$database;");
  }

  void OpenGate() const { server->QueryText(base.path(), "select gen_id(FAULT_GATE, 1) from rdb$database;"); }

  // Kills the server while the gated line runs inside it, and starts it again.
  void KillInsideLine(pid_t) {
    WaitUntil([&] { return Reached() == "1"; }, "the gated line reaches the server");
    committed_before_kill = kGatedLine - 1;
    server->Kill();
    server->Start();
    // Nothing should run the gated line again; if something did, it should
    // show in the database, not hang the test.
    OpenGate();
  }

  // Catches the program between two lines, kills the server and starts it
  // again, and lets the program go on against the new one.
  void KillInPause(pid_t pid) {
    StopInPause(pid, [&] {
      committed_before_kill = CommittedLines();
      return committed_before_kill != 0;
    });
    server->Kill();
    server->Start();
    kill(pid, SIGCONT);
  }

  std::unique_ptr<PrivateServer> server;
  std::string db_file;
  int committed_before_kill = -1;
};

TEST_P(ServerKillTest, TheRunStopsAtTheLineThatMeetsTheLostConnection) {
  RunOptions options;
  options.env = {"LC_ALL=C.UTF-8"};
  options.after_start = [&](pid_t pid) {
    if (GetParam().point == KillPoint::kInsideLine)
      KillInsideLine(pid);
    else
      KillInPause(pid);
  };
  const RunResult r = copy.Run({std::to_string(import.number)}, options);
  const int j = committed_before_kill;
  ASSERT_GE(j, 1) << "the database held part of a line when the server was killed";
  ASSERT_LT(j, kLines) << "the run was over before the server was killed";

  // A failure of the run as a whole, not a run that went to its end.
  EXPECT_EQ(r.exit_code, 3) << copy.last_output();
  const Entries m = Messages(Utf8(r.log));
  ASSERT_EQ(m.size(), 3u) << ::testing::PrintToString(m);
  EXPECT_EQ(m[0], ConnectedMessage(db_file));
  EXPECT_EQ(m[1], StartedMessage(import.import_name));
  // One entry with the server's text, naming the line where the run
  // stopped; no line rejected, no finish message, and no disconnection
  // claimed from a connection that is gone.
  EXPECT_TRUE(StartsWith(m[2], "ERROR:\"")) << m[2];
  const std::string line = std::to_string(j + 1);
  EXPECT_TRUE(EndsWith(m[2], "(импорт прерван на строке № " + line + ")\"" +
                                 Continuing("utimport --from-line " + line + " " + std::to_string(import.number))))
      << m[2];
  EXPECT_GT(m[2].size(), std::string("ERROR:\" (импорт прерван на строке № N)\"").size()) << m[2];
  EXPECT_EQ(r.errors, m[2] + "\n");  // and to standard error, in the run's UTF-8

  // Lines are neither rejected (they are sound) nor applied twice.
  EXPECT_EQ(copy.ImportLog(), "");
  EXPECT_EQ(Footprint(), import.footprint(j));
}

INSTANTIATE_TEST_SUITE_P(Faults, ServerKillTest, ::testing::ValuesIn(kServerKills), CaseName());

}  // namespace

}  // namespace utimport
