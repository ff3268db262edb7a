// Import 1 on a real database: the three paths and their outcomes, the
// repeated-number question, groups, values and keys, account numbers, and
// lines that fail.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "importers/ImporterMessages.h"
#include "input/InputMessages.h"
#include "platform/Error.h"
#include "tests/importers/AccountTestSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineHarness.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

// Emitter 3 and an empty gnAccountGroupID: the first new group is keyed
// 1 + 3 * 65536. The first new value is 1, the first new account -1.
constexpr int kNewGroup = 196609;
constexpr int kNewValue = 1;
constexpr int kNewAccount = -1;
// The stored group and value of the seeded accounts.
constexpr int kOldGroup = 10;
constexpr int kOldValue = 20;

// A line of the definition below: account number, group, number, then the
// address (town, street, house, flat, note) and the FIO base-table column.
std::string Line(const std::string& account, const std::string& group, const std::string& number,
                 const std::string& street = "Ленина", const std::string& fio = "Сидоров") {
  return account + ";" + group + ";" + number + ";Город;" + street + ";1;2;инфо;" + fio;
}

class SubscribersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.SetOption("KCNAME", "3");
    h.SetOption("TARIFPOLITIC", "7");
    h.DefineField("ACCOUNTGTS", 1, false, true);
    h.DefineField("ACCOUNTGROUPNAME", 2, true);
    h.DefineField("NUMBERA", 3);
    h.DefineField("GNAME", 4);
    h.DefineField("STREET", 5);
    h.DefineField("HOUSE", 6);
    h.DefineField("APPARTMENT", 7);
    h.DefineField("ADDITIONALINFO", 8);
    h.DefineField("FIO", 9, false, true);
    h.ReadReferences();
  }

  // Accounts 101 (number 555) and 102 (number 777) of emitter 3 in group 10
  // with value 20. 5551001 is stored twice: for 101, and with authorisation
  // type 5 for a foreign account 900; 101 also has a row of type 5.
  void SeedAccounts() {
    h.Sql(
        "insert into tbAccountGroups(AccountGroupID,AccountGroupName,AuthorizationTypeID,TarifPoliticID) values(10,'Старая',0,7)");
    h.Sql(
        "insert into tbAccountValues(AccountValueID,AccountValueName,AccountTypeID,StartAvans) values(20,'номинал_Старая',2,100)");
    for (int account : {101, 102})
      h.Sql(Format(
          "insert into tbAccounts(EmitterKCID,AccountID,ACCOUNTVALUEID,ACCOUNTGROUPID,FIO) values(3,%d,20,10,'Счет ГТС')",
          account));
    h.Sql("insert into tbGts(EmitterKCID,AccountID,AccountGts,FIO) values(3,101,555,'Иванов')");
    h.Sql("insert into tbGts(EmitterKCID,AccountID,AccountGts,FIO) values(3,102,777,'Петров')");
    AddPhone(101, "5551001", 0);
    AddPhone(101, "5559009", 5);
    AddPhone(102, "5552002", 0);
    AddPhone(900, "5551001", 5);
  }

  void AddPhone(int account, const std::string& number, int authorization_type) {
    h.Sql(Format(
        "insert into tbPhones(EmitterKCID,AccountID,NumberA,Street,AuthorizationTypeID) values(3,%d,'%s','Старая',%d)",
        account, number, authorization_type));
  }

  // account|number|authorisation type|street, by account and number.
  std::vector<std::string> Phones() {
    return h.Rows({.table = "tbPhones",
                   .columns = {"AccountID", "NumberA", "AuthorizationTypeID", "Street"},
                   .order_by = "AccountID,NumberA,AuthorizationTypeID"});
  }

  // AccountGts|FIO of the account's tbGts row.
  std::string Gts(int account) {
    return h.Row({"tbGts", {"AccountGts", "FIO"}, Format("EmitterKCID=3 and AccountID=%d", account)});
  }

  // ACCOUNTGROUPID|ACCOUNTVALUEID of the account.
  std::string GroupAndValue(int account) {
    return h.Row(
        {"tbAccounts", {"ACCOUNTGROUPID", "ACCOUNTVALUEID"}, Format("EmitterKCID=3 and AccountID=%d", account)});
  }

  // The message of the error that Apply raises, in UTF-8.
  std::string Failure(const std::string& line) { return h.Failure(line); }

  LineHarness h{1};
};

// ---- the outcome table --------------------------------------------------

