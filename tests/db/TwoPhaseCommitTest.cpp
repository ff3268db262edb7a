// The two phases of a commit on a real database, and what the server keeps
// of a transaction prepared and never ended: in limbo, listed by
// LimboTransactions, settled by ResolveLimbo on a later connection as the
// program that prepared it asks. And whether a database writes with forced
// writes on, which tells a run how soon its own records must reach the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "db/DataModule.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "platform/Error.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"

namespace utimport {

namespace {

std::unique_ptr<DataModule> Connected(const TestDatabase& base) {
  auto dm = std::make_unique<DataModule>();
  dm->connection.SetDatabaseName(base.path());
  dm->connection.SetParam("user_name", "SYSDBA");
  dm->connection.Open();
  return dm;
}

// Inserts term `id` in the data module's transaction, prepares it, and
// leaves the transaction in limbo: the connection goes without ending it,
// as a program killed between the two phases would leave it. Returns the
// transaction's number.
std::int64_t LeftInLimbo(const TestDatabase& base, int id) {
  auto dm = Connected(base);
  dm->query.SetSQL("insert into tbTerms (TermID, StartDate) values (" + std::to_string(id) + ", '2001-01-01')");
  dm->query.ExecSQL();
  const std::int64_t number = dm->transaction.Id();
  dm->transaction.Prepare();
  // Only the detach: the server keeps a prepared transaction, whatever
  // becomes of its connection.
  dm->connection.Close();
  return number;
}

bool InLimbo(DataModule& dm, std::int64_t number) {
  const std::vector<std::int64_t> limbo = dm.connection.LimboTransactions();
  return std::find(limbo.begin(), limbo.end(), number) != limbo.end();
}

TEST(TwoPhaseCommitTest, APreparedTransactionWaitsInLimboForItsFate) {
  TestDatabase base;
  const std::int64_t kept = LeftInLimbo(base, 901);
  const std::int64_t dropped = LeftInLimbo(base, 902);
  EXPECT_NE(kept, dropped);
  auto dm = Connected(base);
  EXPECT_TRUE(InLimbo(*dm, kept));
  EXPECT_TRUE(InLimbo(*dm, dropped));
  dm->connection.ResolveLimbo(kept, true);
  dm->connection.ResolveLimbo(dropped, false);
  EXPECT_FALSE(InLimbo(*dm, kept));
  EXPECT_FALSE(InLimbo(*dm, dropped));
  // A transaction that is not in limbo cannot be settled again.
  EXPECT_THROW(dm->connection.ResolveLimbo(kept, true), Error);
  dm->connection.Close();
  EXPECT_EQ(base.QueryText("select TermID from tbTerms where TermID > 900;"), "901");
}

TEST(TwoPhaseCommitTest, APreparedTransactionCommitsAsAnyOther) {
  TestDatabase base;
  auto dm = Connected(base);
  dm->query.SetSQL("insert into tbTerms (TermID, StartDate) values (903, '2001-01-01')");
  dm->query.ExecSQL();
  dm->transaction.Prepare();
  dm->transaction.Commit();
  EXPECT_TRUE(dm->connection.LimboTransactions().empty());
  dm->connection.Close();
  EXPECT_EQ(base.QueryText("select TermID from tbTerms where TermID > 900;"), "903");
}

TEST(TwoPhaseCommitTest, TellsWhetherTheDatabaseWritesWithForcedWrites) {
  TestDatabase base;  // made with forced writes off, as the tests' databases are
  EXPECT_FALSE(Connected(base)->connection.ForcedWrites());
  const CommandResult gfix = RunCommand({"gfix", "-write", "sync", base.path()});
  ASSERT_EQ(gfix.exit_code, 0) << gfix.output << gfix.errors;
  EXPECT_TRUE(Connected(base)->connection.ForcedWrites());
}

}  // namespace

}  // namespace utimport
