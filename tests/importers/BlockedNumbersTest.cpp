// Import 4 on a real tbBadPhones: every outcome of one line, the date a
// number was added, the cut of long numbers, and the order in which the
// line's fields are read.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "db/SqlText.h"
#include "input/InputMessages.h"
#include "platform/Error.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineHarness.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

const std::string kOldDate = "2001-02-03 04:05:06";
const std::string kOther = "999";                                 // stored in every case; no line names it
const std::string kLong = "12345678901234567890123456789012345";  // 35 characters
const std::string kCut = kLong.substr(0, 32);

std::string LocalText(time_t t) {
  tm local;
  localtime_r(&t, &local);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

struct Stored {
  std::string number;
  std::optional<int> status;  // nullopt: NULL
};

// Which statement the line left on q last: only the lookup, the delete, or
// the insert.
enum class Last { kSelect, kDelete, kInsert };

struct OutcomeCase {
  const char* name;
  std::vector<Stored> stored;  // in insertion order, all added at kOldDate
  std::string line;
  // number|status|date, status NULL as ~, date "old" or "new" (the time of
  // the import); sorted by number and status.
  std::vector<std::string> rows;
  Last last;
};

class BlockedNumbersTest : public ::testing::TestWithParam<OutcomeCase> {
 protected:
  void SetUp() override {
    h.DefineField("NUMBERA", 1, true);
    h.DefineField("STATUS", 2);
    Store({kOther, 1});
  }

  void Store(const Stored& s) {
    h.Sql(Format("insert into tbBadPhones(NumberA,Status,AddDate) values('%s',%s,'%s')", s.number,
                 s.status ? std::to_string(*s.status) : std::string("null"), kOldDate));
  }

  // Rows as number|status|date, where date is "old", "new" when it lies in
  // [from, to), or the stored text.
  std::vector<std::string> Rows(const std::string& from, const std::string& to) {
    const std::string date = "case when AddDate='" + kOldDate + "' then 'old' when AddDate>='" + from +
                             "' and AddDate<'" + to + "' then 'new' else cast(AddDate as varchar(24)) end";
    return h.Rows({.table = "tbBadPhones", .columns = {"NumberA", "Status", date}, .order_by = "NumberA,Status"});
  }

  LineHarness h{4};
};

TEST_P(BlockedNumbersTest, Outcome) {
  const OutcomeCase& c = GetParam();
  for (const Stored& s : c.stored) Store(s);
  // time() reads a coarse clock that may lag the program's clock by a few
  // milliseconds: the window opens a second early and closes two seconds
  // late, so that a stamp taken just after a second begins stays inside.
  const std::string from = LocalText(time(nullptr) - 1);
  h.Apply(c.line);
  const std::string to = LocalText(time(nullptr) + 2);

  std::vector<std::string> expected = c.rows;
  expected.push_back(kOther + "|1|old");
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> rows = Rows(from, to);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, expected);

  const std::string number = QuoteSQLString(h.line_values.at(0), false).substr(0, 32);
  const std::string last_sql[] = {
      "Select NumberA,Status from tbBadPhones where (NumberA='" + number + "')",
      "Delete from tbBadPhones where (NumberA='" + number + "')",
      "Insert into tbBadPhones(NumberA,Status,AddDate) values('" + number + "',1,:dt)",
  };
  EXPECT_EQ(h.dm.query.SQL(), last_sql[static_cast<int>(c.last)]);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BlockedNumbersTest,
    ::testing::Values(
        OutcomeCase{"new number, status 1: inserted now", {}, "555;1", {"555|1|new"}, Last::kInsert},
        OutcomeCase{"new number, status 0: nothing", {}, "555;0", {}, Last::kSelect},
        OutcomeCase{"new number, status 2: nothing", {}, "555;2", {}, Last::kSelect},
        OutcomeCase{"stored 1, line 1: AddDate kept", {{"555", 1}}, "555;1", {"555|1|old"}, Last::kSelect},
        OutcomeCase{"stored 1, line 0: deleted", {{"555", 1}}, "555;0", {}, Last::kDelete},
        OutcomeCase{"stored 1, line 01: deleted, not inserted", {{"555", 1}}, "555;01", {}, Last::kDelete},
        OutcomeCase{"stored 1, line +1: deleted, not inserted", {{"555", 1}}, "555;+1", {}, Last::kDelete},
        OutcomeCase{
            "stored NULL, line 0: NULL reads as 0", {{"555", std::nullopt}}, "555;0", {"555|~|old"}, Last::kSelect},
        OutcomeCase{"stored NULL, line 1: replaced", {{"555", std::nullopt}}, "555;1", {"555|1|new"}, Last::kInsert},
        OutcomeCase{"stored 2, line 1: replaced with a new date", {{"555", 2}}, "555;1", {"555|1|new"}, Last::kInsert},
        OutcomeCase{"stored 2, line 2: kept", {{"555", 2}}, "555;2", {"555|2|old"}, Last::kSelect},
        OutcomeCase{"stored -5, line -5: kept", {{"555", -5}}, "555;-5", {"555|-5|old"}, Last::kSelect},
        OutcomeCase{"two rows, the first with the line's status: both stay",
                    {{"555", 0}, {"555", 1}},
                    "555;0",
                    {"555|0|old", "555|1|old"},
                    Last::kSelect},
        OutcomeCase{"two rows, the first with another status: all deleted",
                    {{"555", 1}, {"555", 0}},
                    "555;0",
                    {},
                    Last::kDelete},
        OutcomeCase{"two rows of status 2, line 1: one new row",
                    {{"555", 2}, {"555", 2}},
                    "555;1",
                    {"555|1|new"},
                    Last::kInsert},
        OutcomeCase{"stored 1, empty status: deleted", {{"555", 1}}, "555;", {}, Last::kDelete},
        OutcomeCase{"new number, empty status: nothing", {}, "555", {}, Last::kSelect},
        OutcomeCase{"a quote in the number", {}, "55'5;1", {"55'5|1|new"}, Last::kInsert},
        OutcomeCase{"a stored number with a quote, line 0", {{"55''5", 1}}, "55'5;0", {}, Last::kDelete},
        OutcomeCase{
            "a number of 35 characters is stored cut to 32", {}, kLong + ";1", {kCut + "|1|new"}, Last::kInsert},
        OutcomeCase{
            "a long number is compared in its cut form", {{kCut, 1}}, kLong + ";1", {kCut + "|1|old"}, Last::kSelect},
        OutcomeCase{"a long number deletes its cut form", {{kCut, 1}}, kLong + ";0", {}, Last::kDelete}),
    CaseName());

