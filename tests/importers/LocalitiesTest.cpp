// Import 3 on a real tbGeography: where a line's locality lands in the
// hierarchy (stored codes counting as prefixes only as they stand, "%", "_"
// and trailing blanks included), how its name joins the stored names, the
// length limit of the joined name, full codes holding quotes, the lines that
// fail without leaving anything behind, and a lookup that reads no row it
// does not need. Also the removal of the name's assignment from the
// assignment list, on its own.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "importers/BaseTableLists.h"
#include "platform/Error.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineHarness.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

// ------------------------------------------------- the name's assignment

struct RemovalCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> fields;  // column, value; nullptr: NULL
  std::string list;                                         // the assignment list of the fields
  std::string expected;                                     // the list without the name's assignment
};

class RemoveAssignmentTest : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(RemoveAssignmentTest, TakesOutTheNameAndOneComma) {
  BaseTableLists lists;
  for (const auto& [column, value] : GetParam().fields) lists.Add(column, value ? value : "");
  EXPECT_EQ(lists.Assignments().Text(), GetParam().list);
  EXPECT_EQ(lists.Without("GEOGRAPHYNAME").Assignments().Text(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Import3, RemoveAssignmentTest,
    ::testing::Values(
        RemovalCase{"First",
                    {{"GEOGRAPHYNAME", "a"}, {"INFSERVICE", "b"}, {"VRM", nullptr}},
                    "GEOGRAPHYNAME='a',INFSERVICE='b',VRM=null",
                    "INFSERVICE='b',VRM=null"},
        RemovalCase{"Middle",
                    {{"INFSERVICE", "b"}, {"GEOGRAPHYNAME", "a"}, {"VRM", nullptr}},
                    "INFSERVICE='b',GEOGRAPHYNAME='a',VRM=null",
                    "INFSERVICE='b',VRM=null"},
        RemovalCase{"Last",
                    {{"INFSERVICE", "b"}, {"VRM", nullptr}, {"GEOGRAPHYNAME", "a"}},
                    "INFSERVICE='b',VRM=null,GEOGRAPHYNAME='a'",
                    "INFSERVICE='b',VRM=null"},
        RemovalCase{"Only", {{"GEOGRAPHYNAME", "a"}}, "GEOGRAPHYNAME='a'", ""},
        RemovalCase{"NullValue",
                    {{"INFSERVICE", "b"}, {"GEOGRAPHYNAME", nullptr}, {"VRM", "c"}},
                    "INFSERVICE='b',GEOGRAPHYNAME=null,VRM='c'",
                    "INFSERVICE='b',VRM='c'"},
        RemovalCase{"OnlyNull", {{"GEOGRAPHYNAME", nullptr}}, "GEOGRAPHYNAME=null", ""},
        RemovalCase{
            "ValueWithComma", {{"GEOGRAPHYNAME", "a,b"}, {"VRM", "c"}}, "GEOGRAPHYNAME='a,b',VRM='c'", "VRM='c'"},
        RemovalCase{"ValueWithDoubledQuote",
                    {{"GEOGRAPHYNAME", "it's, ok"}, {"VRM", "c"}},
                    "GEOGRAPHYNAME='it''s, ok',VRM='c'",
                    "VRM='c'"},
        RemovalCase{"ValueEndingInDoubledQuote",
                    {{"INFSERVICE", "b"}, {"GEOGRAPHYNAME", "x'"}, {"VRM", "c"}},
                    "INFSERVICE='b',GEOGRAPHYNAME='x''',VRM='c'",
                    "INFSERVICE='b',VRM='c'"},
        RemovalCase{"NameTextInsideAnotherValue",
                    {{"INFSERVICE", "see GEOGRAPHYNAME='x',y"}, {"GEOGRAPHYNAME", "a"}},
                    "INFSERVICE='see GEOGRAPHYNAME=''x'',y',GEOGRAPHYNAME='a'",
                    "INFSERVICE='see GEOGRAPHYNAME=''x'',y'"},
        RemovalCase{"NameTextOnlyInsideAValue",
                    {{"INFSERVICE", ",GEOGRAPHYNAME='x'"}, {"VRM", nullptr}},
                    "INFSERVICE=',GEOGRAPHYNAME=''x''',VRM=null",
                    "INFSERVICE=',GEOGRAPHYNAME=''x''',VRM=null"},
        RemovalCase{
            "OtherLetterCase", {{"VRM", nullptr}, {"GeographyName", "a"}}, "VRM=null,GeographyName='a'", "VRM=null"},
        RemovalCase{
            "TrailingBlankInTheName", {{"GEOGRAPHYNAME ", "a"}, {"VRM", "c"}}, "GEOGRAPHYNAME ='a',VRM='c'", "VRM='c'"},
        RemovalCase{"OnlyTheFirst",
                    {{"GEOGRAPHYNAME", "a"}, {"GEOGRAPHYNAME", "b"}},
                    "GEOGRAPHYNAME='a',GEOGRAPHYNAME='b'",
                    "GEOGRAPHYNAME='b'"},
        RemovalCase{"WholeIdentifierOnly",
                    {{"OLDGEOGRAPHYNAME", "a"}, {"GEOGRAPHYNAMES", "b"}},
                    "OLDGEOGRAPHYNAME='a',GEOGRAPHYNAMES='b'",
                    "OLDGEOGRAPHYNAME='a',GEOGRAPHYNAMES='b'"},
        RemovalCase{"NoNameColumn",
                    {{"INFSERVICE", "b"}, {"VRM", nullptr}},
                    "INFSERVICE='b',VRM=null",
                    "INFSERVICE='b',VRM=null"},
        RemovalCase{"EmptyList", {}, "", ""}),
    CaseName());

// ------------------------------------------------------------ on the table

std::string Repeat(const std::string& utf8_letter, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += utf8_letter;
  return text;
}

// 100 is the field-length table's limit of GEOGRAPHYNAME (import 3).
const std::string k69 = Repeat("ж", 69);
const std::string k70 = Repeat("ж", 70);
const std::string k30 = Repeat("к", 30);
const std::string k97 = Repeat("к", 97);
const std::string k100 = Repeat("к", 100);

// A stored locality; Code is its full code, ParentID NULL (the importer
// never looks at either). Keys above what GNGEOGRAPHYID hands out in a test.
struct Stored {
  int id;
  std::string full_code;
  std::optional<std::string> name;  // nullopt: NULL
};

// Changes to the definition of the fixture, as statements on tbExportFields.
const std::string kNameOptional =
    "update tbExportFields set Required=0 where ExportID=3 and FieldNameEng='GEOGRAPHYNAME'";
const std::string kFullCodeOptional =
    "update tbExportFields set Required=0 where ExportID=3 and FieldNameEng='FULLCODE'";
const std::string kOnlyNameInBaseTable =
    "update tbExportFields set BaseTable=0 where ExportID=3 and FieldNameEng in ('INFSERVICE','VRM')";
const std::string kNoBaseTableField = "update tbExportFields set BaseTable=0 where ExportID=3";

const std::string kFieldsButName =
    "Не определены поля базовой таблицы tbGeography для импорта \"3\", кроме GEOGRAPHYNAME";
const std::string kNoFields = "Не определены поля базовой таблицы tbGeography для импорта \"3\"";

std::string TooLong(const std::string& line_name, const std::string& stored_name) {
  return "\"" + line_name + " " + stored_name + "\" не умещается в длину поля";
}

bool DataChanging(const std::string& sql) { return sql.rfind("Update", 0) == 0 || sql.rfind("Insert", 0) == 0; }

// The definition of import 3 as the demo has it, as far as the tests need:
// the full code, then the name and two services, all three base-table
// columns. A line: full code;name;INFSERVICE;VRM.
class LocalitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.DefineField("FULLCODE", 1, true, false);
    h.DefineField("GEOGRAPHYNAME", 2, true, true);
    h.DefineField("INFSERVICE", 3, false, true);
    h.DefineField("VRM", 4, false, true);
  }

