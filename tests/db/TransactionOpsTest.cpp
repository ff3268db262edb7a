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
    dm.db.SetDatabaseName(base.path());
    dm.db.SetParam("user_name", "SYSDBA");
    dm.db.Open();
  }

  void Insert(int id) {
    dm.q.SetSQL("insert into tbTerms (TermID, StartDate) values (" + std::to_string(id) +
                ", '2001-01-01')");
    dm.q.ExecSQL();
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
  Transaction observer{dm.db, {"read_committed", "rec_version", "nowait"}};
  Query seen{observer};
};

TEST_F(TransactionOps, BeginStartsAnInactiveTransaction) {
  ASSERT_FALSE(dm.tr.Active());
  BeginTransaction(dm.tr);
  EXPECT_TRUE(dm.tr.Active());
  // The read-only transaction of the data module starts the same way.
  BeginTransaction(dm.trR);
  EXPECT_TRUE(dm.trR.Active());
}

TEST_F(TransactionOps, BeginOnAnActiveTransactionCommitsAndRetains) {
  BeginTransaction(dm.tr);
  Insert(1);
  EXPECT_EQ(Seen(), 0);  // not committed yet
  BeginTransaction(dm.tr);
  EXPECT_TRUE(dm.tr.Active());
  EXPECT_EQ(Seen(), 1);
  // The retained transaction goes on working, and a rollback now takes back
  // only what came after the commit.
  Insert(2);
  RollbackTransaction(dm.tr);
  EXPECT_FALSE(dm.tr.Active());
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
    BeginTransaction(dm.tr);
    Insert(10 + committed);
    c.op(dm.tr);
    EXPECT_FALSE(dm.tr.Active()) << c.name;
    committed += c.seen_after;
    EXPECT_EQ(Seen(), committed) << c.name;
  }
}

TEST_F(TransactionOps, EndAndRollbackOnAnInactiveTransactionDoNothing) {
  for (Transaction* tr : {&dm.tr, &dm.trR}) {
    ASSERT_FALSE(tr->Active());
    EXPECT_NO_THROW(EndTransaction(*tr));
    EXPECT_FALSE(tr->Active());
    EXPECT_NO_THROW(RollbackTransaction(*tr));
    EXPECT_FALSE(tr->Active());
  }
  // Twice in a row after a real end, too.
  BeginTransaction(dm.tr);
  EndTransaction(dm.tr);
  EXPECT_NO_THROW(EndTransaction(dm.tr));
  EXPECT_NO_THROW(RollbackTransaction(dm.tr));
  EXPECT_FALSE(dm.tr.Active());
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
      {"tr", dm.tr, "2|0|0"},
      {"trR", dm.trR, "2|0|1"},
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
  Query q(dm.trR);
  BeginTransaction(dm.trR);
  q.SetSQL("insert into tbTerms (TermID, StartDate) values (1, '2001-01-01')");
  try {
    q.ExecSQL();
    FAIL() << "a write in trR succeeded";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
  }
  RollbackTransaction(dm.trR);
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
      TransactionScope scope(dm.tr);
      EXPECT_TRUE(dm.tr.Active()) << c.name;
      Insert(20 + committed);
      c.leave(scope);
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(dm.tr.Active()) << c.name;
    committed += c.seen_after;
    EXPECT_EQ(Seen(), committed) << c.name;
  }
}

}  // namespace

}  // namespace utimport
