#include "db/SqlText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace utimport {

namespace {

struct QuoteCase {
  std::string text;
  bool trim;
  std::string expected;
};

TEST(QuoteSQLString, TrimsWhenAskedAndDoublesEverySingleQuoteOnce) {
  const QuoteCase cases[] = {
      {"  it's  ", true, "it''s"},
      {"'''", true, "''''''"},
      {"", true, ""},
      {"", false, ""},
      {"  it's  ", false, "  it''s  "},
      {"''", false, "''''"},
      {"\t\x01 a \r\n", true, "a"},
      {"no quotes", true, "no quotes"},
      {"\"double\"", true, "\"double\""},  // double quotes are left alone
      {"'edge'", true, "''edge''"},
  };
  for (const QuoteCase& c : cases) {
    EXPECT_EQ(QuoteSQLString(c.text, c.trim), c.expected) << c.text;
  }
}

struct MaskCase {
  const char* name;
  std::string sql;
  std::string expected;
};

TEST(MaskColumnValue, HidesThePasswordInTheStatementShapesOfTheImporters) {
  const MaskCase cases[] = {
      {"insert, value with doubled quotes",
       "insert into T(EmitterKCID,AccountID,A,PWD,B) values(3,-5,'x','se''cret',null)",
       "insert into T(EmitterKCID,AccountID,A,PWD,B) values(3,-5,'x',***,null)"},
      {"insert, comma and blank separators",
       "insert into tbPersonalAccounts(EmitterKCID,AccountID,PersonalAccount,PWD) "
       "values(3,-5, 'x', 'p,a)s''s')",
       "insert into tbPersonalAccounts(EmitterKCID,AccountID,PersonalAccount,PWD) "
       "values(3,-5, 'x', ***)"},
      {"insert, column first and in lower case",
       "Insert Into T (pwd, A) Values ('secret', 'a')",
       "Insert Into T (pwd, A) Values (***, 'a')"},
      {"insert, mixed case column", "insert into T(A,PwD) values('a','s')",
       "insert into T(A,PwD) values('a',***)"},
      {"insert, null password", "insert into T(A,PWD) values('a',null)",
       "insert into T(A,PWD) values('a',***)"},
      {"insert, number as password", "insert into T(PWD,A) values(-12.5,'a')",
       "insert into T(PWD,A) values(***,'a')"},
      {"insert, dialect-1 double-quoted literal", "insert into T(A,PWD) values('a',\"se\"\"c,r)et\")",
       "insert into T(A,PWD) values('a',***)"},
      {"insert, spread over lines", "insert into T(A,\r\nPWD)\r\nvalues('a',\r\n'secret')",
       "insert into T(A,\r\nPWD)\r\nvalues('a',\r\n***)"},
      {"insert, blanks and line breaks around every comma",
       "insert into T ( A ,\n PWD\t, B ) values ( 'a' ,\n 'secret'\t, 'b' )",
       "insert into T ( A ,\n PWD\t, B ) values ( 'a' ,\n ***\t, 'b' )"},
      {"insert, the column twice", "insert into T(PWD,A,PWD) values('one','a','two')",
       "insert into T(PWD,A,PWD) values(***,'a',***)"},
      {"update, quoted value",
       "Update T set A='x',PWD='se''cret',B=null  where (EmitterKCID=3) and (AccountID=-5)",
       "Update T set A='x',PWD=***,B=null  where (EmitterKCID=3) and (AccountID=-5)"},
      {"update, null value", "Update T set PWD=null  where (AccountID=1)",
       "Update T set PWD=***  where (AccountID=1)"},
      {"update, blanks around the equals sign", "update T set pwd = 'x' where (A=1)",
       "update T set pwd = *** where (A=1)"},
      {"update, line breaks around the equals sign and the comma",
       "update T set A='a'\r\n,\r\nPwd\r\n=\r\n'x'\r\n,B=1",
       "update T set A='a'\r\n,\r\nPwd\r\n=\r\n***\r\n,B=1"},
      {"update, last assignment before where without blanks", "update T set PWD='x'where(A=1)",
       "update T set PWD=***where(A=1)"},
      {"update, dialect-1 double-quoted literal", "update T set PWD=\"it's, \"\"quoted\"\"\",A=1",
       "update T set PWD=***,A=1"},
      {"update, an expression is hidden whole", "update T set PWD='se' || 'cret',A=1",
       "update T set PWD=***,A=1"},
      {"update, number", "update T set PWD=1e-5,A=1", "update T set PWD=***,A=1"},
      {"condition in a where clause", "select A from T where (PWD='x') and (B=1)",
       "select A from T where (PWD=***) and (B=1)"},
      {"the column as a double-quoted name", "update T set \"pwd\"='x',A=1",
       "update T set \"pwd\"=***,A=1"},
      {"two statements, both masked",
       "insert into T(PWD) values('one')\r\nUpdate T set PWD='two' where (A=1)",
       "insert into T(PWD) values(***)\r\nUpdate T set PWD=*** where (A=1)"},
      {"OLDPWD and PWD2 are other columns",
       "Update T set OLDPWD='x',PWD2='y' where (A=1)",
       "Update T set OLDPWD='x',PWD2='y' where (A=1)"},
      {"OLDPWD in an insert", "insert into T(OLDPWD,B) values('x','y')",
       "insert into T(OLDPWD,B) values('x','y')"},
      {"the name inside a literal is text, not a column",
       "Update T set A='PWD=''z''',PWD='s' where (B='PWD')",
       "Update T set A='PWD=''z''',PWD=*** where (B='PWD')"},
      {"a single-quoted 'PWD' is a value, not a column",
       "insert into T(A,B) values('PWD','x')", "insert into T(A,B) values('PWD','x')"},
      {"statement without the column", "select PWD from T where (A=1)",
       "select PWD from T where (A=1)"},
      {"function call as a value", "insert into T(PWD,B) values(UFLOWERCASE('Se,cret'),1)",
       "insert into T(PWD,B) values(***,1)"},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(MaskColumnValue(c.sql, "PWD"), c.expected) << c.name;
  }
}

// A statement that names the column but whose lists cannot be matched up
// (a definition with a malformed field name makes such a statement, and it
// is exactly the one that fails and is logged) hides all that may hold the
// value.
TEST(MaskColumnValue, HidesEverythingThatMayHoldTheValueWhenTheListsCannotBeRead) {
  const MaskCase cases[] = {
      {"a column name with a blank", "insert into T(ORG FIO,PWD) values('x','secret')",
       "insert into T(ORG FIO,PWD) values(***)"},
      {"a column name with a hyphen", "insert into T(PWD,ORG-FIO) values('secret','x')",
       "insert into T(PWD,ORG-FIO) values(***)"},
      {"the column as a double-quoted name", "insert into T(A,\"PWD\") values('x','secret')",
       "insert into T(A,\"PWD\") values(***)"},
      {"values list shorter than the columns", "insert into T(A,PWD) values('a')",
       "insert into T(A,PWD) values(***)"},
      {"values list longer than the columns", "insert into T(A,PWD) values('a','b','secret')",
       "insert into T(A,PWD) values(***)"},
      {"an empty element", "insert into T(A,PWD) values(,'secret')", "insert into T(A,PWD) values(***)"},
      {"unclosed values list", "insert into T(A,PWD) values('a','secret'",
       "insert into T(A,PWD) values(***"},
      {"unclosed column list", "insert into T(A,PWD values('a','secret')",
       "insert into T(***"},
      {"no values list", "insert into T(A,PWD) select 'a','secret' from RDB$DATABASE",
       "insert into T(A,PWD) ***"},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(MaskColumnValue(c.sql, "PWD"), c.expected) << c.name;
  }
}

// The insert and the update of a base table exactly as they are built from
// BuildBaseTableLists (columns joined by ",", values by ", ", assignments by
// ","), with the password first, in the middle and last among the fields,
// and values that look like the statement's own punctuation.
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

TEST(MaskColumnValue, HidesThePasswordWhereverBuildBaseTableListsPutsIt) {
  const std::vector<std::string> passwords = {
      "'secret'", "'se''cret'", "''''", "'a,b'", "'p(a)s)s'", "'1,2), (3'", "'PWD=''x'''",
      "'pwd'", "'values(1,2)'", "' where (A=1)'", "'\" \"'", "null", "'--'", "'/*'"};
  const std::vector<std::string> others = {"'PWD'", "'x,PWD=''y'''", "null", "'Ромашка'"};
  for (std::size_t position = 0; position < 3; ++position) {
    for (const std::string& password : passwords) {
      std::vector<std::string> columns = {"PERSONALACCOUNT", "ORGFIO"};
      std::vector<std::string> literals = {others[position], others[(position + 1) % others.size()]};
      columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(position), "PWD");
      std::vector<std::string> masked = literals;
      literals.insert(literals.begin() + static_cast<std::ptrdiff_t>(position), password);
      masked.insert(masked.begin() + static_cast<std::ptrdiff_t>(position), "***");
      SCOPED_TRACE("position " + std::to_string(position) + ", value " + password);
      EXPECT_EQ(MaskColumnValue(InsertOf(columns, literals), "PWD"), InsertOf(columns, masked));
      EXPECT_EQ(MaskColumnValue(UpdateOf(columns, literals), "PWD"), UpdateOf(columns, masked));
    }
  }
}

