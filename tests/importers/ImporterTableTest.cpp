// The importers' table, which dispatch, --help, the record loop and the
// field-length table read: every import number once, and the length limits
// of the system, written out in full in its order.
#include "importers/ImporterTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "input/FieldLengths.h"

namespace utimport {

namespace {

TEST(ImporterTable, SixImportsEachOnceWithTheirBracketReads) {
  std::set<std::int32_t> numbers;
  for (const ImporterEntry& entry : Importers()) {
    EXPECT_TRUE(numbers.insert(entry.number).second) << entry.number;
    EXPECT_NE(entry.import, nullptr) << entry.number;
    EXPECT_EQ(FindImporter(entry.number), &entry);
  }
  EXPECT_EQ(numbers, (std::set<std::int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(FindImporter(7), nullptr);
  EXPECT_EQ(FindImporter(0), nullptr);
  EXPECT_EQ(FindImporter(5)->bracket_reads, BracketReads::kTermAndCurrency);
  EXPECT_EQ(FindImporter(6)->bracket_reads, BracketReads::kEmitterAgain);
  for (const std::int32_t number : {1, 2, 3, 4}) EXPECT_EQ(FindImporter(number)->bracket_reads, BracketReads::kNone);
}

TEST(ImporterTable, FieldLengthRowsAreTheSystemsInItsOrder) {
  EXPECT_EQ(FieldLengths().Rows(), (std::vector<std::string>{
                                       "1_ACCOUNTGROUPNAME=50",
                                       "1_FIO=100",
                                       "1_ADDRESS=100",
                                       "1_NUMBERA=32",
                                       "1_GNAME=100",
                                       "1_STREET=100",
                                       "1_HOUSE=10",
                                       "1_APPARTMENT=10",
                                       "1_ADDITIONALINFO=100",
                                       "2_ACCOUNTGROUPNAME=50",
                                       "2_PERSONALACCOUNT=32",
                                       "2_ORGFIO=100",
                                       "2_ORGADDRESS=100",
                                       "2_PWD=100",
                                       "2_ADDITIONALINFO=100",
                                       "3_GEOGRAPHYNAME=100",
                                       "3_INFSERVICE=72",
                                       "3_VRM=72",
                                       "3_TECHSERVICE=72",
                                       "3_CHIEFSERVICE=72",
                                       "4_NUMBERA=32",
                                       "5_GEOGRAPHYNAME=100",
                                       "5_FULLCODE=32",
                                   }));
}

}  // namespace

}  // namespace utimport