struct Outcome {
  const char* name;
  std::string line;
  int account_used;
  int accounts;                // rows of tbAccounts afterwards
  bool lines_group_and_value;  // the used account has the line's group and value
  std::string gts;             // AccountGts|FIO of the used account
  std::vector<std::string> phones;
};

class SubscriberOutcomeTest : public SubscribersTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(SubscriberOutcomeTest, WritesWhatThePathPrescribes) {
  const Outcome& o = GetParam();
  SeedAccounts();
  h.Apply(o.line);
  EXPECT_EQ(h.Count("select AccountID from tbAccounts"), o.accounts);
  const int group = o.lines_group_and_value ? kNewGroup : kOldGroup;
  const int value = o.lines_group_and_value ? kNewValue : kOldValue;
  EXPECT_EQ(GroupAndValue(o.account_used), Format("%d|%d", group, value));
  EXPECT_EQ(Gts(o.account_used), o.gts);
  EXPECT_EQ(Phones(), o.phones);
}

INSTANTIATE_TEST_SUITE_P(
    Import1, SubscriberOutcomeTest,
    ::testing::Values(
        Outcome{"A_AccountFound",
                Line("777", "Новая", "5553003"),
                102,
                2,
                true,
                "777|Петров",
                {"101|5551001|0|Старая", "101|5559009|5|Старая", "102|5552002|0|Старая", "102|5553003|0|Ленина",
                 "900|5551001|5|Старая"}},
        Outcome{"A_AccountNotFound",
                Line("888", "Новая", "5553003"),
                kNewAccount,
                3,
                true,
                "888|Сидоров",
                {"-1|5553003|0|Ленина", "101|5551001|0|Старая", "101|5559009|5|Старая", "102|5552002|0|Старая",
                 "900|5551001|5|Старая"}},
        // Every row of the number takes the address, the foreign one included.
        Outcome{"B_AccountUnchanged",
                Line("555", "Новая", "5551001"),
                101,
                2,
                true,
                "555|Сидоров",
                {"101|5551001|0|Ленина", "101|5559009|5|Старая", "102|5552002|0|Старая", "900|5551001|5|Ленина"}},
        // Only the type-0 row moves; the target keeps its group and value.
        Outcome{"B_ChangedToStoredAccount",
                Line("777", "Новая", "5551001"),
                102,
                2,
                false,
                "777|Сидоров",
                {"101|5559009|5|Старая", "102|5551001|0|Ленина", "102|5552002|0|Старая", "900|5551001|5|Старая"}},
        Outcome{"B_ChangedToNewAccount",
                Line("888", "Новая", "5551001"),
                kNewAccount,
                3,
                true,
                "888|Сидоров",
                {"-1|5551001|0|Ленина", "101|5559009|5|Старая", "102|5552002|0|Старая", "900|5551001|5|Старая"}},
        // Every row of the account goes, whatever its authorisation type.
        Outcome{"C_AccountFound",
                Line("555", "Новая", ""),
                101,
                2,
                true,
                "555|Иванов",
                {"102|5552002|0|Старая", "900|5551001|5|Старая"}},
        Outcome{"C_AccountNotFound",
                Line("888", "Новая", ""),
                kNewAccount,
                3,
                true,
                "888|Сидоров",
                {"101|5551001|0|Старая", "101|5559009|5|Старая", "102|5552002|0|Старая", "900|5551001|5|Старая"}}),
    CaseName());

// ---- the repeated-number question ---------------------------------------

TEST_F(SubscribersTest, FirstStoredNumberSetsReplaceAllAndLaterOnesAreReplaced) {
  SeedAccounts();
  ASSERT_FALSE(h.answers.replace_all);
  h.Apply(Line("555", "Новая", "5551001", "Первая"));
  EXPECT_TRUE(h.answers.replace_all);
  h.Apply(Line("777", "Новая", "5552002", "Вторая"));
  EXPECT_EQ(h.Text("select Street from tbPhones where NumberA='5551001' and AuthorizationTypeID=0"), "Первая");
  EXPECT_EQ(h.Text("select Street from tbPhones where NumberA='5552002'"), "Вторая");
  EXPECT_FALSE(h.answers.skip_all);
  EXPECT_FALSE(h.answers.stopped);
}