struct TextCase {
  const char* name;
  std::string text;
  std::string sql;
  std::string expected;
};

TEST(MaskColumnValueInText, HidesThePasswordThatTheErrorQuotes) {
  const std::string insert = "insert into T(A,PWD) values('Ab', 'se''cret')";
  const TextCase cases[] = {
      {"key violation quotes it as the server reads it",
       "violation of PRIMARY or UNIQUE KEY constraint \"UQ\" on table \"T\"\r\n"
       "Problematic key value is (\"PWD\" = 'se'cret')",
       insert,
       "violation of PRIMARY or UNIQUE KEY constraint \"UQ\" on table \"T\"\r\n"
       "Problematic key value is (\"PWD\" = '***')"},
      {"as written in the statement", "Token unknown - 'se''cret'", insert, "Token unknown - '***'"},
      {"every occurrence", "weak: se'cret/se'cret", insert, "weak: ***/***"},
      {"other values stay", "conversion error from string \"Ab\"", insert,
       "conversion error from string \"Ab\""},
      {"the update's value", "bad password x,y)z",
       "Update T set PWD='x,y)z',A='Ab'  where (B=1)", "bad password ***"},
      {"a double-quoted literal", "conversion error from string \"it's \"q\"\"",
       "update T set PWD=\"it's \"\"q\"\"\"", "conversion error from string \"***\""},
      {"a longer form wins over its part", "se''cret", "update T set PWD='se''cret',A='se'",
       "***"},
      {"a null password hides nothing", "null value not allowed", "update T set PWD=null",
       "null value not allowed"},
      {"no password column, nothing hidden", "error se'cret", "insert into T(A) values('se''cret')",
       "error se'cret"},
      {"a mask character in the password", "bad ***x*", "update T set PWD='*x*'", "bad *****"},
      {"values that cannot be matched up are all taken", "bad pw1", "insert into T(A,PWD) values('pw1')",
       "bad ***"},
      // The error cannot be parsed: a one-letter password costs the text its
      // letter, rather than showing the password.
      {"a one-letter password hides every such letter", "bad b", "update T set PWD='b'", "***ad ***"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(MaskColumnValueInText(c.text, c.sql, "PWD"), c.expected) << c.name;
  }
}

TEST(MaskColumnValue, UsesTheGivenMaskAndColumn) {
  EXPECT_EQ(MaskColumnValue("update T set Secret='x', A=1", "secret", "<hidden>"),
            "update T set Secret=<hidden>, A=1");
  EXPECT_EQ(MaskColumnValue("", "PWD"), "");
}

}  // namespace

}  // namespace utimport