TEST_F(BlockedNumbersTest, SameLineTwiceKeepsTheFirstAddDate) {
  h.Apply("555;1");
  const std::string first = h.Text("select cast(AddDate as varchar(24)) from tbBadPhones where NumberA='555'");
  ASSERT_FALSE(first.empty());
  h.Apply("555;1");
  EXPECT_EQ(h.Texts("select cast(AddDate as varchar(24)) from tbBadPhones where NumberA='555'"),
            std::vector<std::string>{first});
}

TEST_F(BlockedNumbersTest, NumberIsReadBeforeTheLookupAndStatusAfterIt) {
  // Without a number nothing runs on q; without a STATUS row the lookup has
  // run already when the line fails.
  h.Sql("delete from tbExportFields where FieldNameEng='STATUS'");
  h.dm.query.SetSQL("select 1 from RDB$DATABASE");
  std::string message;
  try {
    h.Apply(";1");
  } catch (const Error& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, Format(kMsgRequiredFieldEmpty, 1));
  EXPECT_EQ(h.dm.query.SQL(), "select 1 from RDB$DATABASE");

  message.clear();
  try {
    h.Apply("555;1");
  } catch (const Error& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, "List index out of bounds (-1)" +
                         Win1251(": поле \"STATUS\" импорта 4 не описано в tbExportFields (нет строки, или "
                                 "FieldIndex меньше 1)"));
  EXPECT_EQ(h.dm.query.SQL(), "Select NumberA,Status from tbBadPhones where (NumberA='555')");
  EXPECT_EQ(h.Count("select NumberA from tbBadPhones"), 1);  // only the other number
}

}  // namespace

}  // namespace utimport
