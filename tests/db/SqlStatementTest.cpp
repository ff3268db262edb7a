// A statement as template and values: its text as the log shows it, the
// template the server may get, the password hidden by its column in the
// text and in an error that quotes it.
#include "db/SqlStatement.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "importers/BaseTableLists.h"
#include "platform/Error.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

// The value written to a base-table column.
SqlValue For(const char* column, SqlValue value) {
  value.column = column;
  return value;
}

// A statement from its pieces: texts of its own and values.
SqlStatement Of(std::initializer_list<std::variant<const char*, SqlValue>> pieces) {
  SqlStatement s;
  for (const auto& piece : pieces) {
    if (const auto* text = std::get_if<const char*>(&piece))
      s.AppendText(*text);
    else
      s.AppendValue(std::get<SqlValue>(piece));
  }
  return s;
}

struct RenderCase {
  const char* name;
  SqlStatement statement;
  std::string text;  // as the log shows it
  std::string tmpl;  // as the server may get it
};

TEST(SqlStatement, RendersItsValuesAsTheStatementWasAlwaysWritten) {
  const SqlStatement columns("A,B");
  const RenderCase cases[] = {
      {"text with quotes of both kinds", SqlStatement::Bind("select 1 from T where (A='%s')", "it's \"x\""),
       "select 1 from T where (A='it''s \"x\"')", "select 1 from T where (A=?)"},
      {"only quotes", SqlStatement::Bind("values('%s')", "'''"), "values('''''''')", "values(?)"},
      {"empty text", SqlStatement::Bind("values('%s')", ""), "values('')", "values(?)"},
      {"whole numbers, negative and beyond 32 bits",
       SqlStatement::Bind("where (A=%d) and (B=%s) and (C=%d)", -5, 0, std::int64_t{12345678901}),
       "where (A=-5) and (B=0) and (C=12345678901)", "where (A=?) and (B=?) and (C=?)"},
      {"a number run into the keyword after it", SqlStatement::Bind("set C=%dwhere (A=%d)", 4, 1), "set C=4where (A=1)",
       "set C=?where (A=?)"},
      {"constant text around a value is part of it", SqlStatement::Bind(Win1251("values(%d,'зона%d')"), 7, 7),
       Win1251("values(7,'зона7')"), "values(?,?)"},
      {"a comma before the value", SqlStatement::Bind("set N=N||',%s'", "a'b"), "set N=N||',a''b'", "set N=N||?"},
      {"constant literals stay the template's own", SqlStatement::Bind("values(%d,0,'Fixed',1) where (X='')", 3),
       "values(3,0,'Fixed',1) where (X='')", "values(?,0,'Fixed',1) where (X='')"},
      {"double quotes: a string in dialect 1", SqlStatement::Bind("Where (\"%s\" LIKE FullCode||\"%%\")", "a'b\"c"),
       "Where (\"a'b\"\"c\" LIKE FullCode||\"%\")", "Where (? LIKE FullCode||\"%\")"},
      {"per cent signs", SqlStatement::Bind("a %% b '%%%s' %x", "c"), "a % b '%c' %x", "a % b ? %x"},
      {"named parameters stay", SqlStatement::Bind("values('%s',%d,:dt)", ":PWD", 1), "values(':PWD',1,:dt)",
       "values(?,?,:dt)"},
      {"lists spliced in with their values",
       SqlStatement::Bind("insert into T(E,%s) values(%d,%s)", columns, 3,
                          Of({For("A", SqlText("x")), ", ", For("B", SqlNull())})),
       "insert into T(E,A,B) values(3,'x', null)", "insert into T(E,A,B) values(?,?, ?)"},
      {"a quote in a comment opens no literal",
       SqlStatement::Bind("select A -- it's\nfrom T where (A='%s') /* 'x' */", "y"),
       "select A -- it's\nfrom T where (A='y') /* 'x' */", "select A -- it's\nfrom T where (A=?) /* 'x' */"},
      {"no values", SqlStatement("select 1 from RDB$DATABASE"), "select 1 from RDB$DATABASE",
       "select 1 from RDB$DATABASE"},
  };
  for (const RenderCase& c : cases) {
    EXPECT_EQ(c.statement.Text(), c.text) << c.name;
    EXPECT_EQ(c.statement.Template(), c.tmpl) << c.name;
  }
}

