// The tests' own databases. Each TestDatabase is a copy of one schema
// database made once (tests/support/TestDatabase.cpp), so every test relies
// on a copy being what scripts/create_database.sh makes afresh, whatever
// the tests before it did to theirs: the same generators at the same
// values, no rows, dialect, page size and character set, and forced writes
// off.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"

namespace utimport {

namespace {

namespace fs = std::filesystem;

// What a database is made of here: its properties, then every generator
// with its value and every table with its number of rows, a line each.
std::string Picture(const TestDatabase& db) {
  return db.QueryText(
      "SELECT 'dialect ' || MON$SQL_DIALECT || ', page size ' || MON$PAGE_SIZE ||\n"
      "       ', forced writes ' || MON$FORCED_WRITES FROM MON$DATABASE;\n"
      "SELECT 'character set ' || TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE;\n"
      "SET TERM ^;\n"
      "EXECUTE BLOCK RETURNS (line VARCHAR(120)) AS\n"
      "  DECLARE name VARCHAR(63);\n"
      "  DECLARE n VARCHAR(30);\n"
      "BEGIN\n"
      "  FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS\n"
      "      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1 INTO :name DO BEGIN\n"
      "    EXECUTE STATEMENT 'SELECT GEN_ID(' || name || ', 0) FROM RDB$DATABASE' INTO :n;\n"
      "    line = 'generator ' || name || ' ' || n;\n"
      "    SUSPEND;\n"
      "  END\n"
      "  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS\n"
      "      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1 INTO :name DO BEGIN\n"
      "    EXECUTE STATEMENT 'SELECT COUNT(*) FROM ' || name INTO :n;\n"
      "    line = 'table ' || name || ' ' || n;\n"
      "    SUSPEND;\n"
      "  END\n"
      "END^\n"
      "SET TERM ;^\n");
}

TEST(TestDatabaseTest, EachIsWhatTheScriptMakesAfreshWhateverTheOneBeforeDid) {
  TestDatabase before;
  const std::string copied = Picture(before);
  before.Exec(
      "SELECT GEN_ID(gnAccountGroupID, 5), GEN_ID(GNGEOGRAPHYID, 7) FROM RDB$DATABASE;\n"
      "INSERT INTO tbTerms (TermID, StartDate) VALUES (1, '2001-01-01');\n");
  ASSERT_NE(Picture(before), copied) << "the changes show nowhere: a weak case";

  TestDatabase after;
  // The same path made by the script itself, for comparison.
  TestDatabase fresh;
  fs::remove(fresh.path());
  const CommandResult made =
      RunCommand({"bash", std::string(UT_SOURCE_DIR) + "/scripts/create_database.sh", fresh.path()});
  ASSERT_EQ(made.exit_code, 0) << made.output << made.errors;

  const std::string expected = Picture(fresh);
  EXPECT_NE(expected.find(", forced writes 0\n"), std::string::npos) << expected;
  EXPECT_NE(expected.find("\ngenerator GNGEOGRAPHYID "), std::string::npos) << expected;
  EXPECT_NE(expected.find("\ntable TBTERMS 0"), std::string::npos) << expected;
  EXPECT_EQ(copied, expected);
  EXPECT_EQ(Picture(after), expected);
}

}  // namespace

}  // namespace utimport
