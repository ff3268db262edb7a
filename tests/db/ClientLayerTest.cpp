// The client layer on a real embedded database: the connection's parameter
// list, rows and fields of a query, the transaction a query starts, the
// reuse of prepared statements, named parameters, the server's error texts,
// dialect 1 and Windows-1251 text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "platform/Error.h"
#include "tests/support/TestDatabase.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

// ---- parameter list -------------------------------------------------------

struct ParamStep {
  const char* name;
  const char* value;
  std::vector<std::string> after;
};

TEST(DatabaseParams, ReplaceAddAndRemoveByName) {
  const ParamStep steps[] = {
      {"lc_ctype", "WIN1251", {"lc_ctype=WIN1251"}},
      {"user_name", "SYSDBA", {"lc_ctype=WIN1251", "user_name=SYSDBA"}},
      {"password", "secret", {"lc_ctype=WIN1251", "user_name=SYSDBA", "password=secret"}},
      // A non-empty value replaces the entry of that name in its place.
      {"user_name", "OPERATOR", {"lc_ctype=WIN1251", "user_name=OPERATOR", "password=secret"}},
      // Names are matched without regard to case.
      {"LC_CTYPE", "UTF8", {"LC_CTYPE=UTF8", "user_name=OPERATOR", "password=secret"}},
      // An empty value removes the entry; removing a missing one does nothing.
      {"lc_ctype", "", {"user_name=OPERATOR", "password=secret"}},
      {"lc_ctype", "", {"user_name=OPERATOR", "password=secret"}},
      {"Password", "", {"user_name=OPERATOR"}},
      {"user_name", "", {}},
  };
  Database db;
  for (const ParamStep& s : steps) {
    db.SetParam(s.name, s.value);
    EXPECT_EQ(db.Params(), s.after) << s.name << "=" << s.value;
  }
}

TEST(DatabaseOpen, MissingFileFailsWithTheServersText) {
  TempDir dir("utnodb");
  Database db;
  db.SetDatabaseName(dir.path() + "/absent.fdb");
  db.SetParam("user_name", "SYSDBA");
  try {
    db.Open();
    FAIL() << "opening a missing database succeeded";
  } catch (const Error& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("I/O error"), std::string::npos) << text;
    EXPECT_NE(text.find(db.DatabaseName()), std::string::npos) << text;
  }
  EXPECT_FALSE(db.Connected());
}

// ---- queries on a real database ------------------------------------------

const char* const kSampleTable = R"(
CREATE TABLE tbSample (ID INTEGER, Name VARCHAR(40), Code VARCHAR(10),
                       Amount DOUBLE PRECISION, Stamp TIMESTAMP);
INSERT INTO tbSample (ID, Name, Code, Amount) VALUES (1, 'one', '12', 1.5);
INSERT INTO tbSample (ID, Name, Code, Amount) VALUES (2, 'two', 'abc', NULL);
INSERT INTO tbSample (ID, Name, Code, Amount) VALUES (3, 'три', NULL, -2.25);
)";

// A fresh database with tbSample, attached through the client layer with the
// data module's character set. The table is made before the attachment:
// isql cannot open the file while we hold it.
class ClientLayer : public ::testing::Test {
 protected:
  ClientLayer() {
    base.Exec(kSampleTable);
    db.SetDatabaseName(base.path());
    db.SetParam("user_name", "SYSDBA");
    db.SetParam("lc_ctype", "WIN1251");
    db.Open();
  }

  // Runs a query and returns its first row's first column as text.
  std::string First(const std::string& sql) {
    q.SetSQL(sql);
    q.Open();
    std::string value = q.Fields(0).AsString();
    q.Close();
    return value;
  }

  TestDatabase base;
  Database db;
  Transaction tr{db, {"read_committed", "rec_version", "nowait"}};
  Query q{tr};
};

TEST_F(ClientLayer, OpenStandsOnTheFirstRowAndLastOnTheLast) {
  q.SetSQL("select ID, Name from tbSample order by ID");
  q.Open();
  ASSERT_TRUE(q.Active());
  EXPECT_EQ(q.RecordCount(), 3u);
  EXPECT_FALSE(q.Eof());
  EXPECT_EQ(q.Fields(0).AsInteger(), 1);
  EXPECT_EQ(q.Fields(1).AsString(), "one");
  q.Next();
  EXPECT_EQ(q.Fields(0).AsInteger(), 2);
  q.Last();
  EXPECT_EQ(q.Fields(0).AsInteger(), 3);
  EXPECT_EQ(q.Fields(1).AsString(), Win1251("три"));
  q.Next();
  EXPECT_TRUE(q.Eof());
  // Past the last row every field reads NULL.
  EXPECT_TRUE(q.Fields(0).IsNull());
  EXPECT_EQ(q.Fields(0).AsInteger(), 0);
}