  void Prepare(const std::vector<std::string>& changes, const std::vector<Stored>& stored) {
    for (const std::string& change : changes) h.Sql(change);
    for (const Stored& s : stored)
      h.Sql(Format(
          "insert into tbGeography(GeographyID,ParentID,Code,FullCode,GeographyName) values(%d,NULL,'%s','%s',%s)",
          s.id, Quoted(s.full_code), Quoted(s.full_code), s.name ? "'" + Quoted(*s.name) + "'" : "NULL"));
  }

  // ParentID|Code|FullCode|GeographyName|INFSERVICE|VRM per row, NULL as ~,
  // in FullCode order.
  std::vector<std::string> Rows() {
    return h.Rows({.table = "tbGeography",
                   .columns = {"ParentID", "Code", "FullCode", "GeographyName", "INFSERVICE", "VRM"},
                   .order_by = "FullCode"});
  }

  // The message of the line's failure (UTF-8), after checking that it left
  // the table as it was.
  std::string Failure(const std::string& line) {
    const std::vector<std::string> before = Rows();
    const std::string message = h.Failure(line);
    EXPECT_EQ(Rows(), before);
    return message;
  }

  std::string LastSql() { return Utf8(h.dm.query.SQL()); }

  static std::string Quoted(const std::string& text) {
    std::string quoted;
    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted;
  }

