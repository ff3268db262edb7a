#include "platform/SqlText.h"

#include <gtest/gtest.h>

#include <string>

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
      {"insert, null password", "insert into T(A,PWD) values('a',null)",
       "insert into T(A,PWD) values('a',***)"},
      {"insert, spread over lines", "insert into T(A,\r\nPWD)\r\nvalues('a',\r\n'secret')",
       "insert into T(A,\r\nPWD)\r\nvalues('a',\r\n***)"},
      {"update, quoted value",
       "Update T set A='x',PWD='se''cret',B=null  where (EmitterKCID=3) and (AccountID=-5)",
       "Update T set A='x',PWD=***,B=null  where (EmitterKCID=3) and (AccountID=-5)"},
      {"update, null value", "Update T set PWD=null  where (AccountID=1)",
       "Update T set PWD=***  where (AccountID=1)"},
      {"update, blanks around the equals sign", "update T set pwd = 'x' where (A=1)",
       "update T set pwd = *** where (A=1)"},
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
      {"statement without the column", "select PWD from T where (A=1)",
       "select PWD from T where (A=1)"},
      {"insert without a values list is left as it is",
       "insert into T(A,PWD) select A,PWD from S", "insert into T(A,PWD) select A,PWD from S"},
      {"values list shorter than the columns", "insert into T(A,PWD) values('a')",
       "insert into T(A,PWD) values('a')"},
      {"unclosed values list is left as it is", "insert into T(A,PWD) values('a','b'",
       "insert into T(A,PWD) values('a','b'"},
      {"function call as a value", "insert into T(PWD,B) values(UFLOWERCASE('Se,cret'),1)",
       "insert into T(PWD,B) values(***,1)"},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(MaskColumnValue(c.sql, "PWD"), c.expected) << c.name;
  }
}

TEST(MaskColumnValue, UsesTheGivenMaskAndColumn) {
  EXPECT_EQ(MaskColumnValue("update T set Secret='x', A=1", "secret", "<hidden>"),
            "update T set Secret=<hidden>, A=1");
  EXPECT_EQ(MaskColumnValue("", "PWD"), "");
}

}  // namespace