TEST(SqlStatement, RefusesTemplatesItCannotFill) {
  EXPECT_THROW(SqlStatement::Bind("where A=%s", "text outside quotes"), Error);
  EXPECT_THROW(SqlStatement::Bind("where A='%s'", SqlStatement("x")), Error);
  EXPECT_THROW(SqlStatement::Bind("where A=%d and B=%d", 1), Error);
  EXPECT_THROW(SqlStatement::Bind("where A=%d", 1, 2), Error);
  EXPECT_THROW(SqlStatement::Bind("where A='%s", "open"), Error);
}

struct MaskCase {
  const char* name;
  SqlStatement statement;
  std::string expected;
};

TEST(SqlStatementMask, HidesThePasswordInTheStatementShapesOfTheImporters) {
  const MaskCase cases[] = {
      {"insert, value with doubled quotes",
       Of({"insert into T(EmitterKCID,AccountID,A,PWD,B) values(", SqlWholeNumber(3), ",", SqlWholeNumber(-5), ",",
           For("A", SqlText("x")), ",", For("PWD", SqlText("se'cret")), ",", For("B", SqlNull()), ")"}),
       "insert into T(EmitterKCID,AccountID,A,PWD,B) values(3,-5,'x',***,null)"},
      {"insert, comma and blank separators",
       Of({"insert into tbPersonalAccounts(EmitterKCID,AccountID,PersonalAccount,PWD) values(", SqlWholeNumber(3), ",",
           SqlWholeNumber(-5), ", ", For("PersonalAccount", SqlText("x")), ", ", For("PWD", SqlText("p,a)s's")), ")"}),
       "insert into tbPersonalAccounts(EmitterKCID,AccountID,PersonalAccount,PWD) values(3,-5, 'x', ***)"},
      {"insert, column first and in lower case",
       Of({"Insert Into T (pwd, A) Values (", For("pwd", SqlText("secret")), ", ", For("A", SqlText("a")), ")"}),
       "Insert Into T (pwd, A) Values (***, 'a')"},
      {"insert, mixed case column",
       Of({"insert into T(A,PwD) values(", For("A", SqlText("a")), ",", For("PwD", SqlText("s")), ")"}),
       "insert into T(A,PwD) values('a',***)"},
      {"insert, null password",
       Of({"insert into T(A,PWD) values(", For("A", SqlText("a")), ",", For("PWD", SqlNull()), ")"}),
       "insert into T(A,PWD) values('a',***)"},
      {"insert, number as password",
       Of({"insert into T(PWD,A) values(", For("PWD", SqlWholeNumber(-12)), ",", For("A", SqlText("a")), ")"}),
       "insert into T(PWD,A) values(***,'a')"},
      {"insert, dialect-1 double-quoted literal",
       Of({"insert into T(A,PWD) values(", For("A", SqlText("a")), ",", For("PWD", SqlText("se\"c,r)et", '"')), ")"}),
       "insert into T(A,PWD) values('a',***)"},
      {"insert, spread over lines",
       Of({"insert into T(A,\r\nPWD)\r\nvalues(", For("A", SqlText("a")), ",\r\n", For("PWD", SqlText("secret")), ")"}),
       "insert into T(A,\r\nPWD)\r\nvalues('a',\r\n***)"},
      {"insert, blanks and line breaks around every comma",
       Of({"insert into T ( A ,\n PWD\t, B ) values ( ", For("A", SqlText("a")), " ,\n ", For("PWD", SqlText("secret")),
           "\t, ", For("B", SqlText("b")), " )"}),
       "insert into T ( A ,\n PWD\t, B ) values ( 'a' ,\n ***\t, 'b' )"},
      {"insert, the column twice",
       Of({"insert into T(PWD,A,PWD) values(", For("PWD", SqlText("one")), ",", For("A", SqlText("a")), ",",
           For("PWD", SqlText("two")), ")"}),
       "insert into T(PWD,A,PWD) values(***,'a',***)"},
      {"update, quoted value",
       Of({"Update T set A=", For("A", SqlText("x")), ",PWD=", For("PWD", SqlText("se'cret")),
           ",B=", For("B", SqlNull()), "  where (EmitterKCID=", SqlWholeNumber(3),
           ") and (AccountID=", SqlWholeNumber(-5), ")"}),
       "Update T set A='x',PWD=***,B=null  where (EmitterKCID=3) and (AccountID=-5)"},
      {"update, null value", Of({"Update T set PWD=", For("PWD", SqlNull()), "  where (AccountID=1)"}),
       "Update T set PWD=***  where (AccountID=1)"},
      {"update, blanks around the equals sign", Of({"update T set pwd = ", For("pwd", SqlText("x")), " where (A=1)"}),
       "update T set pwd = *** where (A=1)"},
      {"update, line breaks around the equals sign and the comma",
       Of({"update T set A=", For("A", SqlText("a")), "\r\n,\r\nPwd\r\n=\r\n", For("Pwd", SqlText("x")), "\r\n,B=1"}),
       "update T set A='a'\r\n,\r\nPwd\r\n=\r\n***\r\n,B=1"},
      {"update, last assignment before where without blanks",
       Of({"update T set PWD=", For("PWD", SqlText("x")), "where(A=1)"}), "update T set PWD=***where(A=1)"},
      {"update, dialect-1 double-quoted literal",
       Of({"update T set PWD=", For("PWD", SqlText("it's, \"quoted\"", '"')), ",A=1"}), "update T set PWD=***,A=1"},
      {"update, number", Of({"update T set PWD=", For("PWD", SqlWholeNumber(1)), ",A=1"}), "update T set PWD=***,A=1"},
      {"condition in a where clause", Of({"select A from T where (PWD=", For("PWD", SqlText("x")), ") and (B=1)"}),
       "select A from T where (PWD=***) and (B=1)"},
      {"the column as a double-quoted name", Of({"update T set \"pwd\"=", For("\"pwd\"", SqlText("x")), ",A=1"}),
       "update T set \"pwd\"=***,A=1"},
      {"two statements, both masked",
       Of({"insert into T(PWD) values(", For("PWD", SqlText("one")),
           ")\r\nUpdate T set PWD=", For("PWD", SqlText("two")), " where (A=1)"}),
       "insert into T(PWD) values(***)\r\nUpdate T set PWD=*** where (A=1)"},
      {"OLDPWD and PWD2 are other columns",
       Of({"Update T set OLDPWD=", For("OLDPWD", SqlText("x")), ",PWD2=", For("PWD2", SqlText("y")), " where (A=1)"}),
       "Update T set OLDPWD='x',PWD2='y' where (A=1)"},
      {"OLDPWD in an insert",
       Of({"insert into T(OLDPWD,B) values(", For("OLDPWD", SqlText("x")), ",", For("B", SqlText("y")), ")"}),
       "insert into T(OLDPWD,B) values('x','y')"},
      {"a quoted 'PWD' is a value, not a column",
       Of({"insert into T(A,B) values(", For("A", SqlText("PWD")), ",", For("B", SqlText("x")), ")"}),
       "insert into T(A,B) values('PWD','x')"},
      {"the name inside a value is text, not a column",
       Of({"Update T set A=", For("A", SqlText("PWD='z'")), ",PWD=", For("PWD", SqlText("s")),
           " where (B=", SqlText("PWD"), ")"}),
       "Update T set A='PWD=''z''',PWD=*** where (B='PWD')"},
      {"a value without a column is no password", Of({"select PWD from T where (A=", SqlWholeNumber(1), ")"}),
       "select PWD from T where (A=1)"},
      // A field name that is not a plain identifier: the server refuses the
      // statement, which is then logged; the value of a name that holds
      // PWD as a word is hidden, the others are not.
      {"a column name with a blank",
       Of({"insert into T(ORG FIO,PWD) values(", For("ORG FIO", SqlText("x")), ",", For("PWD", SqlText("secret")),
           ")"}),
       "insert into T(ORG FIO,PWD) values('x',***)"},
      {"a name with PWD among its words",
       Of({"update T set A-PWD=", For("A-PWD", SqlText("secret")), ",PWD X=", For("PWD X", SqlText("y")),
           ",B=", For("B", SqlText("z"))}),
       "update T set A-PWD=***,PWD X=***,B='z'"},
  };
  for (const MaskCase& c : cases) EXPECT_EQ(c.statement.MaskedText("PWD"), c.expected) << c.name;
}

