// The fields of a line by name, against a real tbExportFields: required and
// missing fields, names the definition does not hold, letter case, the cut to
// the length limit with its reserve and doubled quotes, how the length table
// reads its rows, the three base-table lists, and the unattended answer to
// the repeated-record question.
#include "input/FieldMapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/SqlText.h"
#include "db/TransactionOps.h"
#include "input/InputMessages.h"
#include "input/FieldLengths.h"
#include "input/LineSplitter.h"
#include "platform/Error.h"
#include "tests/support/LineHarness.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace {

// The value in quoted form (single quotes doubled, as a statement writes
// it), or the message of the error it raised.
std::string ValueOrError(LineHarness& h, const std::string& name, int reserve = 0) {
  std::string result;
  try {
    result = QuoteSQLString(h.fields.GetFieldValue(name, reserve), false);
  } catch (const Error& e) {
    result = "error: " + e.Message();
  }
  RollbackTransaction(h.dm.transaction);
  return result;
}

std::string Raised(const std::string& message) { return "error: " + message; }

// The value a quoted form stands for: each pair of single quotes made one.
std::string Unquoted(const std::string& quoted) {
  std::string value;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    value += quoted[i];
    if (quoted[i] == '\'' && i + 1 < quoted.size() && quoted[i + 1] == '\'') ++i;
  }
  return value;
}

struct ValueCase {
  const char* name;
  std::string expected;
};

