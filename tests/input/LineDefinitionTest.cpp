// The definition read once a line: every field lookup and the base-table
// lists of a line come from one read of the import's rows, and must give
// what the lookups of one field at a time gave, in every state the
// definition can be in, also in a tbExportFields without its primary key
// (two rows for one name: the first that the server returns for the name
// decides). A change of the definition takes effect at the next line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/TransactionOps.h"
#include "input/FieldMapping.h"
#include "input/InputMessages.h"
#include "input/LineSplitter.h"
#include "platform/Error.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineHarness.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

// The value, or the message of the error it raised, within the current line.
std::string ValueOrError(LineHarness& h, const std::string& name) {
  try {
    return h.fields.GetFieldValue(name, 0);
  } catch (const Error& e) {
    return "error: " + e.Message();
  }
}

std::string OutOfBounds(int position, const std::string& field) {
  return "error: List index out of bounds (" + std::to_string(position) + ")" +
         Win1251(": поле \"" + field +
                 "\" импорта 4 не описано в tbExportFields (нет строки, или FieldIndex меньше 1)");
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& t : texts) joined += (joined.empty() ? "" : ",") + t;
  return joined;
}

// How tbExportFields is keyed: the reference schema's primary key, none
// (a production schema may lack it), or indexes that a name or a base-table
// selection could use instead.
struct SchemaCase {
  const char* name;
  std::vector<const char*> ddl;
};

const SchemaCase kSchemas[] = {
    {"the primary key", {}},
    {"no key", {"alter table tbExportFields drop constraint PK_TBEXPORTFIELDS"}},
    {"no key, indexes on the name and the base-table flag",
     {"alter table tbExportFields drop constraint PK_TBEXPORTFIELDS",
      "create index IX_EF_NAME on tbExportFields(FieldNameEng)",
      "create index IX_EF_BASE on tbExportFields(ExportID, BaseTable)"}},
};

class LineDefinitionTest : public ::testing::TestWithParam<SchemaCase> {
 protected:
  LineDefinitionTest() {
    for (const char* ddl : GetParam().ddl) h.Sql(ddl);
  }
  void Row(const std::string& name, const std::string& index, const std::string& required,
           const std::string& base_table = "0") {
    h.Sql("insert into tbExportFields(ExportID,FieldNameEng,FieldIndex,Required,BaseTable) values(4,'" + name + "'," +
          index + "," + required + "," + base_table + ")");
  }
  // Rows inserted and then deleted leave room that later rows may take, so
  // that the order in which the server returns rows need not be the order
  // in which they were inserted.
  void Churn(const std::string& prefix) {
    for (int i = 0; i < 30; ++i) Row(prefix + std::to_string(i), "1", "0");
    h.Sql("delete from tbExportFields where FieldNameEng starting with '" + prefix + "'");
    h.Count("select * from tbExportFields");  // lets the deleted versions be collected
  }

  LineHarness h{4};
};

TEST_P(LineDefinitionTest, EveryStateGivesWhatTheLookupOfOneFieldGave) {
  // Names stored only where the key allows it are left out with the key.
  const bool keyed = GetParam().ddl.empty();
  Row("F1", "1", "0");
  Row("lowname", "2", "0");
  Row("MiXed", "2", "0");
  Row("PAD ", "3", "0");  // a blank at the end: the comparison ignores it
  Row("NULLIDX", "null", "1");
  Row("ZEROIDX", "0", "0");
  Row("NEGIDX", "-2", "0");
  Row("REQ2", "9", "2");
  Row("REQNULL", "9", "null");
  Row("REQNEG", "9", "-1");
  Row("REQBEYOND", "9", "1");
  Row("REQEMPTY", "4", "1");
  Row("OPTEMPTY", "4", "0");
  h.Sql("insert into tbExportFields(ExportID,FieldNameEng,FieldIndex,Required) values(5,'OTHER',1,0)");
  if (!keyed) {
    Churn("CHURNA");
    Row("DUP", "2", "0");
    Churn("CHURNB");
    Row("DUP", "5", "1");
    Row("DUP", "3", "0");
    Row("F1", "5", "0");  // a second row for F1, after the first
  }
  SplitLine("v1;v2;v3;;v5", ';', h.line_values);
  h.counters.line_number = 6;
  BeginTransaction(h.dm.transaction);

  const std::string missing = "error: " + Format(kMsgRequiredFieldMissing, 6);
  const std::string empty = "error: " + Format(kMsgRequiredFieldEmpty, 6);
  const struct {
    const char* asked;
    std::string expected;
  } cases[] = {
      {"f1", keyed ? "v1" : ValueOrError(h, "F1")},
      {"lowname", OutOfBounds(-1, "LOWNAME")},
      {"MiXed", OutOfBounds(-1, "MIXED")},
      {"mixed", OutOfBounds(-1, "MIXED")},
      {"pad", "v3"},
      {"PAD ", "v3"},
      {"NULLIDX", OutOfBounds(-1, "NULLIDX")},
      {"ZEROIDX", OutOfBounds(-1, "ZEROIDX")},
      {"NEGIDX", OutOfBounds(-3, "NEGIDX")},
      {"REQ2", ""},
      {"REQNULL", ""},
      {"REQNEG", ""},
      {"REQBEYOND", missing},
      {"REQEMPTY", empty},
      {"OPTEMPTY", ""},
      {"OTHER", OutOfBounds(-1, "OTHER")},
      {"NOSUCH", OutOfBounds(-1, "NOSUCH")},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueOrError(h, c.asked), c.expected) << c.asked;

  if (!keyed) {
    // Of two or three rows for one name, the first that the name's own
    // lookup returns decides.
    for (const char* name : {"DUP", "F1"}) {
      const std::int32_t first =
          h.Int(Format("Select FieldIndex From tbExportFields where (ExportID=4) and (FieldNameEng='%s')", name));
      EXPECT_EQ(ValueOrError(h, name), "v" + std::to_string(first)) << name;
    }
  }
  EXPECT_FALSE(h.dm.definition_query.Active());
  RollbackTransaction(h.dm.transaction);
}

