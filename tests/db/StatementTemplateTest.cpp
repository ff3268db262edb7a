// Values sent as parameters of their statement's template: the same rows,
// the same errors and the same statement text for the log as the statement
// sent as its text, and one preparation for every statement of a shape.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "db/Database.h"
#include "db/Query.h"
#include "db/SqlStatement.h"
#include "db/SqlText.h"
#include "db/Transaction.h"
#include "platform/Error.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestDatabase.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

// Code is short on purpose: texts longer than it must behave as literals do.
const char* const kTable = "CREATE TABLE tbValues (ID INTEGER, Name VARCHAR(40), Code VARCHAR(5));";

// Two attachments' worth of the same statements on one database: `plain`
// sends every text as it is, `templated` sends values as parameters.
class StatementTemplateTest : public ::testing::Test {
 protected:
  StatementTemplateTest() {
    base.Exec(kTable);
    db.SetDatabaseName(base.path());
    db.SetParam("user_name", "SYSDBA");
    db.SetParam("lc_ctype", "WIN1251");
    db.Open();
  }

  // Runs the statement on q and returns "ID|Name|Code" of every row, or the
  // error.
  static std::vector<std::string> Rows(Query& q, const SqlStatement& sql) {
    std::vector<std::string> rows;
    try {
      q.SetStatement(sql);
      q.Open();
      for (; !q.Eof(); q.Next())
        rows.push_back(q.Fields(0).AsString() + "|" + q.Fields(1).AsString() + "|" + q.Fields(2).AsString());
      q.Close();
    } catch (const Error& e) {
      rows.push_back(std::string("error: ") + e.what());
    }
    return rows;
  }

  static std::string Exec(Query& q, const SqlStatement& sql) {
    try {
      q.SetStatement(sql);
      q.ExecSQL();
      return "done";
    } catch (const Error& e) {
      return std::string("error: ") + e.what();
    }
  }

  TestDatabase base;
  Database db;
  Transaction tr{db, {"read_committed", "rec_version", "nowait"}};
  Query plain{tr, StatementValues::kInText};
  Query templated{tr};
};

struct ValueCase {
  const char* name;
  std::string value;  // UTF-8
};

const ValueCase kValues[] = {
    {"Plain", "Abc"},
    {"SingleQuote", "O'Brien"},
    {"TwoSingleQuotes", "''"},
    {"DoubleQuote", "say \"hi\""},
    {"LoneDoubleQuote", "\""},
    {"Cyrillic", "Щербинка, ул. Ёлочная"},
    {"Empty", ""},
    {"Blanks", "  "},
    {"TrailingBlank", "x "},
    {"LooksLikeAParameter", "note:abc"},
    {"Comments", "a -- b /* c */"},
    {"Semicolon", "x; delete from tbValues"},
    {"Digits", "12345"},
    // Bytes 0x80, 0x88, 0xB9 and 0xFF in Windows-1251.
    {"HighBytes", "Ђ€№я"},
};

class TemplateValueTest : public StatementTemplateTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(TemplateValueTest, SameRowsAndSameTextAsTheLiteralStatement) {
  const std::string value = Win1251(GetParam().value);
  const std::string single = QuoteSQLString(value, false);
  std::string dbl;
  for (char c : value) dbl += c == '"' ? std::string("\"\"") : std::string(1, c);
  // The value goes into Name by a single-quoted literal and is looked up
  // by a double-quoted one (a string in dialect 1); Code takes 5 characters.
  const std::string insert = Format("insert into tbValues (ID, Name, Code) values (%d, '%s', '%s')", 1, single,
                                    QuoteSQLString(value.substr(0, 5), false));
  const std::string select = Format("select ID, Name, Code from tbValues where Name = \"%s\" and ID = -(-1)", dbl);
  const std::string update = Format("update tbValues set Code = '%s' where (Name = '%s') and (ID=-1)", "z", single);
  const SqlStatement inserting =
      SqlStatement::Bind("insert into tbValues (ID, Name, Code) values (%d, '%s', '%s')", 1, value, value.substr(0, 5));
  const SqlStatement selecting =
      SqlStatement::Bind("select ID, Name, Code from tbValues where Name = \"%s\" and ID = -(%d)", value, -1);
  const SqlStatement updating =
      SqlStatement::Bind("update tbValues set Code = '%s' where (Name = '%s') and (ID=%d)", "z", value, -1);