TEST_F(SubscribersTest, SkipAllLeavesAStoredNumberAndReplaceAllComesFirst) {
  SeedAccounts();
  const std::vector<std::string> before = Snapshot(h);
  h.answers.skip_all = true;
  h.Apply(Line("777", "Новая", "5551001"));
  EXPECT_EQ(Snapshot(h), before);
  // Import 1 tests replace_all before skip_all.
  h.answers.replace_all = true;
  h.Apply(Line("777", "Новая", "5551001"));
  EXPECT_EQ(h.Int("select AccountID from tbPhones where NumberA='5551001' and AuthorizationTypeID=0"), 102);
}

class SubscriberAnswerTest : public SubscribersTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(SubscriberAnswerTest, ActsOnTheAnswer) {
  const Answer& a = GetParam();
  SeedAccounts();
  FixedAnswer answering(h.fields, a.answer);
  h.line_fields = &answering;
  const std::vector<std::string> before = Snapshot(h);
  h.Apply(Line("777", "Новая", "5551001"));
  EXPECT_EQ(answering.asked, 1);
  EXPECT_EQ(answering.caption, "MavoAdmin");
  EXPECT_EQ(Utf8(answering.question), "Телефонный номер повторился!\r\nЧто делать с информацией об абоненте из файла?");
  EXPECT_EQ(answering.answers, 31);
  if (a.replaced)  // the line's number went to account 102
    EXPECT_EQ(h.Int("select AccountID from tbPhones where NumberA='5551001' and AuthorizationTypeID=0"), 102);
  else
    EXPECT_EQ(Snapshot(h), before);
  ExpectFlags(h.answers, a);
}

INSTANTIATE_TEST_SUITE_P(Import1, SubscriberAnswerTest, ::testing::ValuesIn(kAnswers), CaseName());

TEST_F(SubscribersTest, NoQuestionForANewNumberOrALineWithoutOne) {
  SeedAccounts();
  FixedAnswer answering(h.fields, 16);
  h.line_fields = &answering;
  h.Apply(Line("777", "Новая", "5553003"));
  h.Apply(Line("555", "Новая", ""));
  EXPECT_EQ(answering.asked, 0);
  EXPECT_FALSE(h.answers.stopped);
}

// ---- the group lookup as sent --------------------------------------------

struct LookupSpelling {
  const char* name;
  std::string number;  // picks the path
  std::string blanks;  // before "and"
};

class SubscriberLookupSpellingTest : public SubscribersTest, public ::testing::WithParamInterface<LookupSpelling> {};

// A stored group that makes UFLOWERCASE fail leaves the lookup as the last
// statement sent, as the event log would show it.
TEST_P(SubscriberLookupSpellingTest, PathBHasTwoBlanksBeforeAnd) {
  const LookupSpelling& c = GetParam();
  SeedAccounts();
  h.Sql("create exception Boom 'boom'");
  h.Sql(
      "alter function UFLOWERCASE(S varchar(255)) returns varchar(255) as begin if (S = 'Взрыв') then exception Boom; return lower(S); end");
  h.Sql("insert into tbAccountGroups(AccountGroupID,AccountGroupName,AuthorizationTypeID) values(60,'Взрыв',0)");
  Failure(Line("555", "Новая", c.number));
  EXPECT_EQ(Utf8(h.dm.query.SQL()),
            "SELECT AccountGroupID From tbAccountGroups where (UFLOWERCASE(AccountGroupName)='новая')" + c.blanks +
                "and (AuthorizationTypeID=0)");
}

INSTANTIATE_TEST_SUITE_P(Import1, SubscriberLookupSpellingTest,
                         ::testing::Values(LookupSpelling{"A", "5553003", " "}, LookupSpelling{"B", "5551001", "  "},
                                           LookupSpelling{"C", "", " "}),
                         CaseName());

// ---- groups, values, keys, new accounts ---------------------------------

struct GroupCase {
  const char* name;
  std::string stored;  // the stored group 50
  int stored_type;
  std::string line;
  bool found;
};