TEST_F(ClientLayer, FieldByNameIgnoresCaseAndRejectsUnknownNames) {
  q.SetSQL("select ID, Name, Amount from tbSample where ID = 1");
  q.Open();
  for (const char* name : {"ID", "id", "Id", "NAME", "name", "nAmE"}) {
    Field f = q.FieldByName(name);
    EXPECT_FALSE(f.IsNull()) << name;
    EXPECT_EQ(UpperCase(f.Name()), UpperCase(name));
  }
  EXPECT_EQ(q.FieldByName("name").AsString(), "one");
  EXPECT_DOUBLE_EQ(q.FieldByName("amount").AsFloat(), 1.5);
  for (const char* missing : {"Code", "NoSuchColumn", ""}) {
    EXPECT_THROW(q.FieldByName(missing), Error) << missing;
  }
}

// A column of length 0 (an empty text in the select list) is read like any
// other; the client library wants a buffer even for it.
TEST_F(ClientLayer, EmptyTextColumnReadsEmpty) {
  q.SetSQL("select '' as Nothing, Name from tbSample where ID = 1");
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_FALSE(q.Fields(0).IsNull());
  EXPECT_EQ(q.Fields(0).AsString(), "");
  EXPECT_EQ(q.Fields(1).AsString(), "one");
}

TEST_F(ClientLayer, NoRowReadsNull) {
  q.SetSQL("select ID, Name from tbSample where ID = 99");
  q.Open();
  ASSERT_TRUE(q.Active());
  EXPECT_TRUE(q.Eof());
  EXPECT_TRUE(q.FieldByName("ID").IsNull());
  EXPECT_TRUE(q.FieldByName("Name").IsNull());
  // An integer column reads 0; a text column has no whole number to give.
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 0);
  EXPECT_THROW(q.FieldByName("Name").AsInteger(), Error);
  EXPECT_EQ(q.FieldByName("Name").AsString(), "");
  // A name the result lacks is an error even without a row.
  EXPECT_THROW(q.FieldByName("Code"), Error);
}

TEST_F(ClientLayer, TextColumnReadAsInteger) {
  struct Case {
    const char* expression;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"'12'", true, 12},
      {"'-5'", true, -5},
      {"'+7'", true, 7},
      {"'abc'", false, 0},
      {"''", false, 0},
      {"'12abc'", false, 0},
      {"'1.5'", false, 0},
      {"'99999999999'", false, 0},
      {"CAST(NULL AS VARCHAR(5))", false, 0},
  };
  for (const Case& c : cases) {
    q.SetSQL(std::string("select ") + c.expression + " from RDB$DATABASE");
    q.Open();
    if (c.ok) {
      EXPECT_EQ(q.Fields(0).AsInteger(), c.value) << c.expression;
    } else {
      EXPECT_THROW(q.Fields(0).AsInteger(), Error) << c.expression;
    }
    q.Close();
  }
  // The same from a stored VARCHAR column.
  q.SetSQL("select Code from tbSample order by ID");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), 12);
  q.Next();
  EXPECT_THROW(q.Fields(0).AsInteger(), Error);
}

TEST(ClientLayerColumns, ColumnsOfOtherTypesDoNotStopTheRowsBeingRead) {
  // "Select *" reads every column of a table that the system does not own;
  // a column of a type it never reads (here a memo) must not fail the query.
  TestDatabase base;
  base.Exec(
      "CREATE TABLE tbMemo (ID INTEGER, Note BLOB SUB_TYPE 1, Name VARCHAR(10));\n"
      "INSERT INTO tbMemo VALUES (1, 'long text', 'first');\n"
      "INSERT INTO tbMemo VALUES (2, NULL, 'second');");
  Database db;
  db.SetDatabaseName(base.path());
  db.SetParam("user_name", "SYSDBA");
  db.Open();
  Transaction tr(db, {"read_committed", "rec_version", "nowait"});
  Query q(tr);
  q.SetSQL("select * from tbMemo order by ID");
  ASSERT_NO_THROW(q.Open());
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);
  EXPECT_EQ(q.FieldByName("Name").AsString(), "first");
  EXPECT_FALSE(q.FieldByName("Note").IsNull());
  // Reading such a column is what fails, with its name in the message.
  try {
    q.FieldByName("Note").AsString();
    ADD_FAILURE() << "a memo column was read";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("NOTE"), std::string::npos) << e.what();
  }
  EXPECT_THROW(q.FieldByName("Note").AsInteger(), Error);
  q.Last();
  EXPECT_EQ(q.FieldByName("Name").AsString(), "second");
  EXPECT_TRUE(q.FieldByName("Note").IsNull());
}

