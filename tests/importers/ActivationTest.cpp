// Import 6 on a real database: activation data written into existing
// accounts, the status of an inactive account reset, and lines that fail.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "importers/ImporterMessages.h"
#include "platform/Error.h"
#include "tests/importers/AccountTestSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineHarness.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

const RegionalSettings kRussian{',', '.', ':', "DMY"};

constexpr int kEmitter = 3;
constexpr int kAccount = 100;
constexpr int kInactive = -10;

// What the account holds before the line: the activation data of an
// earlier line, so that "unchanged" differs from "cleared".
constexpr const char* kOldMoment = "03-FEB-2001 4:05:06.0000";
constexpr int kOldDays = 7;

// FirstAccess|StartTime|DaysLimit|Status of an account, NULL shown as '~'.
// Dialect 1 casts a moment to text as 31-MAY-2006 14:30:15.2500, and a
// moment at midnight as the date alone.
std::string Row(LineHarness& h, int account = kAccount) {
  return h.Row({"tbAccounts a left join tbAccountsUpdate u on u.EmitterKCID=a.EmitterKCID and u.AccountID=a.AccountID",
                {"a.FirstAccess", "a.StartTime", "a.DaysLimit", "u.Status"},
                Format("a.EmitterKCID=%d and a.AccountID=%d", kEmitter, account)});
}

std::string Expected(const std::string& first_access, const std::string& start_time, int days, int status) {
  return Format("%s|%s|%d|%d", first_access, start_time, days, status);
}

class ActivationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.SetOption("KCNAME", "3");
    // Read before the first line of every import, and a run without it fails.
    h.SetOption("TARIFPOLITIC", "1");
    h.DefineField("ACCOUNTID", 1, true);
    h.DefineField("FIRSTACCESS", 2);
    h.DefineField("STARTTIME", 3);
    h.DefineField("DAYSLIMIT", 4);
    h.ReadReferences();
    h.regional = kRussian;
  }

  // An account of the emitter with the old activation data; the database
  // gives it its tbAccountsUpdate row with status -10.
  void AddAccount(int status) {
    h.Sql(
        Format("insert into tbAccounts(EmitterKCID,AccountID,FIO,FirstAccess,StartTime,DaysLimit) "
               "values(%d,%d,'Иванов','%s','%s',%d)",
               kEmitter, kAccount, kOldMoment, kOldMoment, kOldDays));
    h.Sql(Format("update tbAccountsUpdate set Status=%d where EmitterKCID=%d and AccountID=%d", status, kEmitter,
                 kAccount));
  }

  std::string Failure(const std::string& line) { return h.Failure(line); }

  LineHarness h{6};
};

// ---------------------------------------------------------------- written

struct WriteCase {
  const char* name;
  int status;
  const char* fields;  // FIRSTACCESS;STARTTIME;DAYSLIMIT
  std::string expected;
};

const WriteCase kWriteCases[] = {
    {"NothingOnInactiveOnlyResetsStatus", kInactive, ";;", Expected(kOldMoment, kOldMoment, kOldDays, 0)},
    {"NothingOnActiveChangesNothing", 0, ";;", Expected(kOldMoment, kOldMoment, kOldDays, 0)},
    {"OtherStatusIsKept", 5, ";;", Expected(kOldMoment, kOldMoment, kOldDays, 5)},
    {"FirstAccessDate", kInactive, "31.05.2006;;", Expected("31-MAY-2006", kOldMoment, kOldDays, 0)},
    {"FirstAccessDateAndTime", kInactive, "31.05.2006 14:30:15;;",
     Expected("31-MAY-2006 14:30:15.0000", kOldMoment, kOldDays, 0)},
    {"FirstAccessMilliseconds", 0, "31.05.2006 14:30:15.250;;",
     Expected("31-MAY-2006 14:30:15.2500", kOldMoment, kOldDays, 0)},
    {"StartTimeWithDays", kInactive, ";01.06.2006 08:00;30", Expected(kOldMoment, "01-JUN-2006 8:00:00.0000", 30, 0)},
    {"StartTimeWithoutDays", kInactive, ";01.06.2006;", Expected(kOldMoment, kOldMoment, kOldDays, 0)},
    {"DaysWithoutStartTime", kInactive, ";;30", Expected(kOldMoment, kOldMoment, kOldDays, 0)},
    // Without the days the activation date is never converted.
    {"UnreadableStartTimeWithoutDays", kInactive, ";soon;", Expected(kOldMoment, kOldMoment, kOldDays, 0)},
    {"DaysMinusTwo", kInactive, ";01.06.2006;-2", Expected(kOldMoment, "01-JUN-2006", -2, 0)},
    {"DaysZero", kInactive, ";01.06.2006;0", Expected(kOldMoment, "01-JUN-2006", 0, 0)},
    {"AllThreeOnActive", 0, "31.05.2006;01.06.2006 23:59:59;365",
     Expected("31-MAY-2006", "01-JUN-2006 23:59:59.0000", 365, 0)},
};

