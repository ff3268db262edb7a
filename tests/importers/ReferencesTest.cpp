// The generator reader and the reference readers on a real database.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "db/DataModule.h"
#include "importers/References.h"
#include "platform/Error.h"
#include "tests/support/TestDatabase.h"

namespace utimport {

namespace {

// The data module attached to a fresh database that the setup script has
// prepared first (isql cannot open the file while the module holds it).
class Connected {
 public:
  explicit Connected(const std::string& setup_sql = "") {
    if (!setup_sql.empty()) base.Exec(setup_sql);
    dm.connection.SetDatabaseName(base.path());
    dm.connection.SetParam("user_name", "SYSDBA");
    dm.connection.Open();
  }
  // Detaches, so that isql can look at the file.
  TestDatabase& Detached() {
    dm.connection.Close();
    return base;
  }

  TestDatabase base;
  DataModule dm;
};

TEST(GetGeneratorValue, StepMinusOneAndZero) {
  Connected c("SET GENERATOR gnTmpAccountID TO -5;");
  EXPECT_EQ(GetGeneratorValue(c.dm.query, "gnTmpAccountID", -1), -6);
  EXPECT_FALSE(c.dm.query.Active());
  EXPECT_EQ(c.dm.query.SQL(), "SELECT GEN_ID(gnTmpAccountID,-1) FROM RDB$DATABASE");
  EXPECT_EQ(GetGeneratorValue(c.dm.query, "gnTmpAccountID", 0), -6);
  EXPECT_EQ(GetGeneratorValue(c.dm.query, "gnTmpAccountID", 0), -6);
  EXPECT_EQ(c.dm.query.SQL(), "SELECT GEN_ID(gnTmpAccountID,0) FROM RDB$DATABASE");
  EXPECT_EQ(GetGeneratorValue(c.dm.query, "gnTmpAccountID", -1), -7);
  // Generators live outside transactions: the step stays even after a rollback.
  c.dm.transaction.Rollback();
  EXPECT_EQ(c.Detached().QueryText("select gen_id(gnTmpAccountID, 0) from rdb$database;"), "-7");
}

TEST(GetGeneratorValue, UnknownGeneratorPassesTheServersError) {
  Connected c;
  try {
    GetGeneratorValue(c.dm.query, "gnNoSuchGenerator", 0);
    FAIL() << "no error for an unknown generator";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("GNNOSUCHGENERATOR"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(c.dm.query.Active());
}

TEST(GetGeneratorValue, StartsTheTransactionOfTheQueryAndLeavesItActive) {
  Connected c;
  ASSERT_FALSE(c.dm.transaction.Active());
  EXPECT_EQ(GetGeneratorValue(c.dm.query, "gnAccountGroupID", 0), 0);
  EXPECT_TRUE(c.dm.transaction.Active());
}

// A DBOptions row for one option: NULL value, no row, or the given text.
std::string OptionRow(const char* name, const char* value) {
  if (value == nullptr) return "";
  return std::string("INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('") + name + "', " + value + ");";
}

TEST(GetEmitterKCID, ReadsTheOptionAndGivesZeroOnAnyFailure) {
  struct Case {
    const char* value;  // SQL expression of DefaultValue; nullptr: no row
    int expected;
  };
  const Case cases[] = {
      {nullptr, 0}, {"NULL", 0}, {"'abc'", 0}, {"''", 0}, {"'3'", 3}, {"'-2'", -2},
  };
  for (const Case& k : cases) {
    Connected c(OptionRow("KCNAME", k.value));
    EXPECT_EQ(GetEmitterKCID(c.dm.query), k.expected) << (k.value ? k.value : "no row");
    EXPECT_FALSE(c.dm.query.Active());
  }
}

struct OptionReader {
  const char* option;
  std::function<std::int32_t(Query&)> read;
};

class OptionReaders : public ::testing::TestWithParam<OptionReader> {};

TEST_P(OptionReaders, ReadTheOptionAndPassOnEveryFailure) {
  const OptionReader& r = GetParam();
  struct Case {
    const char* value;
    bool ok;
    int expected;
  };
  const Case cases[] = {
      {"'7'", true, 7},
      {nullptr, false, 0},
      {"NULL", false, 0},
      {"'abc'", false, 0},
  };
  for (const Case& k : cases) {
    // The other option is present, so a reader that asks for the wrong one fails.
    Connected c(OptionRow(r.option, k.value) + OptionRow("OTHER", "'99'"));
    const char* what = k.value ? k.value : "no row";
    if (k.ok) {
      EXPECT_EQ(r.read(c.dm.query), k.expected) << r.option << " " << what;
    } else {
      EXPECT_THROW(r.read(c.dm.query), Error) << r.option << " " << what;
    }
    EXPECT_FALSE(c.dm.query.Active()) << r.option << " " << what;
  }
}

INSTANTIATE_TEST_SUITE_P(References, OptionReaders,
                         ::testing::Values(OptionReader{"TARIFPOLITIC", GetDefaultTarifPoliticID},
                                           OptionReader{"CURRENCY", GetDefaultCurrencyID}),
                         [](const auto& info) { return std::string(info.param.option); });

TEST(GetCurrentTermID, LatestTermThatHasBegun) {
  struct Case {
    const char* terms;
    int expected;
  };
  const Case cases[] = {
      // No term has begun: no row, which reads 0 from an integer column.
      {"", 0},
      {"INSERT INTO tbTerms VALUES (9, '2999-01-01', 'future');", 0},
      {"INSERT INTO tbTerms VALUES (4, '2001-01-01', 'old');"
       "INSERT INTO tbTerms VALUES (5, '2010-01-01', 'current');"
       "INSERT INTO tbTerms VALUES (9, '2999-01-01', 'future');",
       5},
  };
  for (const Case& k : cases) {
    Connected c(k.terms);
    EXPECT_EQ(GetCurrentTermID(c.dm.query), k.expected) << k.terms;
    EXPECT_EQ(c.dm.query.SQL(), "Select * From int_getcurrentterm");
    EXPECT_FALSE(c.dm.query.Active());
  }
}

TEST(GetCurrentTermID, MissingRelationPassesTheError) {
  Connected c("DROP PROCEDURE int_getcurrentterm;");
  EXPECT_THROW(GetCurrentTermID(c.dm.query), Error);
  EXPECT_FALSE(c.dm.query.Active());
}

}  // namespace

}  // namespace utimport