TEST_F(ClientLayer, QueryOrStatementStartsAnInactiveTransactionThatStaysActive) {
  struct Case {
    const char* sql;
    bool rows;
  };
  const Case cases[] = {
      {"select ID from tbSample", true},
      {"insert into tbSample (ID) values (4)", false},
      {"update tbSample set Name = 'x' where ID = 99", false},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(tr.Active()) << c.sql;
    q.SetSQL(c.sql);
    if (c.rows) {
      q.Open();
    } else {
      q.ExecSQL();
    }
    EXPECT_TRUE(tr.Active()) << c.sql;
    q.Close();
    EXPECT_TRUE(tr.Active()) << "closing the query ended the transaction: " << c.sql;
    tr.Commit();
  }
  EXPECT_EQ(First("select count(*) from tbSample"), "4");
}

TEST_F(ClientLayer, SameTextIsNotPreparedAgain) {
  const std::string a = "select Name from tbSample where ID = :id";
  const std::string b = "select count(*) from tbSample";
  EXPECT_EQ(q.PrepareCount(), 0u);
  for (int id : {1, 2, 3}) {
    q.SetSQL(a);
    q.ParamByName("id").SetInteger(id);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), Win1251(id == 1 ? "one" : id == 2 ? "two" : "три"));
  }
  EXPECT_EQ(q.PrepareCount(), 1u);
  EXPECT_EQ(First(b), "3");
  EXPECT_EQ(q.PrepareCount(), 2u);
  // A prepared statement outlives the transaction it was prepared in.
  tr.Commit();
  q.SetSQL(a);
  q.ParamByName("ID").SetInteger(2);
  q.Open();
  EXPECT_EQ(q.Fields(0).AsString(), "two");
  EXPECT_EQ(q.PrepareCount(), 2u);
  // Statements without rows are kept the same way.
  for (int id : {10, 11}) {
    q.SetSQL("insert into tbSample (ID) values (:id)");
    q.ParamByName("id").SetInteger(id);
    q.ExecSQL();
  }
  EXPECT_EQ(q.PrepareCount(), 3u);
  EXPECT_EQ(First(b), "5");
}

TEST_F(ClientLayer, CloseLetsGoOfStatementsAndOpenTransactions) {
  // The server refuses to detach with a transaction open: closing rolls back
  // what was not committed, and the statements of the old connection are
  // not used on the new one.
  q.SetSQL("insert into tbSample (ID) values (30)");
  q.ExecSQL();
  EXPECT_EQ(First("select count(*) from tbSample"), "4");
  const std::size_t prepared = q.PrepareCount();
  ASSERT_NO_THROW(db.Close());
  EXPECT_FALSE(tr.Active());
  db.Open();
  EXPECT_EQ(First("select count(*) from tbSample"), "3");
  EXPECT_EQ(q.PrepareCount(), prepared + 1);
}

TEST_F(ClientLayer, ManyTextsKeepTheRecentOnesPrepared) {
  // Importers' texts carry the line's values, so most never come back; the
  // kept statements are bounded, and a text pushed out is prepared again.
  const int kTexts = 100;
  auto text = [](int i) { return "select " + std::to_string(i) + " from RDB$DATABASE"; };
  for (int i = 0; i < kTexts; ++i) EXPECT_EQ(First(text(i)), std::to_string(i));
  EXPECT_EQ(q.PrepareCount(), static_cast<size_t>(kTexts));
  EXPECT_EQ(First(text(kTexts - 1)), std::to_string(kTexts - 1));
  EXPECT_EQ(q.PrepareCount(), static_cast<size_t>(kTexts));
  EXPECT_EQ(First(text(0)), "0");
  EXPECT_EQ(q.PrepareCount(), static_cast<size_t>(kTexts + 1));
}