class ActivationWriteTest : public ActivationTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ActivationWriteTest, WritesWhatTheLineGives) {
  const WriteCase& c = GetParam();
  AddAccount(c.status);
  h.Apply(Format("%d;%s", kAccount, c.fields));
  EXPECT_EQ(Row(h), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Import6, ActivationWriteTest, ::testing::ValuesIn(kWriteCases), CaseName());

// ---------------------------------------------------------------- failing

struct FailCase {
  const char* name;
  const char* fields;  // FIRSTACCESS;STARTTIME;DAYSLIMIT
  const std::string& message;
};

const FailCase kFailCases[] = {
    {"FirstAccessNotInTheCalendar", "31.02.2006;;", kMsgBadFirstAccess},
    {"FirstAccessWords", "yesterday;;", kMsgBadFirstAccess},
    {"FirstAccessInOtherSettings", "05/31/2006;;", kMsgBadFirstAccess},
    // FirstAccess was written by then; the line's rollback takes it back.
    {"StartTimeAfterValidFirstAccess", "31.05.2006;32.05.2006;30", kMsgBadStartTime},
    {"StartTimeFailsBeforeDays", ";soon;x", kMsgBadStartTime},
    {"DaysMinusOne", "31.05.2006;01.06.2006;-1", kMsgBadDaysLimit},
    {"DaysNotANumber", "31.05.2006;01.06.2006;x", kMsgBadDaysLimit},
    {"DaysFraction", ";01.06.2006;1,5", kMsgBadDaysLimit},
};

class ActivationFailTest : public ActivationTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ActivationFailTest, FailsAndLeavesTheAccountInactive) {
  const FailCase& c = GetParam();
  AddAccount(kInactive);
  EXPECT_EQ(Failure(Format("%d;%s", kAccount, c.fields)), Utf8(c.message));
  EXPECT_EQ(Row(h), Expected(kOldMoment, kOldMoment, kOldDays, kInactive));
}

INSTANTIATE_TEST_SUITE_P(Import6, ActivationFailTest, ::testing::ValuesIn(kFailCases), CaseName());

// ---------------------------------------------------------------- accounts

struct BadAccountCase {
  const char* name;
  const char* account;
};

class ActivationBadAccountTest : public ActivationTest, public ::testing::WithParamInterface<BadAccountCase> {};

TEST_P(ActivationBadAccountTest, FailsWithoutLookingTheAccountUp) {
  AddAccount(kInactive);
  const std::string last_statement = h.dm.query.SQL();
  EXPECT_EQ(Failure(Format("%s;31.05.2006;01.06.2006;30", GetParam().account)), Utf8(kMsgBadAccount));
  EXPECT_EQ(h.dm.query.SQL(), last_statement);
  EXPECT_EQ(Row(h), Expected(kOldMoment, kOldMoment, kOldDays, kInactive));
}

INSTANTIATE_TEST_SUITE_P(Import6, ActivationBadAccountTest,
                         ::testing::Values(BadAccountCase{"Zero", "0"}, BadAccountCase{"MinusZero", "-0"},
                                           BadAccountCase{"Letters", "abc"}, BadAccountCase{"NumberAndText", "100a"},
                                           BadAccountCase{"TooLarge", "4294967396"}),
                         CaseName());