  LineHarness h{3};
};

// One line on a prepared table: the rows afterwards and the one statement
// that changed them.
struct OutcomeCase {
  const char* name;
  std::vector<Stored> stored;
  std::string line;
  std::vector<std::string> rows;
  std::string sql;
  std::vector<std::string> changes = {};
};

class LocalityOutcomeTest : public LocalitiesTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(LocalityOutcomeTest, Outcome) {
  const OutcomeCase& c = GetParam();
  Prepare(c.changes, c.stored);
  h.Apply(c.line);
  EXPECT_EQ(Rows(), c.rows);
  EXPECT_EQ(LastSql(), c.sql);
}

const std::vector<Stored> k49And495 = {{101, "49", "Московская область"}, {102, "495", "Москва"}};

INSTANTIATE_TEST_SUITE_P(
    Import3, LocalityOutcomeTest,
    ::testing::Values(
        OutcomeCase{
            "BeneathTheLongestPrefix",
            k49And495,
            "4951;Зеленоград;09;100",
            {"~|49|49|Московская область|~|~", "~|495|495|Москва|~|~", "102|1|4951|Зеленоград|09|100"},
            "Insert into tbGeography(ParentID,Code,GEOGRAPHYNAME,INFSERVICE,VRM) values(102,'1','Зеленоград', '09', '100')"},
        OutcomeCase{
            "NoPrefixGoesToTheTop",
            k49And495,
            "812;Санкт-Петербург",
            {"~|49|49|Московская область|~|~", "~|495|495|Москва|~|~", "~|812|812|Санкт-Петербург|~|~"},
            "Insert into tbGeography(ParentID,Code,GEOGRAPHYNAME,INFSERVICE,VRM) values(NULL,'812','Санкт-Петербург', null, null)"},
        OutcomeCase{
            "LongerStoredCodeIsNoPrefix",
            {{101, "4951", "Зеленоград"}},
            "495;Москва",
            {"~|495|495|Москва|~|~", "~|4951|4951|Зеленоград|~|~"},
            "Insert into tbGeography(ParentID,Code,GEOGRAPHYNAME,INFSERVICE,VRM) values(NULL,'495','Москва', null, null)"},
        OutcomeCase{"ExactMatchIsUpdatedNotInserted",
                    k49And495,
                    "495;Москва;09;100",
                    {"~|49|49|Московская область|~|~", "~|495|495|Москва|09|100"},
                    "Update tbGeography set INFSERVICE='09',VRM='100' where (FullCode='495')"},
        OutcomeCase{"NameInOtherLetterCaseIsContained",
                    {{102, "495", "МОСКВА"}},
                    "495;москва;09",
                    {"~|495|495|МОСКВА|09|~"},
                    "Update tbGeography set INFSERVICE='09',VRM=null where (FullCode='495')"},
        OutcomeCase{"PartOfTheStoredNameIsContained",
                    {{102, "495", "МОСКВА"}},
                    "495;МОСК;09",
                    {"~|495|495|МОСКВА|09|~"},
                    "Update tbGeography set INFSERVICE='09',VRM=null where (FullCode='495')"},
        OutcomeCase{
            "NameIsAppended",
            {{103, "496", "Подольск"}},
            "496;Климовск;09;100",
            {"~|496|496|Подольск,Климовск|09|100"},
            "Update tbGeography set INFSERVICE='09',VRM='100', GeographyName=GeographyName||',Климовск' where (FullCode='496')"},
        OutcomeCase{
            "NameWithQuoteIsAppended",
            {{103, "496", "Подольск"}},
            "496;Д'Артаньян",
            {"~|496|496|Подольск,Д'Артаньян|~|~"},
            "Update tbGeography set INFSERVICE=null,VRM=null, GeographyName=GeographyName||',Д''Артаньян' where (FullCode='496')"},
        OutcomeCase{"JoinOfExactlyTheLimit",
                    {{103, "496", k69}},
                    "496;" + k30,
                    {"~|496|496|" + k69 + "," + k30 + "|~|~"},
                    "Update tbGeography set INFSERVICE=null,VRM=null, GeographyName=GeographyName||'," + k30 +
                        "' where (FullCode='496')"},
        OutcomeCase{"BlankStoredNameIsReplaced",
                    {{103, "496", "   "}},
                    "496;Химки;09",
                    {"~|496|496|Химки|09|~"},
                    "Update tbGeography set GeographyName='Химки',INFSERVICE='09',VRM=null where (FullCode='496')"},
        OutcomeCase{"NullStoredNameIsReplaced",
                    {{103, "496", std::nullopt}},
                    "496;Химки",
                    {"~|496|496|Химки|~|~"},
                    "Update tbGeography set GeographyName='Химки',INFSERVICE=null,VRM=null where (FullCode='496')"},
        OutcomeCase{
            "CodeBeneathAParentWithSingleQuote",
            {{104, "4'9", "Квартал"}},
            "4'95;Двор",
            {"~|4'9|4'9|Квартал|~|~", "104|5|4'95|Двор|~|~"},
            "Insert into tbGeography(ParentID,Code,GEOGRAPHYNAME,INFSERVICE,VRM) values(104,'5','Двор', null, null)"},
        OutcomeCase{
            "CodeBeneathAParentWithDoubleQuote",
            {{104, "7\"1", "Кавычка"}},
            "7\"\"12;Двор",
            {"~|7\"1|7\"1|Кавычка|~|~", "104|2|7\"12|Двор|~|~"},
            "Insert into tbGeography(ParentID,Code,GEOGRAPHYNAME,INFSERVICE,VRM) values(104,'2','Двор', null, null)"},
        OutcomeCase{
            "StoredCodeWithQuoteIsUpdated",
            {{104, "4'9", "Квартал"}},
            "4'9;Двор",
            {"~|4'9|4'9|Квартал,Двор|~|~"},
            "Update tbGeography set INFSERVICE=null,VRM=null, GeographyName=GeographyName||',Двор' where (FullCode='4''9')"},
        OutcomeCase{
            "EmptyNameAppendsALoneComma",
            {{103, "496", "Подольск"}},
            "496;\"\";09",
            {"~|496|496|Подольск,|09|~"},
            "Update tbGeography set INFSERVICE='09',VRM=null, GeographyName=GeographyName||',' where (FullCode='496')",
            {kNameOptional}},
        // Matches only a stored empty full code; with none, the update finds
        // no row and the line passes without a change.
        OutcomeCase{"EmptyFullCodeUpdatesNoRow",
                    {{102, "495", "Москва"}},
                    ";Химки;09",
                    {"~|495|495|Москва|~|~"},
                    "Update tbGeography set GeographyName='Химки',INFSERVICE='09',VRM=null where (FullCode='')",
                    {kFullCodeOptional}},
        // The name's assignment is no update's only one when no update is
        // needed: a new locality takes the name from the column list.
        OutcomeCase{"OnlyTheNameInTheBaseTableStillInserts",
                    {{102, "495", "Москва"}},
                    "4951;Зеленоград;09",
                    {"~|495|495|Москва|~|~", "102|1|4951|Зеленоград|~|~"},
                    "Insert into tbGeography(ParentID,Code,GEOGRAPHYNAME) values(102,'1','Зеленоград')",
                    {kOnlyNameInBaseTable}}),
    CaseName());

