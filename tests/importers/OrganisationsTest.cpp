// Import 2 on a real database: new and repeated personal accounts, the
// repeated-account question, organisations' own groups, and lines that fail.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "importers/ImporterMessages.h"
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
// 1 + 3 * 65536. The first new account is -1.
constexpr int kNewGroup = 196609;
constexpr int kNewAccount = -1;

// A line of the definition below: personal account, group, then the
// organisation's name and address (base-table columns).
std::string Line(const std::string& personal_account, const std::string& group, const std::string& name = "ООО Ромашка",
                 const std::string& address = "Москва") {
  return personal_account + ";" + group + ";" + name + ";" + address;
}

class OrganisationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.SetOption("KCNAME", "3");
    h.SetOption("TARIFPOLITIC", "7");
    h.DefineField("PERSONALACCOUNT", 1, true, true);
    h.DefineField("ACCOUNTGROUPNAME", 2, true);
    h.DefineField("ORGFIO", 3, false, true);
    h.DefineField("ORGADDRESS", 4, false, true);
    h.ReadReferences();
  }

  // PersonalAccount|ORGFIO|ORGADDRESS of the emitter's account.
  std::string Personal(int account, int emitter = 3) {
    return h.Row({"tbPersonalAccounts",
                  {"PersonalAccount", "ORGFIO", "ORGADDRESS"},
                  Format("EmitterKCID=%d and AccountID=%d", emitter, account)});
  }

  // ACCOUNTGROUPID|ACCOUNTVALUEID of the new account.
  std::string GroupAndValue() {
    return h.Row({"tbAccounts", {"ACCOUNTGROUPID", "ACCOUNTVALUEID"}, Format("AccountID=%d", kNewAccount)});
  }

  std::string Failure(const std::string& line) { return h.Failure(line); }

  LineHarness h{2};
};

TEST_F(OrganisationsTest, NewPersonalAccountMakesAnOrganisationsAccount) {
  h.Apply(Line("ЛС-1", "Банки"));
  EXPECT_EQ(h.Row({"tbAccounts", {"EmitterKCID", "FIO", "ROUMINGMODE", "MAXCONNECTIONS"}, "AccountID=-1"}),
            "3|Счет Организаций|0|1");
  EXPECT_EQ(h.Row({"tbAccountsUpdate", {"Status", "Summ"}, "EmitterKCID=3 and AccountID=-1"}), "0|0");
  EXPECT_EQ(Personal(kNewAccount), "ЛС-1|ООО Ромашка|Москва");
  EXPECT_EQ(h.Row({"tbAccountGroups", {"AccountGroupName", "AuthorizationTypeID", "TarifPoliticID"}}), "Банки|5|7");
  EXPECT_EQ(GroupAndValue(), Format("%d|1", kNewGroup));
  EXPECT_EQ(h.Row({"tbAccountValues", {"AccountValueName", "AccountTypeID", "StartAvans"}}), "номинал_Банки|2|100");
}

TEST_F(OrganisationsTest, RepeatedAccountHasOnlyItsBaseTableColumnsReplaced) {
  h.Apply(Line("ЛС-1", "Банки"));
  ASSERT_FALSE(h.answers.replace_all);
  h.Apply(Line("ЛС-1", "Страховые", "ООО Лютик", "Казань"));
  EXPECT_TRUE(h.answers.replace_all);
  EXPECT_EQ(Personal(kNewAccount), "ЛС-1|ООО Лютик|Казань");
  EXPECT_EQ(h.Count("select AccountID from tbAccounts"), 1);
  EXPECT_EQ(GroupAndValue(), Format("%d|1", kNewGroup));
  // The line's group and value were made all the same.
  EXPECT_EQ(h.Count("select AccountGroupID from tbAccountGroups"), 2);
  EXPECT_EQ(h.Count("select AccountValueID from tbAccountValues"), 2);
  // Later repeated accounts are replaced as well.
  h.Apply(Line("ЛС-1", "Банки", "ООО Василёк", "Омск"));
  EXPECT_EQ(Personal(kNewAccount), "ЛС-1|ООО Василёк|Омск");
}

TEST_F(OrganisationsTest, SkipAllIsTestedBeforeReplaceAll) {
  h.Apply(Line("ЛС-1", "Банки"));
  const std::vector<std::string> before = Snapshot(h);
  h.answers.skip_all = true;
  h.answers.replace_all = true;
  h.Apply(Line("ЛС-1", "Банки", "ООО Лютик", "Казань"));
  EXPECT_EQ(Snapshot(h), before);
}

class OrganisationAnswerTest : public OrganisationsTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(OrganisationAnswerTest, ActsOnTheAnswer) {
  const Answer& a = GetParam();
  h.Apply(Line("ЛС-1", "Банки"));
  FixedAnswer answering(h.fields, a.answer);
  h.line_fields = &answering;
  const std::vector<std::string> before = Snapshot(h);
  h.Apply(Line("ЛС-1", "Банки", "ООО Лютик", "Казань"));
  EXPECT_EQ(answering.asked, 1);
  EXPECT_EQ(answering.caption, "MavoAdmin");
  EXPECT_EQ(Utf8(answering.question), "Счет повторился!\r\nЧто делать с информацией о счете?");
  EXPECT_EQ(answering.answers, 31);
  if (a.replaced)
    EXPECT_EQ(Personal(kNewAccount), "ЛС-1|ООО Лютик|Казань");
  else
    EXPECT_EQ(Snapshot(h), before);
  ExpectFlags(h.answers, a);
}