TEST_F(ClientLayer, NamedParametersOfEveryKindRoundTrip) {
  q.SetSQL("insert into tbSample (ID, Amount, Stamp) values (:Id, :amount, :STAMP)");
  q.ParamByName("ID").SetInteger(-42);
  q.ParamByName("Amount").SetFloat(12.75);
  q.ParamByName("stamp").SetTimestamp({2006, 5, 31, 14, 5, 9, 250});
  q.ExecSQL();
  q.SetSQL("insert into tbSample (ID, Amount, Stamp) values (:id, :amount, :stamp)");
  q.ParamByName("id").SetInteger(43);
  q.ParamByName("amount").SetNull();
  q.ParamByName("stamp").SetNull();
  q.ExecSQL();
  tr.Commit();

  q.SetSQL("select ID, Amount, CAST(Stamp AS VARCHAR(30)) from tbSample where ID < 0");
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Fields(0).AsInteger(), -42);
  EXPECT_DOUBLE_EQ(q.Fields(1).AsFloat(), 12.75);
  EXPECT_EQ(q.Fields(2).AsString(), "31-MAY-2006 14:05:09.2500");

  q.SetSQL("select Amount, Stamp from tbSample where ID = 43");
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_TRUE(q.Fields(0).IsNull());
  EXPECT_TRUE(q.Fields(1).IsNull());

  // A timestamp read back through the layer keeps its date and time of day.
  q.SetSQL("select Stamp from tbSample where ID = :id");
  q.ParamByName("id").SetInteger(-42);
  q.Open();
  EXPECT_EQ(q.Fields(0).AsString(), "31.05.2006 14:05:09");
}

TEST_F(ClientLayer, ParameterNamesAndLiterals) {
  // Dialect 1: "note:abc" is a string literal, so ":abc" in it is no parameter.
  q.SetSQL("insert into tbSample (ID, Name, Code) values (:id, \"note:abc\", 'x:y')");
  EXPECT_THROW(q.ParamByName("abc"), Error);
  EXPECT_THROW(q.ParamByName("y"), Error);
  EXPECT_THROW(q.ParamByName("missing"), Error);
  q.ParamByName("ID").SetInteger(7);
  q.ExecSQL();
  EXPECT_EQ(First("select Name || '|' || Code from tbSample where ID = 7"), "note:abc|x:y");
}

TEST_F(ClientLayer, ErrorsCarryTheServersMessage) {
  struct Case {
    const char* sql;
    bool rows;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"select * from NoSuchTable", true, {"Table unknown", "NOSUCHTABLE"}},
      {"insert into NoSuchTable (ID) values (1)", false, {"Table unknown", "NOSUCHTABLE"}},
      {"select NoSuchColumn from tbSample", true, {"Column unknown", "NOSUCHCOLUMN"}},
      {"selct 1 from RDB$DATABASE", true, {"Token unknown"}},
      {"select GEN_ID(gnNoSuchGenerator, 1) from RDB$DATABASE", true, {"GNNOSUCHGENERATOR"}},
  };
  for (const Case& c : cases) {
    q.SetSQL(c.sql);
    try {
      if (c.rows) {
        q.Open();
      } else {
        q.ExecSQL();
      }
      ADD_FAILURE() << "no error for " << c.sql;
    } catch (const Error& e) {
      for (const std::string& text : c.texts)
        EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << c.sql << ": " << e.what();
    }
    EXPECT_FALSE(q.Active()) << c.sql;
  }
  // The connection and the transaction stay usable after the errors.
  EXPECT_EQ(First("select count(*) from tbSample"), "3");
}

TEST_F(ClientLayer, DoubleQuotedTextIsAStringLiteral) {
  EXPECT_EQ(First("select \"abc\" from RDB$DATABASE"), "abc");
  EXPECT_EQ(First("select ID from tbSample where Name = \"two\""), "2");
  EXPECT_EQ(First("select count(*) from tbSample where Name like \"%o%\""), "2");
}

TEST_F(ClientLayer, Win1251TextRoundTrip) {
  // Ё and ё lie outside the contiguous Cyrillic block of Windows-1251.
  const std::string utf8 = "Ёжик в тумане: съешь ещё булок, ёлка";
  q.SetSQL("insert into tbSample (ID, Name) values (20, '" + Win1251(utf8) + "')");
  q.ExecSQL();
  tr.Commit();
  EXPECT_EQ(First("select Name from tbSample where ID = 20"), Win1251(utf8));
  EXPECT_EQ(First("select Name from tbSample where ID = 3"), Win1251("три"));
  EXPECT_EQ(First("select ID from tbSample where Name = '" + Win1251("три") + "'"), "3");

  // Read back by an independent client: the server stored Cyrillic letters,
  // not just the bytes it was given.
  db.Close();
  EXPECT_EQ(base.QueryText("select Name from tbSample where ID = 20;"), utf8);
}

}  // namespace

}  // namespace utimport