class SubscriberGroupTest : public SubscribersTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(SubscriberGroupTest, FindsItsOwnGroupWhateverTheLetterCase) {
  const GroupCase& g = GetParam();
  h.Sql(Format(
      "insert into tbAccountGroups(AccountGroupID,AccountGroupName,AuthorizationTypeID,TarifPoliticID) values(50,'%s',%d,1)",
      g.stored, g.stored_type));
  h.Apply(Line("888", g.line, ""));
  if (g.found) {
    EXPECT_EQ(h.Int("select ACCOUNTGROUPID from tbAccounts where AccountID=-1"), 50);
    EXPECT_EQ(h.Count("select AccountGroupID from tbAccountGroups"), 1);
  } else {
    EXPECT_EQ(h.Int("select ACCOUNTGROUPID from tbAccounts where AccountID=-1"), kNewGroup);
    // Stored in the line's letter case, for subscribers, with the default policy.
    EXPECT_EQ(h.Row({"tbAccountGroups",
                     {"AccountGroupName", "AuthorizationTypeID", "TarifPoliticID"},
                     Format("AccountGroupID=%d", kNewGroup)}),
              g.line + "|0|7");
  }
}

INSTANTIATE_TEST_SUITE_P(Import1, SubscriberGroupTest,
                         ::testing::Values(GroupCase{"SameCase", "Золото", 0, "Золото", true},
                                           GroupCase{"StoredUpper", "ЗОЛОТО", 0, "золото", true},
                                           GroupCase{"StoredLower", "золото", 0, "ЗоЛоТо", true},
                                           GroupCase{"LetterYo", "ЁЛКА", 0, "ёлка", true},
                                           GroupCase{"Latin", "Gold Plus", 0, "GOLD plus", true},
                                           GroupCase{"OrganisationsGroup", "ЗОЛОТО", 5, "Золото", false},
                                           GroupCase{"OtherName", "Золото", 0, "Серебро", false}),
                         CaseName());

TEST_F(SubscribersTest, ValueNameIsLookedUpAsItIs) {
  h.Sql("insert into tbAccountValues(AccountValueID,AccountValueName) values(30,'номинал_льготный')");
  h.Sql("insert into tbAccountValues(AccountValueID,AccountValueName) values(31,'номинал_Льготный')");
  h.Apply(Line("888", "Льготный", ""));
  EXPECT_EQ(h.Int("select ACCOUNTVALUEID from tbAccounts where AccountID=-1"), 31);
  h.Apply(Line("889", "ЛЬГОТНЫЙ", ""));
  EXPECT_EQ(h.Row({"tbAccountValues",
                   {"AccountValueName", "AccountTypeID", "StartAvans"},
                   Format("AccountValueID=%d", kNewValue)}),
            "номинал_ЛЬГОТНЫЙ|2|100");
  EXPECT_EQ(h.Int("select ACCOUNTVALUEID from tbAccounts where AccountID=-2"), kNewValue);
}

TEST_F(SubscribersTest, LongGroupNameIsWholeInTheGroupAndCutInTheValue) {
  const std::string name50 = "Абвгдеёжзийклмнопрстуфхцчшщъыьэюя0123456789abcdefg";
  ASSERT_EQ(Win1251(name50).size(), 50u);
  h.Apply(Line("888", name50 + "XYZ", ""));
  EXPECT_EQ(h.Text("select AccountGroupName from tbAccountGroups"), name50);
  EXPECT_EQ(h.Text("select AccountValueName from tbAccountValues"), "номинал_" + Utf8(Win1251(name50).substr(0, 42)));
}

// New accounts of group "Новая" on an empty database, after the setup: the
// keys they get and the groups and values stored.
struct KeyCase {
  const char* name;
  std::vector<std::string> setup;
  std::vector<std::string> accounts;        // the lines' account numbers, one line each
  std::vector<std::string> keys;            // ACCOUNTGROUPID|ACCOUNTVALUEID, by AccountID descending
  std::vector<std::string> groups, values;  // the keys stored
};

class SubscriberKeyTest : public SubscribersTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SubscriberKeyTest, NewAccountsGetTheKeysOfTheirNewRows) {
  const KeyCase& c = GetParam();
  for (const std::string& statement : c.setup) h.Sql(statement);
  for (const std::string& account : c.accounts) h.Apply(Line(account, "Новая", ""));
  EXPECT_EQ(
      h.Rows({.table = "tbAccounts", .columns = {"ACCOUNTGROUPID", "ACCOUNTVALUEID"}, .order_by = "AccountID desc"}),
      c.keys);
  EXPECT_EQ(h.Texts("select AccountGroupID from tbAccountGroups order by 1"), c.groups);
  EXPECT_EQ(h.Texts("select AccountValueID from tbAccountValues order by 1"), c.values);
}

