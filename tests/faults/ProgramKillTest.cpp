// utimport itself dies (SIGKILL) while a line is in hand: everything before
// that line stays committed, nothing of that line remains, and nothing after
// it was touched. Through a server, and in embedded mode, where the engine
// dies with the program.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "tests/faults/FaultSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

constexpr int kLines = 5;
constexpr int kLineInHand = 3;
// The gate spins inside the program's own engine in embedded mode, where the
// test cannot read the gate's counter. The program's CPU time tells instead:
// reading the definition and filing two lines take a small part of this,
// so a program that has used this much is spinning in the gate.
constexpr std::chrono::milliseconds kSpinningCpu{3000};

struct ProgramKill {
  const char* name;
  bool through_server;
};

const ProgramKill kProgramKills[] = {{"ThroughServer", true}, {"Embedded", false}};

class ProgramKillTest : public FaultTest, public ::testing::WithParamInterface<ProgramKill> {
 protected:
  ProgramKillTest() : FaultTest(SubscribersImport(kLines)) {
    base.Exec(DefinitionSql(import, Input(), 0) + GateTriggerSql(import, import.gate_values[kLineInHand - 1]));
    WriteInput(Input(), import.lines);
    db_file = base.path();
    std::string password;
    if (GetParam().through_server) {
      base.ServerPath();
      server = std::make_unique<PrivateServer>();
      db_file = server->Path(base.path());
      password = SysdbaPassword();
    }
    copy.WriteIni(IniText(db_file, password));
  }

  // Waits until the line in hand is held by the gate, then kills the
  // program; a gate in the server is opened afterwards, so that the server
  // finishes the statement and finds its client gone.
  void KillInGate(pid_t pid) {
    if (server) {
      WaitUntil(
          [&] { return server->QueryText(base.path(), "select gen_id(FAULT_REACHED, 0) from rdb$database;") == "1"; },
          "the line in hand reaches the gate");
    } else {
      WaitUntil([&] { return CpuTime(pid) >= kSpinningCpu; }, "the program spins in the gate", std::chrono::minutes(2));
    }
    if (kill(pid, SIGKILL) != 0) throw std::runtime_error("the program ended before the kill");
    if (server) server->QueryText(base.path(), "select gen_id(FAULT_GATE, 1) from rdb$database;");
  }

  // What the database holds once nobody is attached any more: a server
  // started afresh has forgotten the dead client's transaction.
  std::string Footprint() {
    if (!server) return base.QueryText(import.footprint_query);
    server->Kill();
    server->Start();
    return server->QueryText(base.path(), import.footprint_query);
  }

  std::unique_ptr<PrivateServer> server;
  std::string db_file;
};

TEST_P(ProgramKillTest, LinesBeforeTheOneInHandStayAndNothingOfItRemains) {
  RunOptions options;
  options.after_start = [&](pid_t pid) { KillInGate(pid); };
  const RunResult r = copy.Run({"1"}, options);
  EXPECT_EQ(r.exit_code, 128 + SIGKILL) << copy.last_output();
  // The program got no chance to say anything after the start.
  EXPECT_EQ(Messages(Utf8(r.log)), (Entries{ConnectedMessage(db_file), StartedMessage(import.import_name)}));
  EXPECT_EQ(copy.ImportLog(), "");
  // The line in hand had written its account and tbGts row when it was
  // killed in its telephone insert.
  EXPECT_EQ(Footprint(), import.footprint(kLineInHand - 1));
}

INSTANTIATE_TEST_SUITE_P(Faults, ProgramKillTest, ::testing::ValuesIn(kProgramKills), CaseName());

}  // namespace

}  // namespace utimport