struct MissingAccountCase {
  const char* name;
  std::vector<const char*> setup;  // leaves account 200 without its row under emitter 3
};

class ActivationMissingAccountTest : public ActivationTest, public ::testing::WithParamInterface<MissingAccountCase> {};

TEST_P(ActivationMissingAccountTest, FailsWithTheNumber) {
  for (const char* statement : GetParam().setup) h.Sql(statement);
  EXPECT_EQ(Failure("200;31.05.2006;;"), Format(Utf8(kMsgAccountNotFound), 200));
  EXPECT_EQ(h.Count("select AccountID from tbAccounts where FirstAccess is not null"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Import6, ActivationMissingAccountTest,
    ::testing::Values(MissingAccountCase{"Nowhere", {}},
                      MissingAccountCase{"OtherEmitter",
                                         {"insert into tbAccounts(EmitterKCID,AccountID,FIO) values(5,200,'Петров')"}},
                      MissingAccountCase{"UpdateRowDeleted",
                                         {"insert into tbAccounts(EmitterKCID,AccountID,FIO) values(3,200,'Петров')",
                                          "delete from tbAccountsUpdate where EmitterKCID=3 and AccountID=200"}}),
    CaseName());

// ---------------------------------------------------------------- statements

struct StatementCase {
  const char* name;
  int status;
  const char* line;
  const char* last_statement;
};

// The last statement of a line shows each statement's text and that the
// status is reset after the updates, not before.
const StatementCase kStatementCases[] = {
    {"Check", 0, "100;;;", "Select AccountID,Status From tbAccountsUpdate where (EmitterKCID=3) and (AccountID=100)"},
    {"FirstAccess", 0, "100;31.05.2006;;",
     "Update tbAccounts Set FirstAccess=:FirstAccess where (EmitterKCID=3) and (AccountID=100)"},
    {"StartTime", 0, "100;;01.06.2006;30",
     "Update tbAccounts Set StartTime=:StartTime,DaysLimit=30 where (EmitterKCID=3) and (AccountID=100)"},
    {"ResetAfterBothUpdates", kInactive, "100;31.05.2006;01.06.2006;30",
     "Update tbAccountsUpdate set Status=0 where (EmitterKCID=3) and (AccountID=100)"},
    // The number goes in as the integer it was read as.
    {"AccountAsInteger", 0, "+0100;;;",
     "Select AccountID,Status From tbAccountsUpdate where (EmitterKCID=3) and (AccountID=100)"},
};

class ActivationStatementTest : public ActivationTest, public ::testing::WithParamInterface<StatementCase> {};

TEST_P(ActivationStatementTest, LastStatementOfTheLine) {
  const StatementCase& c = GetParam();
  AddAccount(c.status);
  h.Apply(c.line);
  EXPECT_EQ(h.dm.query.SQL(), c.last_statement);
}

INSTANTIATE_TEST_SUITE_P(Import6, ActivationStatementTest, ::testing::ValuesIn(kStatementCases), CaseName());

TEST_F(ActivationTest, FailureInTheSecondUpdateComesBeforeAnyReset) {
  AddAccount(kInactive);
  EXPECT_EQ(Failure("100;31.05.2006;01.06.2006;-1"), Utf8(kMsgBadDaysLimit));
  EXPECT_EQ(h.dm.query.SQL(),
            "Update tbAccounts Set FirstAccess=:FirstAccess where (EmitterKCID=3) and (AccountID=100)");
}

// ---------------------------------------------------------------- settings

TEST_F(ActivationTest, DatesFollowTheRegionalSettings) {
  AddAccount(kInactive);
  h.regional = RegionalSettings{};  // the "C" locale: month, day, year with '/'
  h.Apply("100;05/31/2006 14:30;12/01/2006;30");
  EXPECT_EQ(Row(h), Expected("31-MAY-2006 14:30:00.0000", "01-DEC-2006", 30, 0));
}

}  // namespace

}  // namespace utimport