INSTANTIATE_TEST_SUITE_P(Import2, OrganisationAnswerTest, ::testing::ValuesIn(kAnswers), CaseName());

struct GroupCase {
  const char* name;
  std::string stored;
  int stored_type;
  bool found;
};

class OrganisationGroupTest : public OrganisationsTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(OrganisationGroupTest, FindsOnlyOrganisationsGroups) {
  const GroupCase& g = GetParam();
  h.Sql(Format(
      "insert into tbAccountGroups(AccountGroupID,AccountGroupName,AuthorizationTypeID,TarifPoliticID) values(50,'%s',%d,1)",
      g.stored, g.stored_type));
  h.Apply(Line("ЛС-1", "Банки"));
  EXPECT_EQ(h.Int("select ACCOUNTGROUPID from tbAccounts where AccountID=-1"), g.found ? 50 : kNewGroup);
  EXPECT_EQ(h.Count("select AccountGroupID from tbAccountGroups"), g.found ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Import2, OrganisationGroupTest,
                         ::testing::Values(GroupCase{"Own", "Банки", 5, true},
                                           GroupCase{"OwnOtherCase", "БАНКИ", 5, true},
                                           GroupCase{"SubscribersGroup", "Банки", 0, false}),
                         CaseName());

TEST_F(OrganisationsTest, AccountValueIsSharedWithSubscribers) {
  h.Sql(
      "insert into tbAccountValues(AccountValueID,AccountValueName,AccountTypeID,StartAvans) values(40,'номинал_Банки',2,100)");
  h.Apply(Line("ЛС-1", "Банки"));
  EXPECT_EQ(h.Int("select ACCOUNTVALUEID from tbAccounts where AccountID=-1"), 40);
  EXPECT_EQ(h.Count("select AccountValueID from tbAccountValues"), 1);
}

TEST_F(OrganisationsTest, PersonalAccountOfAnotherEmitterCountsAsStoredButIsNotChanged) {
  h.Sql("insert into tbAccounts(EmitterKCID,AccountID,FIO) values(5,200,'Счет Организаций')");
  h.Sql(
      "insert into tbPersonalAccounts(EmitterKCID,AccountID,PersonalAccount,ORGFIO,ORGADDRESS) values(5,200,'ЛС-9','Чужая','Тверь')");
  const std::vector<std::string> before = Snapshot(h);
  h.Apply(Line("ЛС-9", "Банки"));
  EXPECT_TRUE(h.answers.replace_all);
  EXPECT_EQ(Personal(200, 5), "ЛС-9|Чужая|Тверь");
  EXPECT_EQ(h.Count("select AccountID from tbAccounts"), 1);
  EXPECT_EQ(h.Count("select AccountID from tbPersonalAccounts"), 1);
}

TEST_F(OrganisationsTest, PersonalAccountWithAQuoteIsFoundAgain) {
  h.Apply(Line("О'Брайен-1", "Банки"));
  EXPECT_EQ(Personal(kNewAccount), "О'Брайен-1|ООО Ромашка|Москва");
  h.Apply(Line("О'Брайен-1", "Банки", "ООО Лютик", "Казань"));
  EXPECT_EQ(h.Count("select AccountID from tbAccounts"), 1);
  EXPECT_EQ(Personal(kNewAccount), "О'Брайен-1|ООО Лютик|Казань");
}

TEST_F(OrganisationsTest, UpdateIsSentWithTwoBlanksBeforeWhere) {
  h.Apply(Line("ЛС-1", "Банки"));
  h.Apply(Line("ЛС-1", "Банки", "ООО Лютик", "Казань"));
  // The order of the assignments is the server's.
  const std::string sql = Utf8(h.dm.query.SQL());
  EXPECT_EQ(sql.rfind("Update tbPersonalAccounts set ", 0), 0u) << sql;
  EXPECT_NE(sql.find("ORGFIO='ООО Лютик'"), std::string::npos) << sql;
  const std::string tail = "'  where (EmitterKCID=3) and (AccountID=-1)";
  EXPECT_EQ(sql.substr(sql.size() - tail.size()), tail) << sql;
}

TEST_F(OrganisationsTest, DefinitionWithoutBaseTableFieldsFailsANewAccountAndLeavesNothing) {
  h.Sql("update tbExportFields set BaseTable=0 where ExportID=2");
  const std::vector<std::string> before = Snapshot(h);
  EXPECT_EQ(Failure(Line("ЛС-1", "Банки")), Format(Utf8(kMsgNoBaseTableFields), "tbPersonalAccounts", 2));
  EXPECT_EQ(Snapshot(h), before);
}

TEST_F(OrganisationsTest, ServerErrorLateInTheLineLeavesNothing) {
  h.DefineField("NOSUCHCOLUMN", 5, false, true);
  const std::vector<std::string> before = Snapshot(h);
  EXPECT_FALSE(Failure(Line("ЛС-1", "Банки") + ";x").empty());
  EXPECT_EQ(Snapshot(h), before);
}

}  // namespace

}  // namespace utimport