INSTANTIATE_TEST_SUITE_P(
    Import1, SubscriberKeyTest,
    ::testing::Values(
        // The generator's next value, then the emitter times 65536.
        KeyCase{"NewGroupKeyCombinesGeneratorAndEmitter",
                {"set generator gnAccountGroupID to 16"},
                {"888"},
                {"196625|1"},
                {"196625"},
                {"1"}},
        // Another connection may draw from the generators between the insert
        // and the reading of the key; the key is the new row's all the same.
        KeyCase{"NewKeysAreReadBackNotTakenFromTheGenerators",
                {"set generator gnAccountGroupID to 16", "set generator gnAccountValueID to 40",
                 "create trigger DrawGroups for tbAccountGroups active after insert as declare variable g integer; "
                 "begin g = gen_id(gnAccountGroupID, 5); end",
                 "create trigger DrawValues for tbAccountValues active after insert as declare variable g integer; "
                 "begin g = gen_id(gnAccountValueID, 5); end"},
                {"888"},
                {"196625|41"},
                {"196625"},
                {"41"}},
        // A server whose lower-casing differs from ours never finds the
        // group, not even right after the insert: the generator's current
        // value is the key. The value is found by its name as it is.
        KeyCase{"GroupTheLookupCannotFindTakesTheGeneratorsKey",
                {"alter function UFLOWERCASE(S varchar(255)) returns varchar(255) as begin return S; end"},
                {"888", "889"},
                {"196609|1", "196610|1"},
                {"196609", "196610"},
                {"1"}}),
    CaseName());

TEST_F(SubscribersTest, NewAccountIsAGtsAccountWithItsUpdateRowReset) {
  h.Apply(Line("888", "Новая", "5553003"));
  EXPECT_EQ(h.Row({"tbAccounts", {"EmitterKCID", "FIO", "ROUMINGMODE", "MAXCONNECTIONS"}, "AccountID=-1"}),
            "3|Счет ГТС|0|1");
  // The database's trigger adds the row as not yet active (-10).
  EXPECT_EQ(h.Row({"tbAccountsUpdate", {"Status", "Summ"}, "EmitterKCID=3 and AccountID=-1"}), "0|0");
  EXPECT_EQ(h.Int("select gen_id(gnTmpAccountID,0) from rdb$database"), -1);
  h.Apply(Line("889", "Новая", "5553004"));
  EXPECT_TRUE(h.Exists("select 1 from tbAccounts where AccountID=-2"));
}

// ---- account numbers ----------------------------------------------------

struct NumberCase {
  const char* name;
  std::string account;
  int account_used;  // the account the new number went to
};

class SubscriberNumberTest : public SubscribersTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(SubscriberNumberTest, AccountNumberIsWrittenAsTheIntegerItHolds) {
  const NumberCase& c = GetParam();
  SeedAccounts();
  h.Apply(Line(c.account, "Новая", "5553003"));
  EXPECT_EQ(h.Int("select AccountID from tbPhones where NumberA='5553003'"), c.account_used);
}

INSTANTIATE_TEST_SUITE_P(Import1, SubscriberNumberTest,
                         ::testing::Values(NumberCase{"Plain", "555", 101}, NumberCase{"LeadingZeros", "000555", 101},
                                           NumberCase{"PlusSign", "+777", 102},
                                           NumberCase{"NewNegative", "-42", kNewAccount}),
                         CaseName());

TEST_F(SubscribersTest, NegativeAccountNumberIsStoredAndFoundAgain) {
  h.Apply(Line("-42", "Новая", "5553003"));
  h.Apply(Line("-42", "Новая", "5553004"));
  EXPECT_EQ(Gts(kNewAccount), "-42|Сидоров");
  EXPECT_EQ(h.Count("select NumberA from tbPhones where AccountID=-1"), 2);
}

struct BadNumber {
  const char* name;
  std::string account;
  std::string number;  // picks the path: new (A), stored (B) or none (C)
  std::string message;
};

class SubscriberBadNumberTest : public SubscribersTest, public ::testing::WithParamInterface<BadNumber> {};

TEST_P(SubscriberBadNumberTest, FailsTheLineAndLeavesNothing) {
  const BadNumber& c = GetParam();
  SeedAccounts();
  const std::vector<std::string> before = Snapshot(h);
  EXPECT_EQ(Failure(Line(c.account, "Новая", c.number)), c.message);
  EXPECT_EQ(Snapshot(h), before);
  EXPECT_EQ(h.dm.query.SQL().find("AccountGts=" + Win1251(c.account)), std::string::npos) << "sent to the server";
}

