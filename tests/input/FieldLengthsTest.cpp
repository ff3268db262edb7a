#include "input/FieldLengths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace utimport {

namespace {

TEST(FieldLengths, HoldsTheSystemRowsInOrder) {
  const std::vector<std::string> expected = {
      "1_ACCOUNTGROUPNAME=50", "1_FIO=100",           "1_ADDRESS=100",
      "1_NUMBERA=32",          "1_GNAME=100",         "1_STREET=100",
      "1_HOUSE=10",            "1_APPARTMENT=10",     "1_ADDITIONALINFO=100",
      "2_ACCOUNTGROUPNAME=50", "2_PERSONALACCOUNT=32", "2_ORGFIO=100",
      "2_ORGADDRESS=100",      "2_PWD=100",           "2_ADDITIONALINFO=100",
      "3_GEOGRAPHYNAME=100",   "3_INFSERVICE=72",     "3_VRM=72",
      "3_TECHSERVICE=72",      "3_CHIEFSERVICE=72",   "4_NUMBERA=32",
      "5_GEOGRAPHYNAME=100",   "5_FULLCODE=32",
  };
  EXPECT_EQ(FieldLengths().Rows(), expected);
  EXPECT_EQ(&FieldLengths(), &FieldLengths());  // one table for the process
}

struct LimitCase {
  std::int32_t import;
  std::string name;
  int expected;
};

TEST(FieldLengths, LimitPerImportAndFieldWith90ForTheRest) {
  const LimitCase cases[] = {
      {1, "ACCOUNTGROUPNAME", 50}, {1, "HOUSE", 10},       {1, "APPARTMENT", 10},
      {2, "PWD", 100},             {2, "PERSONALACCOUNT", 32}, {3, "VRM", 72},
      {3, "GEOGRAPHYNAME", 100},   {4, "NUMBERA", 32},     {5, "FULLCODE", 32},
      {1, "PWD", 90},              // a field the table names for another import only
      {4, "STATUS", 90},           // a field the table does not name
      {6, "NUMBERA", 90},          // import 6 has no rows at all
      {0, "NUMBERA", 90},
      {1, "fio", 100},             // letter case does not matter
  };
  for (const LimitCase& c : cases) {
    EXPECT_EQ(FieldLengthLimit(c.import, c.name), c.expected) << c.import << "_" << c.name;
  }
  EXPECT_EQ(FieldLengths().Limit("3_GeographyName"), 100);
  EXPECT_EQ(FieldLengths().Limit("3_GEOGRAPHYNAME=100"), 90);  // a key, not a row
}

TEST(FieldLengthTable, FirstMatchingRowWinsAndOnlyIntegersCount) {
  const FieldLengthTable table({
      "A=5", "a=7",            // the first row of a key wins, letter case ignored
      "B=12abc", "B=3",        // the first row holds no integer: the default
      "C", "C=4",              // a row without "=" has no key
      "D=-1",
      "E=x=9",                 // the value is the text after the first "="
      "\xC0\xC1=11",           // Cyrillic keys match without regard to case
  });
  EXPECT_EQ(table.Limit("A"), 5);
  EXPECT_EQ(table.Limit("B"), FieldLengthTable::kDefaultLimit);
  EXPECT_EQ(table.Limit("C"), 4);
  EXPECT_EQ(table.Limit("D"), -1);
  EXPECT_EQ(table.Limit("E"), 90);
  EXPECT_EQ(table.Limit("\xE0\xE1"), 11);
  EXPECT_EQ(table.Limit("Z"), 90);
}

}  // namespace

}  // namespace utimport