// The insert and the update of a base table exactly as the importers build
// them from the base-table lists, with the password first, in the middle and
// last among the fields, and values that look like the statement's own
// punctuation.
std::string InsertOf(const std::vector<std::string>& columns, const std::vector<std::string>& literals) {
  std::string c, v;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    c += (i ? "," : "") + columns[i];
    v += (i ? ", " : "") + literals[i];
  }
  return "insert into tbPersonalAccounts(EmitterKCID,AccountID," + c + ") values(3,-1," + v + ")";
}

std::string UpdateOf(const std::vector<std::string>& columns, const std::vector<std::string>& literals) {
  std::string a;
  for (std::size_t i = 0; i < columns.size(); ++i) a += (i ? "," : "") + columns[i] + "=" + literals[i];
  return "Update tbPersonalAccounts set " + a + "  where (EmitterKCID=3) and (AccountID=-1)";
}

std::string Literal(const std::string& value) {
  return value.empty() ? "null" : SqlStatement::Bind("'%s'", value).Text();
}

TEST(SqlStatementMask, HidesThePasswordWhereverTheBaseTableListsPutIt) {
  const std::vector<std::string> passwords = {"secret",   "se'cret", "'",   "a,b",         "p(a)s)s",
                                              "1,2), (3", "PWD='x'", "pwd", "values(1,2)", " where (A=1)",
                                              "\" \"",    "",        "--",  "/*"};
  const std::vector<std::string> others = {"PWD", "x,PWD='y'", "", Win1251("Ромашка")};
  for (std::size_t position = 0; position < 3; ++position) {
    for (const std::string& password : passwords) {
      std::vector<std::string> columns = {"PERSONALACCOUNT", "ORGFIO"};
      std::vector<std::string> values = {others[position], others[(position + 1) % others.size()]};
      columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(position), "PWD");
      values.insert(values.begin() + static_cast<std::ptrdiff_t>(position), password);
      BaseTableLists lists;
      std::vector<std::string> literals, masked;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        lists.Add(columns[i], values[i]);
        literals.push_back(Literal(values[i]));
        masked.push_back(columns[i] == "PWD" ? "***" : Literal(values[i]));
      }
      const SqlStatement insert =
          SqlStatement::Bind("insert into tbPersonalAccounts(EmitterKCID,AccountID,%s) values(%d,%d,%s)",
                             lists.Columns(), 3, -1, lists.Values());
      const SqlStatement update = SqlStatement::Bind(
          "Update tbPersonalAccounts set %s  where (EmitterKCID=%d) and (AccountID=%d)", lists.Assignments(), 3, -1);
      SCOPED_TRACE("position " + std::to_string(position) + ", value " + password);
      EXPECT_EQ(insert.Text(), InsertOf(columns, literals));
      EXPECT_EQ(update.Text(), UpdateOf(columns, literals));
      EXPECT_EQ(insert.MaskedText("PWD"), InsertOf(columns, masked));
      EXPECT_EQ(update.MaskedText("PWD"), UpdateOf(columns, masked));
    }
  }
}