const std::string kNotWhole = Utf8(kMsgSubscriberAccountNotWhole);
const std::string kMissing = Utf8(kMsgSubscriberAccountMissing);

INSTANTIATE_TEST_SUITE_P(
    Import1, SubscriberBadNumberTest,
    ::testing::Values(BadNumber{"Letters_A", "12a", "5553003", Format(kNotWhole, "12a")},
                      BadNumber{"Letters_C", "12a", "", Format(kNotWhole, "12a")},
                      BadNumber{"Fraction", "1.5", "5553003", Format(kNotWhole, "1.5")},
                      BadNumber{"Hexadecimal", "0x1F", "5553003", Format(kNotWhole, "0x1F")},
                      BadNumber{"Exponent", "1e3", "5553003", Format(kNotWhole, "1e3")},
                      BadNumber{"SignOnly", "-", "5553003", Format(kNotWhole, "-")},
                      BadNumber{"TwoSigns", "+-5", "5553003", Format(kNotWhole, "+-5")},
                      BadNumber{"InnerBlank", "12 3", "5553003", Format(kNotWhole, "12 3")},
                      BadNumber{"Statement", "1) or (1=1", "5553003", Format(kNotWhole, "1) or (1=1")},
                      BadNumber{"Beyond32Bits", "2147483648", "5553003", Format(kNotWhole, "2147483648")},
                      // The quote arrives doubled, as every value of the line.
                      BadNumber{"Quote", "12'", "5553003", Format(kNotWhole, "12''")},
                      // Moving the number deletes it first; the rollback brings it back.
                      BadNumber{"Letters_BMove", "12a", "5551001", Format(kNotWhole, "12a")},
                      BadNumber{"Empty_A", "", "5553003", kMissing}, BadNumber{"Empty_C", "", "", kMissing}),
    CaseName());

TEST_F(SubscribersTest, LargestAndSmallestWholeNumbersAreAccepted) {
  h.Apply(Line("2147483647", "Новая", ""));
  h.Apply(Line("-2147483648", "Новая", ""));
  EXPECT_EQ(h.Texts("select AccountGts from tbGts order by AccountGts"),
            (std::vector<std::string>{"-2147483648", "2147483647"}));
}

// The number's account has no tbGts row under this emitter, so its stored
// account number counts as 0.
struct NoGtsCase {
  const char* name;
  std::string account;
  int owner;  // of the number afterwards
};

class SubscriberNoGtsTest : public SubscribersTest, public ::testing::WithParamInterface<NoGtsCase> {
 protected:
  void StoreNumberOfAnAccountWithoutGtsRow() {
    SeedAccounts();
    h.Sql("insert into tbAccounts(EmitterKCID,AccountID,ACCOUNTVALUEID,ACCOUNTGROUPID) values(3,104,20,10)");
    h.Sql("insert into tbGts(EmitterKCID,AccountID,AccountGts) values(4,104,999)");  // another emitter's
    AddPhone(104, "5554004", 0);
  }
};

TEST_P(SubscriberNoGtsTest, NumberStaysOnlyForAccountNumberZero) {
  const NoGtsCase& c = GetParam();
  StoreNumberOfAnAccountWithoutGtsRow();
  h.Apply(Line(c.account, "Новая", "5554004"));
  EXPECT_EQ(h.Rows({"tbPhones", {"AccountID", "Street"}, "NumberA='5554004'"}),
            std::vector<std::string>{Format("%d|Ленина", c.owner)});
}

INSTANTIATE_TEST_SUITE_P(Import1, SubscriberNoGtsTest,
                         ::testing::Values(NoGtsCase{"Zero", "0", 104}, NoGtsCase{"Empty", "", 104},
                                           // The lookup of the target does not select by emitter.
                                           NoGtsCase{"OtherEmittersNumber", "999", 104},
                                           NoGtsCase{"StoredAccount", "555", 101},
                                           NoGtsCase{"NewAccount", "888", kNewAccount}),
                         CaseName());

// An account number that is not a whole number is not taken as 0, which
// would keep the number with an account that has no tbGts row here.
TEST_F(SubscriberNoGtsTest, AccountNumberThatIsNotWholeFailsTheLine) {
  StoreNumberOfAnAccountWithoutGtsRow();
  const std::vector<std::string> before = Snapshot(h);
  EXPECT_EQ(Failure(Line("12a", "Новая", "5554004")), Format(kNotWhole, "12a"));
  EXPECT_EQ(Snapshot(h), before);
}