TEST_P(LineDefinitionTest, BaseTableListsFollowTheServersOrderOfTheBaseTableRows) {
  Row("C3", "3", "0", "1");
  Churn("CHURNA");
  Row("A1", "1", "0", "1");
  Row("NOTBASE", "2", "0", "0");
  Row("NULLBASE", "2", "0", "null");
  Row("TWOBASE", "2", "0", "2");
  Churn("CHURNB");
  Row("B2", "2", "0", "1");
  Row("low", "1", "0", "0");
  h.Sql("delete from tbExportFields where FieldNameEng='A1'");
  h.Count("select * from tbExportFields");
  Row("A1", "1", "0", "1");
  Row("D4", "4", "0", "1");
  SplitLine("x;;it's;d", ';', h.line_values);
  BeginTransaction(h.dm.transaction);
  const BaseTableLists lists = h.fields.BuildBaseTableLists();
  const std::vector<std::string> order =
      h.Texts("Select FieldNameEng From tbExportFields where (ExportID=4) and (BaseTable=1)");
  EXPECT_EQ(lists.Columns().Text(), Joined(order));
  const auto value_of = [](const std::string& column) -> std::string {
    if (column == "A1") return "'x'";
    if (column == "B2") return "null";
    if (column == "C3") return "'it''s'";
    return "'d'";
  };
  std::vector<std::string> values, assignments;
  for (const std::string& column : order) {
    values.push_back(value_of(column));
    assignments.push_back(column + "=" + value_of(column));
  }
  std::string joined_values;
  for (const std::string& v : values) joined_values += (joined_values.empty() ? "" : ", ") + v;
  EXPECT_EQ(lists.Values().Text(), joined_values);
  EXPECT_EQ(lists.Assignments().Text(), Joined(assignments));
  EXPECT_EQ(order.size(), 4u);
  // Left on q, as when it selected the rows: a failure shows it.
  EXPECT_EQ(h.dm.query.SQL(), "Select FieldNameEng From tbExportFields where (ExportID=4) and (BaseTable=1)");
  EXPECT_FALSE(h.dm.query.Active());
  RollbackTransaction(h.dm.transaction);
}

INSTANTIATE_TEST_SUITE_P(ExportFields, LineDefinitionTest, ::testing::ValuesIn(kSchemas), CaseName());

// What one definition change does to the line after it: the lines before
// read the old definition, the line after it the new one.
struct ChangeCase {
  const char* name;
  const char* change;
  std::string before;  // NUMBERA of the line "111;222;333" before the change
  std::string after;
};

const ChangeCase kChanges[] = {
    {"position moved", "update tbExportFields set FieldIndex=2 where ExportID=4 and FieldNameEng='NUMBERA'", "111",
     "222"},
    {"row removed", "delete from tbExportFields where ExportID=4 and FieldNameEng='NUMBERA'", "111",
     OutOfBounds(-1, "NUMBERA")},
    {"made required beyond the line", "update tbExportFields set FieldIndex=7, Required=1 where ExportID=4", "111",
     "error: " + Format(kMsgRequiredFieldMissing, 2)},
    {"made optional beyond the line", "update tbExportFields set FieldIndex=7 where ExportID=4", "111", ""},
};

class DefinitionChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(DefinitionChangeTest, TakesEffectAtTheNextLineAndNotWithinOne) {
  const ChangeCase& c = GetParam();
  LineHarness h(4);
  h.DefineField("NUMBERA", 1);
  h.line_values = {"111", "222", "333"};
  h.counters.line_number = 1;
  BeginTransaction(h.dm.transaction);
  EXPECT_EQ(ValueOrError(h, "NUMBERA"), c.before);
  h.Sql(c.change);  // committed by another transaction while the line runs
  EXPECT_EQ(ValueOrError(h, "NUMBERA"), c.before) << "within the line that read the definition";
  EndTransaction(h.dm.transaction);

  h.counters.line_number = 2;
  BeginTransaction(h.dm.transaction);
  EXPECT_EQ(ValueOrError(h, "NUMBERA"), c.after);
  EndTransaction(h.dm.transaction);
}

TEST_P(DefinitionChangeTest, TakesEffectAtTheNextLineOfTheSameTransactionToo) {
  // A line is known by its number as well as by its transaction: lines that
  // share one transaction (savepoints) still read the definition each.
  const ChangeCase& c = GetParam();
  LineHarness h(4);
  h.DefineField("NUMBERA", 1);
  h.line_values = {"111", "222", "333"};
  h.counters.line_number = 1;
  BeginTransaction(h.dm.transaction);
  EXPECT_EQ(ValueOrError(h, "NUMBERA"), c.before);
  h.Sql(c.change);
  h.counters.line_number = 2;
  EXPECT_EQ(ValueOrError(h, "NUMBERA"), c.after);
  RollbackTransaction(h.dm.transaction);
}

INSTANTIATE_TEST_SUITE_P(ExportFields, DefinitionChangeTest, ::testing::ValuesIn(kChanges), CaseName());

}  // namespace

}  // namespace utimport