  ASSERT_EQ(Exec(plain, inserting), "done");
  const std::vector<std::string> expected = Rows(plain, selecting);
  ASSERT_EQ(expected.size(), 1u) << select;
  EXPECT_EQ(Utf8(expected[0]), "1|" + GetParam().value + "|" + Utf8(value.substr(0, 5)));
  tr.Rollback();

  ASSERT_EQ(Exec(templated, inserting), "done");
  EXPECT_EQ(templated.SQL(), insert);
  EXPECT_EQ(Rows(templated, selecting), expected);
  EXPECT_EQ(templated.SQL(), select);
  EXPECT_EQ(Exec(templated, updating), "done");
  EXPECT_EQ(templated.SQL(), update);
  tr.Rollback();
}

INSTANTIATE_TEST_SUITE_P(Values, TemplateValueTest, ::testing::ValuesIn(kValues), CaseName());

TEST_F(StatementTemplateTest, StatementsOfOneShapeArePreparedOnce) {
  for (int id = 1; id <= 20; ++id) {
    ASSERT_EQ(Exec(templated, SqlStatement::Bind("insert into tbValues (ID, Name) values (%d, 'n%d')", id, id)),
              "done");
    ASSERT_EQ(Rows(templated, SqlStatement::Bind("select ID, Name, Code from tbValues where ID=%d", id)).size(), 1u);
  }
  EXPECT_EQ(templated.PrepareCount(), 2u);
  for (int id = 1; id <= 3; ++id)
    Rows(plain, SqlStatement::Bind("select ID, Name, Code from tbValues where ID=%d", id));
  EXPECT_EQ(plain.PrepareCount(), 3u);
}

// NULL travels as a parameter too: a list with an empty value in one place
// or another is still the one template, and the rows are the literal
// statement's.
TEST_F(StatementTemplateTest, NullsShareTheTemplateOfTheirStatement) {
  const auto insert = [](int id, const char* name, const char* code) {
    SqlStatement s = SqlStatement::Bind("insert into tbValues (ID, Name, Code) values (%d, ", id);
    s.AppendValue(name ? SqlText(name) : SqlNull());
    s.AppendText(", ");
    s.AppendValue(code ? SqlText(code) : SqlNull());
    s.AppendText(")");
    return s;
  };
  const SqlStatement all = SqlStatement("select ID, Name, Code from tbValues order by ID");
  for (Query* q : {&plain, &templated}) {
    ASSERT_EQ(Exec(*q, insert(1, "a", "b")), "done");
    ASSERT_EQ(Exec(*q, insert(2, nullptr, "c")), "done");
    EXPECT_EQ(q->SQL(), "insert into tbValues (ID, Name, Code) values (2, null, 'c')");
    ASSERT_EQ(Exec(*q, insert(3, "d", nullptr)), "done");
  }
  EXPECT_EQ(templated.PrepareCount(), 1u);
  EXPECT_EQ(plain.PrepareCount(), 3u);
  EXPECT_EQ(Rows(templated, all), (std::vector<std::string>{"1|a|b", "1|a|b", "2||c", "2||c", "3|d|", "3|d|"}));
  tr.Rollback();
}

// Statements at the edges of what travels as a parameter: where a parameter
// would not act as the literal does (a text longer than the column it meets,
// a number beyond 32 bits, a quoted decimal compared with an integer, a
// value where the server cannot tell a parameter's type) the text goes as it
// reads; either way the outcome is the literal statement's.
struct FallbackCase {
  const char* name;
  SqlStatement statement;
  std::string sql;  // its text
  bool rows;        // a query, else a statement
};

SqlStatement WithNull(const char* before, const char* after) {
  SqlStatement s(before);
  s.AppendValue(SqlNull());
  s.AppendText(after);
  return s;
}