// A line that fails: its message, nothing written, and no data-changing
// statement sent.
struct FailureCase {
  const char* name;
  std::vector<Stored> stored;
  std::string line;
  std::string message;
  std::vector<std::string> changes = {};
};

class LocalityFailureTest : public LocalitiesTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LocalityFailureTest, FailsAndLeavesNothing) {
  const FailureCase& c = GetParam();
  Prepare(c.changes, c.stored);
  EXPECT_EQ(Failure(c.line), c.message);
  EXPECT_FALSE(DataChanging(LastSql())) << LastSql();
}

INSTANTIATE_TEST_SUITE_P(
    Import3, LocalityFailureTest,
    ::testing::Values(
        FailureCase{"JoinOneOverTheLimit", {{103, "496", k70}}, "496;" + k30, TooLong(k30, k70)},
        FailureCase{"DoubledQuoteCountsTwice",
                    {{103, "496", k70}},
                    "496;'" + Repeat("к", 28),
                    TooLong("''" + Repeat("к", 28), k70)},
        FailureCase{"BlankStoredNameIsCheckedToo", {{103, "496", ""}}, "496;" + k100, TooLong(k100, "")},
        FailureCase{"StoredBlanksCount", {{103, "496", "   "}}, "496;" + k97, TooLong(k97, "   ")},
        FailureCase{"OnlyNameToAssignOnAppend",
                    {{102, "495", "Москва"}},
                    "495;Химки;09",
                    kFieldsButName,
                    {kOnlyNameInBaseTable}},
        FailureCase{"OnlyNameToAssignWhenContained",
                    {{102, "495", "Москва"}},
                    "495;Москва;09",
                    kFieldsButName,
                    {kOnlyNameInBaseTable}},
        FailureCase{"OnlyNameToAssignOnReplace",
                    {{102, "495", std::nullopt}},
                    "495;Москва;09",
                    kFieldsButName,
                    {kOnlyNameInBaseTable}},
        FailureCase{"NothingToAssign", {{102, "495", "Москва"}}, "495;Химки;09", kNoFields, {kNoBaseTableField}},
        FailureCase{"NoColumnToInsert", {{102, "495", "Москва"}}, "4951;Зеленоград;09", kNoFields, {kNoBaseTableField}},
        FailureCase{
            "RequiredFullCodeEmpty", {{102, "495", "Москва"}}, "\"\";Москва", "Требуемое поле пустое в строке 1"}),
    CaseName());