// ---- failed lines -------------------------------------------------------

// A line that fails on the seeded accounts: its message, and nothing of it
// left behind.
struct FailureCase {
  const char* name;
  std::vector<std::string> setup;
  std::string line;
  std::string message;  // UTF-8
};

class SubscriberFailureTest : public SubscribersTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SubscriberFailureTest, FailsTheLineAndLeavesNothing) {
  const FailureCase& c = GetParam();
  SeedAccounts();
  for (const std::string& statement : c.setup) h.Sql(statement);
  const std::vector<std::string> before = Snapshot(h);
  EXPECT_EQ(Failure(c.line), c.message);
  EXPECT_EQ(Snapshot(h), before);
}

const std::string kNoBaseTableField = "update tbExportFields set BaseTable=0 where ExportID=1";

INSTANTIATE_TEST_SUITE_P(
    Import1, SubscriberFailureTest,
    ::testing::Values(
        // A new account needs its tbGts row: the group, value and account made
        // before the failure go with the rollback.
        FailureCase{"NoBaseTableFieldsNewAccount",
                    {kNoBaseTableField},
                    Line("888", "Новая", "5553003"),
                    Format(Utf8(kMsgNoBaseTableFields), "tbGts", 1)},
        // Keeping a stored number updates the row.
        FailureCase{"NoBaseTableFieldsNumberKept",
                    {kNoBaseTableField},
                    Line("555", "Новая", "5551001"),
                    Format(Utf8(kMsgNoBaseTableFields), "tbGts", 1)},
        FailureCase{
            "RequiredGroupNameMissing", {}, Line("888", "", "5553003"), Format(Utf8(kMsgRequiredFieldEmpty), 1)}),
    CaseName());

// A stored account with a new number needs neither its tbGts row nor the
// base-table fields.
TEST_F(SubscribersTest, DefinitionWithoutBaseTableFieldsTakesANewNumberOfAStoredAccount) {
  SeedAccounts();
  h.Sql(kNoBaseTableField);
  h.Apply(Line("555", "Новая", "5553003"));
  EXPECT_EQ(h.Int("select AccountID from tbPhones where NumberA='5553003'"), 101);
}

TEST_F(SubscribersTest, ServerErrorLateInTheLineLeavesNothing) {
  SeedAccounts();
  h.DefineField("NOSUCHCOLUMN", 10, false, true);
  const std::vector<std::string> before = Snapshot(h);
  EXPECT_FALSE(Failure(Line("888", "Новая", "5551001") + ";x").empty());
  EXPECT_EQ(Snapshot(h), before);
}

// The statement that a failed line's entry shows is the last one set on q.
// The line reads its definition elsewhere (on definition_query, once), so a failure before
// any statement of the line shows what was there before, and a failure while
// the base-table lists are built shows their statement, as when that
// statement selected the base-table fields itself.
struct LoggedStatementCase {
  const char* name;
  std::string line;
  std::string statement;  // the text left on q
};

const LoggedStatementCase kLoggedStatements[] = {
    {"group name missing after the account lookup", Line("888", "", "5553003"),
     "Select AccountGts,AccountID From tbGts where (AccountGts=888)"},
    {"required base-table field empty, new account", Line("888", "Новая", "5553003", "Ленина", ""),
     "Select FieldNameEng From tbExportFields where (ExportID=1) and (BaseTable=1)"},
    {"required base-table field empty, number kept", Line("555", "Новая", "5551001", "Ленина", ""),
     "Select FieldNameEng From tbExportFields where (ExportID=1) and (BaseTable=1)"},
};

class SubscriberLoggedStatementTest : public SubscribersTest,
                                      public ::testing::WithParamInterface<LoggedStatementCase> {};

TEST_P(SubscriberLoggedStatementTest, IsTheStatementLastSetOnQ) {
  SeedAccounts();
  h.Sql("update tbExportFields set Required=1 where ExportID=1 and FieldNameEng='FIO'");
  h.answers.replace_all = true;  // a stored number is replaced without a question
  EXPECT_FALSE(Failure(GetParam().line).empty());
  EXPECT_EQ(h.dm.query.SQL(), GetParam().statement);
}

INSTANTIATE_TEST_SUITE_P(Import1, SubscriberLoggedStatementTest, ::testing::ValuesIn(kLoggedStatements), CaseName());

}  // namespace

}  // namespace utimport
