// The state-safe transaction operations on a real database: what each does
// on an active and on an inactive transaction, judged by what a second
// transaction of the same connection can see.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "db/DataModule.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "db/TransactionOps.h"
#include "tests/support/TestDatabase.h"

namespace utimport {

namespace {

// The data module's connection on a fresh database, and an observer: a
// read-committed transaction of its own that sees only committed rows.
class TransactionOps : public ::testing::Test {
 protected:
  TransactionOps() {
    dm.connection.SetDatabaseName(base.path());
    dm.connection.SetParam("user_name", "SYSDBA");
    dm.connection.Open();
  }

  void Insert(int id) {
    dm.query.SetSQL("insert into tbTerms (TermID, StartDate) values (" + std::to_string(id) + ", '2001-01-01')");
    dm.query.ExecSQL();
  }

  // Rows of tbTerms as the observer sees them now.
  int Seen() {
    seen.SetSQL("select count(*) from tbTerms");
    seen.Open();
    int n = seen.Fields(0).AsInteger();
    seen.Close();
    observer.Commit();
    return n;
  }

  TestDatabase base;
  DataModule dm;
  Transaction observer{dm.connection, {"read_committed", "rec_version", "nowait"}};
  Query seen{observer};
};

TEST_F(TransactionOps, BeginStartsAnInactiveTransaction) {
  ASSERT_FALSE(dm.transaction.Active());
  BeginTransaction(dm.transaction);
  EXPECT_TRUE(dm.transaction.Active());
  // The read-only transaction of the data module starts the same way.
  BeginTransaction(dm.read_transaction);
  EXPECT_TRUE(dm.read_transaction.Active());
}

TEST_F(TransactionOps, BeginOnAnActiveTransactionCommitsAndRetains) {
  BeginTransaction(dm.transaction);
  Insert(1);
  EXPECT_EQ(Seen(), 0);  // not committed yet
  BeginTransaction(dm.transaction);
  EXPECT_TRUE(dm.transaction.Active());
  EXPECT_EQ(Seen(), 1);
  // The retained transaction goes on working, and a rollback now takes back
  // only what came after the commit.
  Insert(2);
  RollbackTransaction(dm.transaction);
  EXPECT_FALSE(dm.transaction.Active());
  EXPECT_EQ(Seen(), 1);
}

TEST_F(TransactionOps, EndCommitsAndRollbackUndoesAnActiveTransaction) {
  struct Case {
    const char* name;
    std::function<void(Transaction&)> op;
    int seen_after;
  };
  const Case cases[] = {
      {"EndTransaction", EndTransaction, 1},
      {"RollbackTransaction", RollbackTransaction, 0},
  };
  int committed = 0;
  for (const Case& c : cases) {
    BeginTransaction(dm.transaction);
    Insert(10 + committed);
    c.op(dm.transaction);
    EXPECT_FALSE(dm.transaction.Active()) << c.name;
    committed += c.seen_after;
    EXPECT_EQ(Seen(), committed) << c.name;
  }
}

TEST_F(TransactionOps, EndAndRollbackOnAnInactiveTransactionDoNothing) {
  for (Transaction* tr : {&dm.transaction, &dm.read_transaction}) {
    ASSERT_FALSE(tr->Active());
    EXPECT_NO_THROW(EndTransaction(*tr));
    EXPECT_FALSE(tr->Active());
    EXPECT_NO_THROW(RollbackTransaction(*tr));
    EXPECT_FALSE(tr->Active());
  }
  // Twice in a row after a real end, too.
  BeginTransaction(dm.transaction);
  EndTransaction(dm.transaction);
  EXPECT_NO_THROW(EndTransaction(dm.transaction));
  EXPECT_NO_THROW(RollbackTransaction(dm.transaction));
  EXPECT_FALSE(dm.transaction.Active());
}

TEST_F(TransactionOps, DataModuleTransactionsHaveTheirSettings) {
  // As the server sees them. MON$ISOLATION_MODE 2: read committed, record
  // version; MON$LOCK_TIMEOUT 0: no waiting on a conflict.
  struct Case {
    const char* name;
    Transaction& tr;
    const char* expected;
  };
  const Case cases[] = {
      {"transaction", dm.transaction, "2|0|0"},
      {"read_transaction", dm.read_transaction, "2|0|1"},
  };
  for (const Case& c : cases) {
    Query q(c.tr);
    q.SetSQL(
        "select MON$ISOLATION_MODE || '|' || MON$LOCK_TIMEOUT || '|' || MON$READ_ONLY "
        "from MON$TRANSACTIONS where MON$TRANSACTION_ID = CURRENT_TRANSACTION");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), c.expected) << c.name;
    q.Close();
    RollbackTransaction(c.tr);
  }
}

TEST_F(TransactionOps, ReadOnlyTransactionRefusesWrites) {
  Query q(dm.read_transaction);
  BeginTransaction(dm.read_transaction);
  q.SetSQL("insert into tbTerms (TermID, StartDate) values (1, '2001-01-01')");
  try {
    q.ExecSQL();
    FAIL() << "a write in read_transaction succeeded";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
  }
  RollbackTransaction(dm.read_transaction);
  EXPECT_EQ(Seen(), 0);
}

TEST_F(TransactionOps, ScopeKeepsItsWorkOnlyWhenCommitted) {
  struct Case {
    const char* name;
    std::function<void(TransactionScope&)> leave;
    int seen_after;
  };
  const Case cases[] = {
      {"committed", [](TransactionScope& scope) { scope.Commit(); }, 1},
      {"left without a commit", [](TransactionScope&) {}, 0},
      {"left by an exception", [](TransactionScope&) { throw std::runtime_error("line failed"); }, 0},
  };
  int committed = 0;
  for (const Case& c : cases) {
    try {
      TransactionScope scope(dm.transaction);
      EXPECT_TRUE(dm.transaction.Active()) << c.name;
      Insert(20 + committed);
      c.leave(scope);
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(dm.transaction.Active()) << c.name;
    committed += c.seen_after;
    EXPECT_EQ(Seen(), committed) << c.name;
  }
}

}  // namespace

}  // namespace utimport