// A base-table field naming a column that tbGeography lacks: the server
// refuses the statement, and its message comes through.
struct ServerErrorCase {
  const char* name;
  std::string line;
  std::string sql;
};

class LocalityServerErrorTest : public LocalitiesTest, public ::testing::WithParamInterface<ServerErrorCase> {};

TEST_P(LocalityServerErrorTest, PassesTheServersErrorOn) {
  const ServerErrorCase& c = GetParam();
  h.DefineField("NOSUCHCOLUMN", 5, false, true);
  Prepare({}, {{102, "495", "Москва"}});
  EXPECT_NE(Failure(c.line).find("NOSUCHCOLUMN"), std::string::npos);
  EXPECT_EQ(LastSql(), c.sql);
}

INSTANTIATE_TEST_SUITE_P(
    Import3, LocalityServerErrorTest,
    ::testing::Values(
        ServerErrorCase{"Insert", "812;Санкт-Петербург;;;x",
                        "Insert into tbGeography(ParentID,Code,GEOGRAPHYNAME,INFSERVICE,VRM,NOSUCHCOLUMN) "
                        "values(NULL,'812','Санкт-Петербург', null, null, 'x')"},
        ServerErrorCase{"Update", "495;Москва;;;x",
                        "Update tbGeography set INFSERVICE=null,VRM=null,NOSUCHCOLUMN='x' where (FullCode='495')"}),
    CaseName());