const FallbackCase kFallbacks[] = {
    {"LongerTextFindsNothing", SqlStatement::Bind("select ID, Name, Code from tbValues where Code = '%s'", "abcdefgh"),
     "select ID, Name, Code from tbValues where Code = 'abcdefgh'", true},
    {"LongerTextIsRefusedOnInsert",
     SqlStatement::Bind("insert into tbValues (ID, Code) values (%d, '%s')", 7, "abcdefgh"),
     "insert into tbValues (ID, Code) values (7, 'abcdefgh')", false},
    {"NumberBeyond32Bits",
     SqlStatement::Bind("select ID, Name, Code from tbValues where ID = %d", std::int64_t{12345678901}),
     "select ID, Name, Code from tbValues where ID = 12345678901", true},
    {"ValueInTheSelectList", SqlStatement::Bind("select %d, '%s', '%s' from RDB$DATABASE", 5, "x", "y"),
     "select 5, 'x', 'y' from RDB$DATABASE", true},
    {"NegativeAndSubtraction", SqlStatement::Bind("select ID, Name, Code from tbValues where ID-%d = %d+%d", 1, -1, 1),
     "select ID, Name, Code from tbValues where ID-1 = -1+1", true},
    {"NumberGluedToAKeyword", SqlStatement::Bind("update tbValues set Code='%s' where ID=%dand Name='%s'", "q", 1, "a"),
     "update tbValues set Code='q' where ID=1and Name='a'", false},
    // Quoted numbers for an integer column: a whole one travels, converted
    // as the literal is; others stay in the text.
    {"QuotedWholeNumberForAnInteger",
     SqlStatement::Bind("insert into tbValues (ID, Name) values ('%s', '%s')", "42", "q"),
     "insert into tbValues (ID, Name) values ('42', 'q')", false},
    {"QuotedWholeNumberCompared", SqlStatement::Bind("select ID, Name, Code from tbValues where ID = '%s'", "1"),
     "select ID, Name, Code from tbValues where ID = '1'", true},
    {"QuotedDecimalCompared", SqlStatement::Bind("select ID, Name, Code from tbValues where ID = '%s'", "1.4"),
     "select ID, Name, Code from tbValues where ID = '1.4'", true},
    {"QuotedTextForAnInteger", SqlStatement::Bind("insert into tbValues (ID, Name) values ('%s', '%s')", "x1", "q"),
     "insert into tbValues (ID, Name) values ('x1', 'q')", false},
    // NULL written into a text and an integer column, and compared.
    {"NullForText", WithNull("insert into tbValues (ID, Name) values (8, ", ")"),
     "insert into tbValues (ID, Name) values (8, null)", false},
    {"NullForAnInteger", WithNull("insert into tbValues (ID, Name) values (", ", 'n')"),
     "insert into tbValues (ID, Name) values (null, 'n')", false},
    {"NullCompared", WithNull("select ID, Name, Code from tbValues where Name = ", ""),
     "select ID, Name, Code from tbValues where Name = null", true},
};

class TemplateFallbackTest : public StatementTemplateTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(TemplateFallbackTest, BehavesAsTheLiteralStatement) {
  const FallbackCase& c = GetParam();
  ASSERT_EQ(Exec(plain, SqlStatement("insert into tbValues (ID, Name, Code) values (1, 'a', 'abc')")), "done");
  tr.Commit();
  const auto run = [&](Query& q) {
    std::vector<std::string> out = c.rows ? Rows(q, c.statement) : std::vector<std::string>{Exec(q, c.statement)};
    tr.Rollback();
    return out;
  };
  const std::vector<std::string> expected = run(plain);
  EXPECT_EQ(run(templated), expected);
  EXPECT_EQ(templated.SQL(), c.sql);
  EXPECT_EQ(plain.SQL(), c.sql);
}

INSTANTIATE_TEST_SUITE_P(Statements, TemplateFallbackTest, ::testing::ValuesIn(kFallbacks), CaseName());

}  // namespace

}  // namespace utimport