struct TextCase {
  const char* name;
  std::string text;
  SqlStatement statement;
  std::string expected;
};

TEST(SqlStatementMask, HidesThePasswordThatTheErrorQuotes) {
  const SqlStatement insert =
      Of({"insert into T(A,PWD) values(", For("A", SqlText("Ab")), ", ", For("PWD", SqlText("se'cret")), ")"});
  const TextCase cases[] = {
      {"key violation quotes it as the server reads it",
       "violation of PRIMARY or UNIQUE KEY constraint \"UQ\" on table \"T\"\r\n"
       "Problematic key value is (\"PWD\" = 'se'cret')",
       insert,
       "violation of PRIMARY or UNIQUE KEY constraint \"UQ\" on table \"T\"\r\n"
       "Problematic key value is (\"PWD\" = '***')"},
      {"as written in the statement", "Token unknown - 'se''cret'", insert, "Token unknown - '***'"},
      {"every occurrence", "weak: se'cret/se'cret", insert, "weak: ***/***"},
      {"other values stay", "conversion error from string \"Ab\"", insert, "conversion error from string \"Ab\""},
      {"the update's value", "bad password x,y)z",
       Of({"Update T set PWD=", For("PWD", SqlText("x,y)z")), ",A=", For("A", SqlText("Ab")), "  where (B=1)"}),
       "bad password ***"},
      {"a double-quoted literal", "conversion error from string \"it's \"q\"\"",
       Of({"update T set PWD=", For("PWD", SqlText("it's \"q\"", '"'))}), "conversion error from string \"***\""},
      {"a longer form wins over its part", "se''cret",
       Of({"update T set PWD=", For("PWD", SqlText("se'cret")), ",A=", For("A", SqlText("se"))}), "***"},
      {"a null password hides nothing", "null value not allowed", Of({"update T set PWD=", For("PWD", SqlNull())}),
       "null value not allowed"},
      {"no password column, nothing hidden", "error se'cret",
       Of({"insert into T(A) values(", For("A", SqlText("se'cret")), ")"}), "error se'cret"},
      {"a mask character in the password", "bad ***x*", Of({"update T set PWD=", For("PWD", SqlText("*x*"))}),
       "bad *****"},
      // The error cannot be parsed: a one-letter password costs the text its
      // letter, rather than showing the password.
      {"a one-letter password hides every such letter", "bad b", Of({"update T set PWD=", For("PWD", SqlText("b"))}),
       "***ad ***"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.statement.MaskedIn(c.text, "PWD"), c.expected) << c.name;
}

TEST(SqlStatementMask, UsesTheGivenMaskAndColumn) {
  const SqlStatement s = Of({"update T set Secret=", For("Secret", SqlText("x")), ", A=1"});
  EXPECT_EQ(s.MaskedText("secret", "<hidden>"), "update T set Secret=<hidden>, A=1");
  EXPECT_EQ(s.MaskedIn("x is bad", "SECRET", "<hidden>"), "<hidden> is bad");
  EXPECT_EQ(SqlStatement().MaskedText("PWD"), "");
}

TEST(NamesColumn, AWordOfTheNameWithoutRegardToCase) {
  const struct {
    const char* name;
    bool names;
  } cases[] = {
      {"PWD", true},
      {"pwd", true},
      {"PwD ", true},
      {"\"PWD\"", true},
      {"ORG PWD", true},
      {"A,PWD", true},
      {"OLDPWD", false},
      {"PWD2", false},
      {"PWD_X", false},
      {"", false},
      {"P WD", false},
      // A Windows-1251 letter is no part of a name for the server: it ends
      // the word before it.
      {"ЯPWD", true},
      {"PWDя", true},
      {"ПАРОЛЬ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesColumn(Win1251(c.name), "PWD"), c.names) << c.name;
}

}  // namespace

}  // namespace utimport