// A full code holding a quote: inserted by one line, then found again by
// the next, which updates the same row instead of inserting a second.
struct RepeatCase {
  const char* name;
  std::string line_code;  // as written in the line
  std::string stored;     // as stored
  std::string update;     // the second line's statement
};

class LocalityFoundAgainTest : public LocalitiesTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(LocalityFoundAgainTest, SecondLineUpdatesTheFirstLinesRow) {
  const RepeatCase& c = GetParam();
  h.Apply(c.line_code + ";Первый;1");
  EXPECT_EQ(Rows(), std::vector<std::string>{"~|" + c.stored + "|" + c.stored + "|Первый|1|~"});
  h.Apply(c.line_code + ";Второй;2");
  EXPECT_EQ(Rows(), std::vector<std::string>{"~|" + c.stored + "|" + c.stored + "|Первый,Второй|2|~"});
  EXPECT_EQ(LastSql(), c.update);
}

INSTANTIATE_TEST_SUITE_P(
    Import3, LocalityFoundAgainTest,
    ::testing::Values(
        RepeatCase{
            "DoubleQuote", "12\"\"3", "12\"3",
            "Update tbGeography set INFSERVICE='2',VRM=null, GeographyName=GeographyName||',Второй' where (FullCode='12\"3')"},
        RepeatCase{
            "SingleQuote", "12'3", "12'3",
            "Update tbGeography set INFSERVICE='2',VRM=null, GeographyName=GeographyName||',Второй' where (FullCode='12''3')"}),
    CaseName());

// Which stored locality is the line's parent, or the line's own: only a
// stored full code that is a prefix of the line's as it stands counts.
// Every case stores its localities, files a line named "Новый" and shows
// ParentID|FullCode of the row that carries that name (the stored row's own
// when the code is stored, ParentID NULL as ~).
struct PrefixCase {
  const char* name;
  std::vector<Stored> stored;
  std::string line_code;  // as written in the line
  std::string row;
};

class LocalityFilingTest : public LocalitiesTest {
 protected:
  std::vector<std::string> FiledRow(const PrefixCase& c) {
    Prepare({}, c.stored);
    h.Apply(c.line_code + ";Новый");
    return h.Rows({"tbGeography", {"ParentID", "FullCode"}, "GeographyName like '%Новый'"});
  }
};

class LocalityPrefixTest : public LocalityFilingTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(LocalityPrefixTest, FilesBeneathTheLongestLiteralPrefix) {
  EXPECT_EQ(FiledRow(GetParam()), std::vector<std::string>{GetParam().row});
}

// "%" sorts before digits and "_" after them: taken as wildcards, they were
// the last matching row.
const std::vector<Stored> kWildcards = {{101, "495", "Москва"}, {102, "4_", "Подчёркивание"}, {103, "%", "Процент"}};

const std::vector<PrefixCase> kPrefixCases = {
    PrefixCase{"UnderscoreIsNoWildcard", kWildcards, "4951", "101|4951"},
    PrefixCase{"PercentIsNoWildcard", kWildcards, "812", "~|812"},
    PrefixCase{"UnderscoreAsItself", kWildcards, "4_7", "102|4_7"},
    PrefixCase{"PercentAsItself", kWildcards, "%1", "103|%1"},
    PrefixCase{"StoredPercentCodeIsFound", kWildcards, "%", "~|%"},
    PrefixCase{"LongestOfSeveral",
               {{101, "4", "Четыре"}, {102, "49", "Область"}, {103, "495", "Москва"}},
               "49512",
               "103|49512"},
    PrefixCase{"ExactOverItsPrefixes", {{101, "49", "Область"}, {102, "495", "Москва"}}, "495", "~|495"},
    PrefixCase{"EmptyCodeIsAPrefixOfEveryCode", {{101, "", "Страна"}}, "812", "101|812"},
    // Equal in a comparison, which ignores trailing blanks, but no prefix.
    PrefixCase{"BlankCodeIsNoPrefix", {{101, "   ", "Пробелы"}}, "812", "~|812"},
    PrefixCase{"TrailingBlankIsNoPrefix", {{101, "49", "Область"}, {102, "495 ", "Пробел"}}, "4951", "101|4951"},
    PrefixCase{"TrailingBlankIsNotTheSameCode", {{102, "495 ", "Пробел"}}, "495", "~|495"},
    PrefixCase{"CyrillicCode", {{101, "Б", "Буква"}, {102, "БВ", "Две"}}, "БВГ", "102|БВГ"},
    PrefixCase{"QuotesInTheCodes", {{101, "4'", "Кавычка"}, {102, "4'\"", "Две кавычки"}}, "4'\"\"5", "102|4'\"5"}};