TEST(GetFieldValue, FindsRequiresAndRefusesFieldsAsTheDefinitionSays) {
  LineHarness h(4);
  h.DefineField("FIRST", 1, true);
  h.DefineField("SECOND", 2);
  h.DefineField("EMPTYREQ", 3, true);
  h.DefineField("BEYONDREQ", 9, true);
  h.DefineField("BEYONDOPT", 9);
  h.Sql("insert into tbExportFields(ExportID,FieldNameEng,FieldIndex,Required) values(4,'BEYONDREQ2',9,2)");
  h.DefineField("ZEROIDX", 0);
  h.DefineField("ZEROREQ", 0, true);
  h.Sql("insert into tbExportFields(ExportID,FieldNameEng,FieldIndex,Required) values(4,'NULLIDX',null,1)");
  h.DefineField("NEGIDX", -2);
  h.DefineField("lowstored", 2);
  h.Sql("insert into tbExportFields(ExportID,FieldNameEng,FieldIndex,Required) values(5,'OTHERIMPORT',1,0)");
  SplitLine("first value ; it's ;;fourth", ';', h.line_values);
  h.counters.line_number = 7;

  // The position, then the field as asked for, upper-cased, and the import.
  const auto out_of_bounds = [](int position, const std::string& field) {
    return Raised("List index out of bounds (" + std::to_string(position) + ")" +
                  Win1251(": поле \"" + field +
                          "\" импорта 4 не описано в tbExportFields (нет строки, или FieldIndex меньше 1)"));
  };
  const ValueCase cases[] = {
      {"FIRST", "first value"},
      {"first", "first value"},
      {"FiRsT", "first value"},
      {"SECOND", "it''s"},  // in quoted form
      {"EMPTYREQ", Raised(Format(kMsgRequiredFieldEmpty, 7))},
      {"BEYONDREQ", Raised(Format(kMsgRequiredFieldMissing, 7))},
      {"BEYONDOPT", ""},
      {"BEYONDREQ2", ""},  // only 1 means required
      {"ZEROIDX", out_of_bounds(-1, "ZEROIDX")},
      {"ZEROREQ", out_of_bounds(-1, "ZEROREQ")},
      {"NULLIDX", out_of_bounds(-1, "NULLIDX")},
      {"NEGIDX", out_of_bounds(-3, "NEGIDX")},
      {"NOSUCH", out_of_bounds(-1, "NOSUCH")},
      {"OTHERIMPORT", out_of_bounds(-1, "OTHERIMPORT")},  // a row of another import is no row
      {"lowstored", out_of_bounds(-1, "LOWSTORED")},      // stored in lower case: never found
      {"LOWSTORED", out_of_bounds(-1, "LOWSTORED")},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(ValueOrError(h, c.name), c.expected) << c.name;
  EXPECT_FALSE(h.dm.definition_query.Active());
}

TEST(GetFieldValue, RequiredChecksSeeTheWholeLineBeforeTheCut) {
  LineHarness h(4);
  h.DefineField("NUMBERA", 1, true);
  h.counters.line_number = 3;
  h.line_values = {};
  EXPECT_EQ(ValueOrError(h, "NUMBERA"), Raised(Format(kMsgRequiredFieldMissing, 3)));
  h.line_values = {""};
  EXPECT_EQ(ValueOrError(h, "NUMBERA"), Raised(Format(kMsgRequiredFieldEmpty, 3)));
}

struct CutCase {
  const char* name;
  std::string value;  // in quoted form
  std::string expected;
};

TEST(GetFieldValue, CutsToTheLimitWithoutSplittingADoubledQuoteAndTrims) {
  LineHarness h(4);  // NUMBERA: limit 32; STATUS: no row, so 90
  h.DefineField("NUMBERA", 1);
  h.DefineField("STATUS", 1);
  const std::string d30(30, '5'), d31(31, '5'), d32(32, '5');
  const CutCase cases[] = {
      {"40 characters", std::string(40, '7'), std::string(32, '7')},
      {"exactly 32", d32, d32},
      {"the cut ends in a blank", d31 + " tail", d31},
      {"the limit between two quotes", d31 + "''x", d31},
      {"a doubled quote just inside", d30 + "''xyz", d30 + "''"},
      {"three quotes up to the limit", std::string(29, '5') + "''''z", std::string(29, '5') + "''"},
      {"blanks at both ends", "  12 34  ", "12 34"},
  };
  for (const CutCase& c : cases) {
    h.line_values = {Unquoted(c.value)};
    EXPECT_EQ(ValueOrError(h, "NUMBERA"), c.expected) << c.name;
  }
  h.line_values = {std::string(100, 'q')};
  EXPECT_EQ(ValueOrError(h, "STATUS"), std::string(90, 'q'));
}

struct LimitCase {
  std::int32_t import_number;
  const char* field;
  int reserve;
  std::size_t length;
};

TEST(GetFieldValue, LimitLessReserveByImportAndName) {
  const LimitCase cases[] = {
      {1, "ACCOUNTGROUPNAME", 8, 42},
      {1, "ACCOUNTGROUPNAME", 0, 50},
      {1, "AccountGroupName", 8, 42},
      {1, "HOUSE", 0, 10},
      {1, "COMMENTS", 0, 90},  // no row in the table
      {1, "PWD", 0, 90},       // a row for import 2 only
      {2, "ACCOUNTGROUPNAME", 8, 42},
      {6, "NUMBERA", 0, 90},  // import 6 has no rows at all
      {6, "ACCOUNTGROUPNAME", 8, 82},
  };
  // Cyrillic letters are one byte each in Windows-1251.
  std::string long_value;
  for (int i = 0; i < 120; ++i) long_value += Win1251("Ж");
  for (const LimitCase& c : cases) {
    LineHarness h(c.import_number);
    h.DefineField(UpperCase(c.field), 1);
    h.line_values = {long_value};
    EXPECT_EQ(ValueOrError(h, c.field, c.reserve), long_value.substr(0, c.length))
        << c.import_number << " " << c.field << " reserve " << c.reserve;
  }
}

TEST(FieldLengthTable, FirstMatchingRowWinsAndOnlyIntegersCount) {
  const FieldLengthTable table({
      "A=5", "a=7",      // the first row of a key wins, letter case ignored
      "B=12abc", "B=3",  // the first row holds no integer: the default
      "C", "C=4",        // a row without "=" has no key
      "D=-1",
      "E=x=9",        // the value is the text after the first "="
      "\xC0\xC1=11",  // Cyrillic keys match without regard to case
  });
  EXPECT_EQ(table.Limit("A"), 5);
  EXPECT_EQ(table.Limit("B"), FieldLengthTable::kDefaultLimit);
  EXPECT_EQ(table.Limit("C"), 4);
  EXPECT_EQ(table.Limit("D"), -1);
  EXPECT_EQ(table.Limit("E"), 90);
  EXPECT_EQ(table.Limit("\xE0\xE1"), 11);
  EXPECT_EQ(table.Limit("Z"), 90);
  EXPECT_EQ(table.Limit("A=5"), 90);  // a key, not a row
}

TEST(CutToLength, KeepsWholeDoubledQuotes) {
  const struct {
    std::string value;
    int keep;
    std::string expected;
  } cases[] = {
      {"abc", 5, "abc"}, {"abcdef", 3, "abc"}, {"ab''cd", 3, "ab"}, {"ab''cd", 4, "ab''"}, {"a''''b", 4, "a''"},
      {"''''", 3, "''"}, {"abc", 0, ""},       {"abc", -2, ""},     {"a b", 2, "a "},  // trimming is the caller's
  };
  // The value and the result in quoted form, as the limit counts them.
  for (const auto& c : cases)
    EXPECT_EQ(QuoteSQLString(std::string(CutToLength(Unquoted(c.value), c.keep)), false), c.expected)
        << c.value << " " << c.keep;
}

TEST(BuildBaseTableLists, ThreeShapesInOneOrder) {
  LineHarness h(9);
  h.DefineField("A", 1, false, true);
  h.DefineField("B", 2, false, true);
  h.DefineField("C", 3, false, true);
  h.DefineField("D", 4);
  SplitLine("x;;it's;not a column", ';', h.line_values);
  const BaseTableLists lists = h.fields.BuildBaseTableLists();
  EXPECT_EQ(lists.Columns().Text(), "A,B,C");
  EXPECT_EQ(lists.Values().Text(), "'x', null, 'it''s'");
  EXPECT_EQ(lists.Assignments().Text(), "A='x',B=null,C='it''s'");
  EXPECT_FALSE(h.dm.query.Active());
  RollbackTransaction(h.dm.transaction);
}

TEST(BuildBaseTableLists, OneFieldAndNoField) {
  LineHarness h(9);
  h.DefineField("ORGFIO", 1, false, true);
  h.DefineField("OTHER", 2);
  h.DefineField("THIRD", 3, false, false);
  h.line_values = {Win1251("Ромашка"), "y", "z"};
  const BaseTableLists one = h.fields.BuildBaseTableLists();
  EXPECT_EQ(Utf8(one.Columns().Text()), "ORGFIO");
  EXPECT_EQ(Utf8(one.Values().Text()), "'Ромашка'");
  EXPECT_EQ(Utf8(one.Assignments().Text()), "ORGFIO='Ромашка'");

  h.Sql("update tbExportFields set BaseTable=0 where ExportID=9");
  h.Sql("insert into tbExportFields(ExportID,FieldNameEng,FieldIndex,BaseTable) values(8,'ELSEWHERE',1,1)");
  RollbackTransaction(h.dm.transaction);  // the next line reads the changed definition
  const BaseTableLists none = h.fields.BuildBaseTableLists();
  EXPECT_EQ(none.Columns().Text(), "");
  EXPECT_EQ(none.Values().Text(), "");
  EXPECT_EQ(none.Assignments().Text(), "");
  RollbackTransaction(h.dm.transaction);
}

TEST(BuildBaseTableLists, RaisesWhatGetFieldValueRaisesAndClosesQ) {
  const struct {
    const char* name;
    std::string sql;
    std::string message;
  } cases[] = {
      {"required base field missing",
       "insert into tbExportFields(ExportID,FieldNameEng,FieldIndex,Required,BaseTable) values(9,'FAR',5,1,1)",
       Format(kMsgRequiredFieldMissing, 4)},
      {"base field stored in lower case",
       "insert into tbExportFields(ExportID,FieldNameEng,FieldIndex,Required,BaseTable) values(9,'low',1,0,1)",
       "List index out of bounds (-1)" +
           Win1251(": поле \"LOW\" импорта 9 не описано в tbExportFields (нет строки, или FieldIndex меньше 1)")},
  };
  for (const auto& c : cases) {
    LineHarness h(9);
    h.DefineField("A", 1, false, true);
    h.Sql(c.sql);
    h.line_values = {"x"};
    h.counters.line_number = 4;
    std::string message;
    try {
      h.fields.BuildBaseTableLists();
    } catch (const Error& e) {
      message = e.Message();
    }
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_FALSE(h.dm.query.Active()) << c.name;
    EXPECT_FALSE(h.dm.definition_query.Active()) << c.name;
    RollbackTransaction(h.dm.transaction);
  }
}

TEST(AskDuplicateAction, SkipAllOnceSetOtherwiseReplaceAllAndNothingChanges) {
  LineHarness h(1);
  const struct {
    bool skip_all, replace_all;
    const char* caption;
    int answers;
    int expected;
  } cases[] = {
      // 2 is replace all, 8 skip all.
      {false, false, "MavoAdmin", 31, 2},
      {true, false, "MavoAdmin", 31, 8},
      {true, true, "MavoAdmin", 31, 8},
      {false, true, "", 0, 2},
      {true, false, "", 4, 8},
  };
  for (const auto& c : cases) {
    h.answers.skip_all = c.skip_all;
    h.answers.replace_all = c.replace_all;
    h.answers.stopped = false;
    EXPECT_EQ(h.fields.AskDuplicateAction(c.caption, "?", c.answers), c.expected);
    EXPECT_EQ(h.answers.skip_all, c.skip_all);
    EXPECT_EQ(h.answers.replace_all, c.replace_all);
    EXPECT_FALSE(h.answers.stopped);
  }
}

}  // namespace

}  // namespace utimport