INSTANTIATE_TEST_SUITE_P(Import3, LocalityPrefixTest, ::testing::ValuesIn(kPrefixCases), CaseName());

// A database without the index on FullCode reads the whole table for every
// line, and files every line where the index would.
class LocalityPrefixWithoutIndexTest : public LocalityFilingTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(LocalityPrefixWithoutIndexTest, FilesWhereTheIndexWould) {
  h.Sql("drop index IX_TBGEOGRAPHY_FULLCODE");
  EXPECT_EQ(FiledRow(GetParam()), std::vector<std::string>{GetParam().row});
}

INSTANTIATE_TEST_SUITE_P(Import3, LocalityPrefixWithoutIndexTest, ::testing::ValuesIn(kPrefixCases), CaseName());

// The lookup finds its few candidates through the index on FullCode. Read
// through a LIKE whose pattern is the column, every line read every stored
// row (in the order of that index): three lines here, 600 reads. The
// attachment's counters cover every statement of the lines, the trigger's
// lookup of the parent and the update's condition included.
TEST_F(LocalitiesTest, LinesReadOnlyTheRowsTheyNeed) {
  constexpr int kStored = 200;
  for (int i = 0; i < kStored; ++i)
    h.Sql(Format("insert into tbGeography(GeographyID,Code,FullCode,GeographyName) values(%d,'%d','%d','Город %d')",
                 1000 + i, 700 + i, 700 + i, i));
  const std::string reads =
      "select coalesce(sum(r.MON$RECORD_SEQ_READS+r.MON$RECORD_IDX_READS),0) from MON$TABLE_STATS t "
      "join MON$RECORD_STATS r on r.MON$STAT_ID=t.MON$RECORD_STAT_ID where t.MON$TABLE_NAME='TBGEOGRAPHY' and "
      "t.MON$STAT_ID=(select MON$STAT_ID from MON$ATTACHMENTS where MON$ATTACHMENT_ID=CURRENT_CONNECTION)";
  const std::int32_t before = h.Int(reads);
  h.Apply("7051;Новый;09");  // beneath 705
  h.Apply("710;Другое;09");  // 710 itself
  h.Apply("80;Верхний;09");  // at the top
  EXPECT_LT(h.Int(reads) - before, kStored);
  EXPECT_EQ(h.Rows({"tbGeography", {"ParentID", "Code"}, "GeographyID<1000", "FullCode"}),
            (std::vector<std::string>{"1005|1", "~|80"}));
  EXPECT_EQ(h.Text("select GeographyName from tbGeography where FullCode='710'"), "Город 10,Другое");
}

// The event log shows the lookup as described, the line's full code between
// double quotes, when it is the statement that failed.
TEST_F(LocalitiesTest, FailedLookupIsLoggedAsDescribed) {
  h.Sql("drop table tbGeography");
  h.Sql("create table tbGeography (GeographyID integer, FullCode varchar(32))");
  EXPECT_NE(h.Failure("4'9\"\"5;Москва").find("GEOGRAPHYNAME"), std::string::npos);
  EXPECT_EQ(LastSql(),
            "Select GeographyID,GeographyName,FullCode FROM tbGeography Where (\"4'9\"\"5\" LIKE FullCode||\"%\") "
            "order by FullCode");
}

}  // namespace

}  // namespace utimport
