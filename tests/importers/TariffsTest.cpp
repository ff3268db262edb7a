// Import 5 on a real database: what a line carries and what it does, new
// localities beneath the longest stored prefix and their keys, names
// appended with letter case counting, zones and bindings, the tariff row and
// how its numbers are read, the statements as the server gets them and as
// the log shows them, and lines that fail and leave nothing behind.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "db/SqlText.h"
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

// The current term and the default currency of every test.
constexpr int kTerm = 7;
constexpr int kDefaultCurrency = 2;

// What a row of tbGeography shows: FullCode|Code|ParentID|GeographyName.
const std::vector<std::string> kLocalityColumns = {"FullCode", "Code", "ParentID", "GeographyName"};

// The stored localities of most tests: 49 (key 100) with the child 495 (key
// 101). Their keys lie far above what GNGEOGRAPHYID gives new rows.
constexpr int kRegion = 100;
constexpr int kCity = 101;

// One line of the definition below, field by field (UTF-8).
struct TariffLine {
  // Members default to empty, so a line names only the fields it gives.
  std::string full_code{}, name{}, zone{}, policy{}, service{}, input_zone{}, tarif1{}, tarif2{}, currency{}, graph{},
      param{};

  std::string Text() const {
    std::string text = full_code;
    for (const std::string* v :
         {&name, &zone, &policy, &service, &input_zone, &tarif1, &tarif2, &currency, &graph, &param})
      text += ";" + *v;
    return text;
  }
};

const TariffLine kLocality{.full_code = "4951", .name = "Мытищи", .zone = "3"};
const TariffLine kTariff{.policy = "1", .service = "2", .tarif1 = "1.5", .tarif2 = "2.5"};
const TariffLine kBoth{.full_code = "4951",
                       .name = "Мытищи",
                       .zone = "3",
                       .policy = "1",
                       .service = "2",
                       .input_zone = "5",
                       .tarif1 = "1.5",
                       .tarif2 = "2.5",
                       .currency = "4",
                       .graph = "6",
                       .param = "8"};

class TariffsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* names[] = {"FULLCODE", "GEOGRAPHYNAME", "OUTPUTZONEID", "TARIFPOLITICID", "SERVICEID", "INPUTZONEID",
                           "TARIF1",   "TARIF2",        "CURRENCYID",   "GRAPHID",        "PARAMID"};
    for (int i = 0; i < 11; ++i) h.DefineField(names[i], i + 1);
    h.Sql(Format("insert into tbTerms(TermID,StartDate,TermName) values(%d,'2000-01-01','Основной')", kTerm));
    h.SetOption("CURRENCY", std::to_string(kDefaultCurrency));
    h.SetOption("TARIFPOLITIC", "1");  // read before every run, unused by import 5
    h.ReadReferences();
  }

  void StoreRegionAndCity(const std::string& city_name = "Москва") {
    StoreLocality(kRegion, std::nullopt, "49", "49", "Московская обл.");
    StoreLocality(kCity, kRegion, "5", "495", city_name);
  }

  void StoreLocality(int id, std::optional<int> parent, const std::string& code, const std::string& full_code,
                     const std::string& name) {
    h.Sql(
        Format("insert into tbGeography(GeographyID,ParentID,Code,FullCode,GeographyName) values(%d,%s,'%s','%s','%s')",
               id, parent ? std::to_string(*parent) : std::string("null"), QuoteSQLString(code, false),
               QuoteSQLString(full_code, false), QuoteSQLString(name, false)));
  }

  void StoreZone(int zone, const std::string& name) {
    h.Sql(Format("insert into tbOutputZones(OutputZoneID,OutputZoneName) values(%d,'%s')", zone, name));
  }

  void StoreBinding(int lines_group, int locality, int zone) {
    h.Sql(Format("insert into tbOutput(LinesGroupID,GeographyID,OutputZoneID) values(%d,%d,%d)", lines_group, locality,
                 zone));
  }

  // FullCode|Code|ParentID|GeographyName, by full code.
  std::vector<std::string> Localities() {
    return h.Rows({.table = "tbGeography", .columns = kLocalityColumns, .order_by = "FullCode"});
  }
  std::vector<std::string> Zones() {
    return h.Rows(
        {.table = "tbOutputZones", .columns = {"OutputZoneID", "OutputZoneName"}, .order_by = "OutputZoneID"});
  }
  // The locality's FullCode and its zone, of lines group -1.
  std::vector<std::string> Bindings() {
    return h.Rows({.table = "tbOutput o join tbGeography g on g.GeographyID=o.GeographyID",
                   .columns = {"g.FullCode", "o.OutputZoneID"},
                   .where = "o.LinesGroupID=-1"});
  }
  // The locality's key and its zone, of lines group -1.
  std::vector<std::string> BoundKeys() {
    return h.Rows({.table = "tbOutput", .columns = {"GeographyID", "OutputZoneID"}, .where = "LinesGroupID=-1"});
  }
  // TermID|TarifPoliticID|ServiceID|InputZoneID|OutputZoneID|AccountTypeID|
  // CurrencyID|GraphID|ParamID.
  std::vector<std::string> Tariffs() {
    return h.Rows({"tbMtrParams",
                   {"TermID", "TarifPoliticID", "ServiceID", "InputZoneID", "OutputZoneID", "AccountTypeID",
                    "CurrencyID", "GraphID", "ParamID"}});
  }
  // The rates of the one tariff row.
  double Rate(const char* column) { return std::stod(h.Text(Format("select %s from tbMtrParams", column))); }
  std::int32_t NewLocalityKey(const std::string& full_code) {
    return h.Int(Format("select GeographyID from tbGeography where FullCode='%s'", QuoteSQLString(full_code, false)));
  }

  // Every row of the tables import 5 writes, one text per row, sorted.
  std::vector<std::string> Tables() {
    return h.Rows({
        {"tbGeography", {"GeographyID", "ParentID", "Code", "FullCode", "GeographyName"}},
        {"tbOutputZones", {"OutputZoneID", "OutputZoneName"}},
        {"tbOutput", {"LinesGroupID", "GeographyID", "OutputZoneID"}},
        {"tbMtrParams",
         {"TermID", "TarifPoliticID", "ServiceID", "InputZoneID", "OutputZoneID", "AccountTypeID", "Tarif1", "Tarif2",
          "CurrencyID", "GraphID", "ParamID"}},
    });
  }

  std::string Failure(const TariffLine& line) { return h.Failure(line.Text()); }

  LineHarness h{5};
};

// ---- what a line carries -------------------------------------------------

struct OutcomeCase {
  const char* name;
  TariffLine line;
  std::string error;  // our message (Windows-1251); empty: the line succeeds
  std::vector<std::string> localities{}, zones{}, bindings{}, tariffs{};
};

class TariffOutcomeTest : public TariffsTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(TariffOutcomeTest, DoesWhatTheLineCarries) {
  const OutcomeCase& c = GetParam();
  if (c.error.empty())
    h.Apply(c.line.Text());
  else
    EXPECT_EQ(Failure(c.line), Utf8(c.error));
  EXPECT_EQ(Localities(), c.localities);
  EXPECT_EQ(Zones(), c.zones);
  EXPECT_EQ(Bindings(), c.bindings);
  EXPECT_EQ(Tariffs(), c.tariffs);
}

INSTANTIATE_TEST_SUITE_P(
    Import5, TariffOutcomeTest,
    ::testing::Values(
        OutcomeCase{"TariffOnly", kTariff, "", {}, {"-1|зона-1"}, {}, {"7|1|2|-1|-1|1|2|~|~"}},
        // No stored prefix: a top locality, Code the whole full code.
        OutcomeCase{"LocalityOnly", kLocality, "", {"4951|4951|~|Мытищи"}, {"3|зона3"}, {"4951|3"}, {}},
        OutcomeCase{"Both", kBoth, "", {"4951|4951|~|Мытищи"}, {"3|зона3"}, {"4951|3"}, {"7|1|2|5|3|1|4|6|8"}},
        OutcomeCase{"Neither", TariffLine{.name = "Мытищи", .zone = "3", .service = "2"}, kMsgTariffAndCodeEmpty}),
    CaseName());

// The fields are read in the order of the line's steps, each with no
// characters kept back: a required field fails the line where it is read.
struct ReadOrderCase {
  const char* name;
  TariffLine line;
  std::vector<std::string> reads;
};

class RecordingFields : public LineFields {
 public:
  explicit RecordingFields(LineFields& real) : real_(real) {}
  std::string GetFieldValue(const std::string& name, int reserve) override {
    reads.push_back(reserve == 0 ? name : Format("%s/%d", name, reserve));
    return real_.GetFieldValue(name, reserve);
  }
  BaseTableLists BuildBaseTableLists() override {
    ADD_FAILURE() << "import 5 has no base-table lists";
    return real_.BuildBaseTableLists();
  }
  int LengthLimit(const std::string& key) override {
    ADD_FAILURE() << "import 5 checks no length itself";
    return real_.LengthLimit(key);
  }
  int AskDuplicateAction(const std::string&, const std::string&, int) override {
    ADD_FAILURE() << "import 5 asks no question";
    return kAnswerSkip;
  }
  std::vector<std::string> reads;

 private:
  LineFields& real_;
};

class TariffReadOrderTest : public TariffsTest, public ::testing::WithParamInterface<ReadOrderCase> {};

TEST_P(TariffReadOrderTest, ReadsTheFieldsInTheOrderOfTheSteps) {
  const ReadOrderCase& c = GetParam();
  RecordingFields recording(h.fields);
  h.line_fields = &recording;
  try {
    h.Apply(c.line.Text());
  } catch (const Error&) {
    // The line without tariff and code fails; its reads are what counts.
  }
  EXPECT_EQ(recording.reads, c.reads);
}

const std::vector<std::string> kTariffReads = {"TARIFPOLITICID", "SERVICEID",  "INPUTZONEID", "TARIF1",
                                               "TARIF2",         "CURRENCYID", "GRAPHID",     "PARAMID"};

std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

INSTANTIATE_TEST_SUITE_P(
    Import5, TariffReadOrderTest,
    ::testing::Values(
        ReadOrderCase{"TariffOnly", kTariff, Then({"TARIFPOLITICID", "FULLCODE", "OUTPUTZONEID"}, kTariffReads)},
        ReadOrderCase{"LocalityOnly",
                      kLocality,
                      {"TARIFPOLITICID", "FULLCODE", "FULLCODE", "GEOGRAPHYNAME", "OUTPUTZONEID", "TARIFPOLITICID"}},
        ReadOrderCase{"Both", kBoth,
                      Then({"TARIFPOLITICID", "FULLCODE", "GEOGRAPHYNAME", "OUTPUTZONEID"}, kTariffReads)},
        // The locality part has made zone -1; the zone part reads it again.
        ReadOrderCase{"LocalityInZoneMinusOne",
                      TariffLine{.full_code = "4951", .name = "Мытищи", .zone = "-1"},
                      {"TARIFPOLITICID", "FULLCODE", "FULLCODE", "GEOGRAPHYNAME", "OUTPUTZONEID", "OUTPUTZONEID",
                       "TARIFPOLITICID"}},
        ReadOrderCase{"Neither", TariffLine{}, {"TARIFPOLITICID", "FULLCODE"}}),
    CaseName());

// ---- localities ----------------------------------------------------------

TEST_F(TariffsTest, NewLocalityGoesBeneathTheLongestStoredPrefix) {
  StoreRegionAndCity();
  h.Apply(kLocality.Text());
  EXPECT_EQ(Localities(),
            (std::vector<std::string>{"49|49|~|Московская обл.", "495|5|100|Москва", "4951|1|101|Мытищи"}));
  EXPECT_EQ(Zones(), std::vector<std::string>{"3|зона3"});
  const std::int32_t key = NewLocalityKey("4951");
  EXPECT_NE(key, 0);
  EXPECT_EQ(h.Rows({"tbOutput", {"LinesGroupID", "GeographyID", "OutputZoneID"}}),
            std::vector<std::string>{Format("-1|%d|3", key)});
}

TEST_F(TariffsTest, SameLineAgainChangesOnlyTheTariff) {
  StoreRegionAndCity();
  h.Apply(kBoth.Text());
  const std::vector<std::string> localities = Localities(), zones = Zones(), bindings = Bindings();
  TariffLine again = kBoth;
  again.tarif1 = "9.25";
  h.Apply(again.Text());
  EXPECT_EQ(Localities(), localities);
  EXPECT_EQ(Zones(), zones);
  EXPECT_EQ(Bindings(), bindings);
  EXPECT_EQ(Tariffs(), std::vector<std::string>{"7|1|2|5|3|1|4|6|8"});
  EXPECT_DOUBLE_EQ(Rate("Tarif1"), 9.25);
}

// A full code with a single quote is stored as it is in the line and found
// again by the next line.
TEST_F(TariffsTest, FullCodeWithAQuoteIsFoundAgain) {
  StoreRegionAndCity();
  const TariffLine line{.full_code = "495'7", .name = "Д'Арк", .zone = "3"};
  h.Apply(line.Text());
  h.Apply(line.Text());
  EXPECT_EQ(Localities(),
            (std::vector<std::string>{"49|49|~|Московская обл.", "495|5|100|Москва", "495'7|'7|101|Д'Арк"}));
  EXPECT_EQ(Bindings(), std::vector<std::string>{"495'7|3"});
}

struct NameCase {
  const char* name;
  std::string stored, line, result;
};

class TariffNameTest : public TariffsTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(TariffNameTest, AppendsANameThatIsNotThereLetterCaseCounting) {
  const NameCase& c = GetParam();
  StoreRegionAndCity(c.stored);
  h.Apply(TariffLine{.full_code = "495", .name = c.line, .zone = "3"}.Text());
  EXPECT_EQ(h.Text("select GeographyName from tbGeography where GeographyID=101"), c.result);
  // The stored locality is the one bound; nothing new is filed.
  EXPECT_EQ(h.Count("select GeographyID from tbGeography"), 2);
  EXPECT_EQ(BoundKeys(), std::vector<std::string>{"101|3"});
}

INSTANTIATE_TEST_SUITE_P(Import5, TariffNameTest,
                         ::testing::Values(NameCase{"OtherLetterCase", "Мытищи", "мытищи", "Мытищи,мытищи"},
                                           NameCase{"SameName", "Мытищи", "Мытищи", "Мытищи"},
                                           NameCase{"OneOfTheNames", "Мытищи,Королёв", "Королёв", "Мытищи,Королёв"},
                                           NameCase{"PartOfAName", "Мытищи", "Мыт", "Мытищи"},
                                           NameCase{"NameWithAQuote", "Москва", "Д'Арк", "Москва,Д'Арк"},
                                           NameCase{"StoredWithAQuote", "Д'Арк", "Д'Арк", "Д'Арк"},
                                           NameCase{"StoredEmpty", "", "Мытищи", ",Мытищи"}),
                         CaseName());

// A locality without a name (NULL) takes the line's name as it is: joined
// with a comma, NULL stays NULL and the name would be lost. An empty name
// is joined as any other (the case StoredEmpty above).
TEST_F(TariffsTest, NullStoredNameTakesTheLinesName) {
  StoreRegionAndCity();
  h.Sql("update tbGeography set GeographyName=null where GeographyID=101");
  h.Apply(TariffLine{.full_code = "495", .name = "Мытищи", .zone = "3"}.Text());
  EXPECT_EQ(h.Text("select GeographyName from tbGeography where GeographyID=101"), "Мытищи");
  h.Apply(TariffLine{.full_code = "495", .name = "Королёв", .zone = "3"}.Text());
  EXPECT_EQ(h.Text("select GeographyName from tbGeography where GeographyID=101"), "Мытищи,Королёв");
  EXPECT_EQ(h.Count("select GeographyID from tbGeography"), 2);
}

// The statement the log shows when the line fails after its locality
// part's last statement: a line with zone 0 fails right after it. The
// lookup shows as described, the line's full code between double quotes,
// also when another statement found the rows.
struct LoggedCase {
  const char* name;
  std::optional<std::string> stored_name;  // of 495; nullopt: NULL
  std::string line_code, line_name;
  std::string sql;
};

class TariffLoggedStatementTest : public TariffsTest, public ::testing::WithParamInterface<LoggedCase> {};

TEST_P(TariffLoggedStatementTest, ShowsTheLastStatementAsDescribed) {
  const LoggedCase& c = GetParam();
  StoreRegionAndCity(c.stored_name.value_or(""));
  StoreLocality(102, std::nullopt, "4'9\"5", "4'9\"5", "Кавычки");
  if (!c.stored_name) h.Sql("update tbGeography set GeographyName=null where GeographyID=101");
  EXPECT_EQ(Failure(TariffLine{.full_code = c.line_code, .name = c.line_name, .zone = "0"}), Utf8(kMsgBadOutputZone));
  EXPECT_EQ(Utf8(h.dm.query.SQL()), c.sql);
}

INSTANTIATE_TEST_SUITE_P(
    Import5, TariffLoggedStatementTest,
    ::testing::Values(
        LoggedCase{"NameAlreadyThere", "Москва", "495", "Москва",
                   "Select GeographyID,GeographyName,FullCode FROM tbGeography Where (\"495\" LIKE FullCode||\"%\") "
                   "order by FullCode"},
        LoggedCase{"CodeWithQuotes", "Москва", "4'9\"\"5", "Кавычки",
                   "Select GeographyID,GeographyName,FullCode FROM tbGeography Where (\"4'9\"\"5\" LIKE "
                   "FullCode||\"%\") order by FullCode"},
        // The key of a new locality is read back by the same lookup.
        LoggedCase{"NewLocality", "Москва", "4951", "Мытищи",
                   "Select GeographyID,GeographyName,FullCode FROM tbGeography Where (\"4951\" LIKE FullCode||\"%\") "
                   "order by FullCode"},
        LoggedCase{"NameAppended", "Москва", "495", "Химки",
                   "Update tbGeography set GeographyName=GeographyName||','||'Химки' where (FullCode='495')"},
        LoggedCase{"NameOfNull", std::nullopt, "495", "Химки",
                   "Update tbGeography set GeographyName=coalesce(GeographyName||','||'Химки','Химки') where "
                   "(FullCode='495')"}),
    CaseName());

// Only a stored full code that is a prefix of the line's as it stands is a
// parent: "%" and "_" are characters like any other, and a trailing blank
// must stand in the line too.
struct ParentCase {
  const char* name;
  std::string line_code;
  std::string row;  // FullCode|Code|ParentID|GeographyName of the new row
};

class TariffParentTest : public TariffsTest, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(TariffParentTest, FilesBeneathTheLongestLiteralPrefix) {
  const ParentCase& c = GetParam();
  StoreRegionAndCity();
  StoreLocality(102, std::nullopt, "4_", "4_", "Подчёркивание");
  StoreLocality(103, std::nullopt, "%", "%", "Процент");
  StoreLocality(104, std::nullopt, "812 ", "812 ", "Пробел");
  h.Apply(TariffLine{.full_code = c.line_code, .name = "Новый", .zone = "3"}.Text());
  EXPECT_EQ(h.Rows({"tbGeography", kLocalityColumns, "GeographyName='Новый'"}), std::vector<std::string>{c.row});
}

INSTANTIATE_TEST_SUITE_P(Import5, TariffParentTest,
                         ::testing::Values(ParentCase{"UnderscoreIsNoWildcard", "4951", "4951|1|101|Новый"},
                                           ParentCase{"PercentIsNoWildcard", "7", "7|7|~|Новый"},
                                           ParentCase{"UnderscoreAsItself", "4_1", "4_1|1|102|Новый"},
                                           ParentCase{"PercentAsItself", "%%", "%%|%|103|Новый"},
                                           ParentCase{"TrailingBlankIsNoPrefix", "8121", "8121|8121|~|Новый"},
                                           ParentCase{"TrailingBlankAsItself", "812 1", "812 1|1|104|Новый"}),
                         CaseName());

// The lookups of a line find their rows through the index on FullCode:
// read through a LIKE whose pattern is the column, each read every stored
// row, 200 here, twice for a new locality.
TEST_F(TariffsTest, LineReadsOnlyTheLocalitiesItNeeds) {
  constexpr int kStored = 200;
  for (int i = 0; i < kStored; ++i)
    StoreLocality(1000 + i, std::nullopt, std::to_string(700 + i), std::to_string(700 + i), "Город");
  const std::string reads =
      "select coalesce(sum(r.MON$RECORD_SEQ_READS+r.MON$RECORD_IDX_READS),0) from MON$TABLE_STATS t "
      "join MON$RECORD_STATS r on r.MON$STAT_ID=t.MON$RECORD_STAT_ID where t.MON$TABLE_NAME='TBGEOGRAPHY' and "
      "t.MON$STAT_ID=(select MON$STAT_ID from MON$ATTACHMENTS where MON$ATTACHMENT_ID=CURRENT_CONNECTION)";
  const std::int32_t before = h.Int(reads);
  h.Apply(TariffLine{.full_code = "7051", .name = "Новый", .zone = "3"}.Text());
  h.Apply(TariffLine{.full_code = "710", .name = "Другой", .zone = "3"}.Text());
  EXPECT_LT(h.Int(reads) - before, kStored);
  EXPECT_EQ(Bindings(), (std::vector<std::string>{"7051|3", "710|3"}));
  EXPECT_EQ(h.Row({"tbGeography", {"Code", "ParentID"}, "FullCode='7051'"}), "1|1005");
}

// No length check of our own: the server refuses a joined name longer than
// the column (100 characters), and the line leaves nothing behind.
struct JoinCase {
  const char* name;
  int stored_length;  // the line adds a comma and 7 characters
  bool fits;
};

class TariffJoinTest : public TariffsTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(TariffJoinTest, ServerDecidesWhetherTheJoinedNameFits) {
  const JoinCase& c = GetParam();
  StoreRegionAndCity(std::string(static_cast<std::size_t>(c.stored_length), 'A'));
  const TariffLine line{.full_code = "495", .name = "Korolev", .zone = "3"};
  if (c.fits) {
    h.Apply(line.Text());
    EXPECT_EQ(h.Int("select char_length(GeographyName) from tbGeography where GeographyID=101"), 100);
    return;
  }
  const std::vector<std::string> before = Tables();
  EXPECT_NE(Failure(line).find("truncation"), std::string::npos);
  EXPECT_EQ(Tables(), before);
}

INSTANTIATE_TEST_SUITE_P(Import5, TariffJoinTest,
                         ::testing::Values(JoinCase{"ExactlyTheColumn", 92, true},
                                           JoinCase{"OneCharacterMore", 93, false}),
                         CaseName());

// The key of a new locality is read back by its full code in the line's
// transaction; the generator, which every connection draws from, stands in
// only when the database gives the row another full code.
struct KeyCase {
  const char* name;
  std::string trigger;           // created before the line; empty: none
  std::string stored_full_code;  // of the new row
  bool generator_is_key;         // whether GNGEOGRAPHYID still holds the new key
};

class TariffNewKeyTest : public TariffsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TariffNewKeyTest, BindsTheNewRow) {
  const KeyCase& c = GetParam();
  StoreRegionAndCity();
  if (!c.trigger.empty()) h.Sql(c.trigger);
  h.Apply(kLocality.Text());
  const std::int32_t key = NewLocalityKey(c.stored_full_code);
  ASSERT_NE(key, 0);
  EXPECT_EQ(BoundKeys(), std::vector<std::string>{Format("%d|3", key)});
  EXPECT_EQ(h.Int("select GEN_ID(GNGEOGRAPHYID,0) from RDB$DATABASE") == key, c.generator_is_key);
}

INSTANTIATE_TEST_SUITE_P(
    Import5, TariffNewKeyTest,
    ::testing::Values(KeyCase{"Plain", "", "4951", true},
                      // Someone draws from the generator right after our insert, as another
                      // connection may.
                      KeyCase{"GeneratorDrawnFromMeanwhile",
                              "create trigger tbGeography_AI_Test for tbGeography active after insert position 0 as "
                              "declare variable x integer; begin x = gen_id(GNGEOGRAPHYID, 10); end",
                              "4951", false},
                      KeyCase{"FullCodeFilledOtherwise",
                              "create trigger tbGeography_BI_Test for tbGeography active before insert position 5 as "
                              "begin new.FullCode = 'X' || new.FullCode; end",
                              "X4951", true}),
    CaseName());

// The Code of a new locality loses the parent's FullCode from its front,
// counted in the quoted form the line's full code comes in: a quote in the
// parent's code counts twice, so the Code is the rest of the line's code and
// the new row's FullCode is the line's. Counted bare, "4'95" became Code "95"
// under "4'9", and under "49'" the cut split the doubled quote and ended the
// statement's literal early.
struct QuotedParentCase {
  const char* name;
  std::string parent;
  std::string line;
  std::string code;
};

class TariffQuotedParentTest : public TariffsTest, public ::testing::WithParamInterface<QuotedParentCase> {};

TEST_P(TariffQuotedParentTest, CodeIsTheRestOfTheLinesFullCode) {
  const QuotedParentCase& c = GetParam();
  StoreLocality(kRegion, std::nullopt, c.parent, c.parent, "Тест");
  h.Apply(TariffLine{.full_code = c.line, .name = "Мытищи", .zone = "3"}.Text());
  EXPECT_EQ(Localities(),
            (std::vector<std::string>{c.parent + "|" + c.parent + "|~|Тест", c.line + "|" + c.code + "|100|Мытищи"}));
  const std::int32_t key = NewLocalityKey(c.line);
  ASSERT_NE(key, 0);
  EXPECT_EQ(BoundKeys(), std::vector<std::string>{Format("%d|3", key)});
}

INSTANTIATE_TEST_SUITE_P(Import5, TariffQuotedParentTest,
                         ::testing::Values(QuotedParentCase{"QuoteInside", "4'9", "4'95", "5"},
                                           QuotedParentCase{"QuoteAtTheEnd", "49'", "49'5", "5"},
                                           QuotedParentCase{"QuoteInTheCode", "49", "49'5", "'5"}),
                         CaseName());

// ---- zones and bindings --------------------------------------------------

struct BindingCase {
  const char* name;
  std::optional<int> bound;  // the zone 495 is bound to before the line
  std::string line_zone;
  std::vector<std::string> zones;     // after the line
  std::vector<std::string> bindings;  // LinesGroupID|GeographyID|OutputZoneID
};

class TariffBindingTest : public TariffsTest, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(TariffBindingTest, BindsTheLocalityToTheLinesZone) {
  const BindingCase& c = GetParam();
  StoreRegionAndCity();
  StoreZone(3, "Зона три");
  StoreZone(9, "Зона девять");
  StoreBinding(5, kCity, 9);  // another lines group: never touched
  if (c.bound) StoreBinding(-1, kCity, *c.bound);
  h.Apply(TariffLine{.full_code = "495", .name = "Москва", .zone = c.line_zone}.Text());
  EXPECT_EQ(Zones(), c.zones);
  EXPECT_EQ(h.Rows({.table = "tbOutput",
                    .columns = {"LinesGroupID", "GeographyID", "OutputZoneID"},
                    .order_by = "LinesGroupID"}),
            c.bindings);
}

INSTANTIATE_TEST_SUITE_P(
    Import5, TariffBindingTest,
    ::testing::Values(
        BindingCase{"NotBoundYet", std::nullopt, "3", {"3|Зона три", "9|Зона девять"}, {"-1|101|3", "5|101|9"}},
        BindingCase{"SameZone", 3, "3", {"3|Зона три", "9|Зона девять"}, {"-1|101|3", "5|101|9"}},
        BindingCase{"OtherZone", 3, "4", {"3|Зона три", "4|зона4", "9|Зона девять"}, {"-1|101|4", "5|101|9"}},
        BindingCase{"ZoneMinusOne", 3, "-1", {"-1|зона-1", "3|Зона три", "9|Зона девять"}, {"-1|101|-1", "5|101|9"}}),
    CaseName());

// Without a full code the line's zone (-1 when it names none) is made sure
// of, and the tariff row is for it.
struct ZoneCase {
  const char* name;
  std::string line_zone;
  std::vector<std::string> zones;
  int tariff_zone;
};

class TariffZoneTest : public TariffsTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(TariffZoneTest, TariffOnlyLineMakesSureOfItsZone) {
  const ZoneCase& c = GetParam();
  StoreZone(3, "Зона три");
  TariffLine line = kTariff;
  line.zone = c.line_zone;
  h.Apply(line.Text());
  EXPECT_EQ(Zones(), c.zones);
  EXPECT_EQ(h.Int("select OutputZoneID from tbMtrParams"), c.tariff_zone);
  EXPECT_EQ(h.Count("select OutputZoneID from tbMtrParams"), 1);
}

INSTANTIATE_TEST_SUITE_P(Import5, TariffZoneTest,
                         ::testing::Values(ZoneCase{"Empty", "", {"-1|зона-1", "3|Зона три"}, -1},
                                           ZoneCase{"New", "5", {"3|Зона три", "5|зона5"}, 5},
                                           ZoneCase{"Stored", "3", {"3|Зона три"}, 3}),
                         CaseName());

// ---- the tariff row ------------------------------------------------------

TEST_F(TariffsTest, SameKeyUpdatesTheTariffRowAndAnotherKeyInsertsOne) {
  h.Apply(TariffLine{.policy = "1",
                     .service = "2",
                     .input_zone = "5",
                     .tarif1 = "1.5",
                     .tarif2 = "2.5",
                     .currency = "4",
                     .graph = "6",
                     .param = "8"}
              .Text());
  h.Apply(TariffLine{.policy = "1", .service = "2", .input_zone = "5", .tarif1 = "3", .param = "9"}.Text());
  EXPECT_EQ(Tariffs(), std::vector<std::string>{"7|1|2|5|-1|1|2|~|9"});
  EXPECT_DOUBLE_EQ(Rate("Tarif1"), 3);
  EXPECT_DOUBLE_EQ(Rate("Tarif2"), 0);

  h.Apply(TariffLine{.policy = "1", .service = "3", .input_zone = "5"}.Text());
  h.values.current_term_id = 8;
  h.Apply(TariffLine{.policy = "1", .service = "2", .input_zone = "5"}.Text());
  EXPECT_EQ(Tariffs(), (std::vector<std::string>{"7|1|2|5|-1|1|2|~|9", "7|1|3|5|-1|1|2|~|~", "8|1|2|5|-1|1|2|~|~"}));
}

// The statements as the server gets them: the insert names the input zone
// before the output zone, the update runs the currency into "where".
TEST_F(TariffsTest, StatementsAreSentAsWrittenAndTheServerAcceptsThem) {
  h.Apply(TariffLine{.zone = "3", .policy = "1", .service = "2", .input_zone = "5"}.Text());
  EXPECT_EQ(h.dm.query.SQL(),
            "Insert into tbMtrParams(TermID,TarifPoliticID,ServiceID,InputZoneID,OutputZoneID,AccountTypeID,Tarif1,"
            "Tarif2,CurrencyID,GraphID,ParamID) values(7,1,2,5,3,1,:Tarif1,:Tarif2,2,:GraphID,:ParamID)");
  EXPECT_EQ(Tariffs(), std::vector<std::string>{"7|1|2|5|3|1|2|~|~"});
  for (const std::string currency : {"3", "-4"}) {
    h.Apply(TariffLine{.zone = "3", .policy = "1", .service = "2", .input_zone = "5", .currency = currency}.Text());
    EXPECT_EQ(h.dm.query.SQL(),
              "Update tbMtrParams set Tarif1=:Tarif1,Tarif2=:Tarif2,GraphID=:GraphID,ParamID=:ParamID,CurrencyID=" +
                  currency +
                  "where (TarifPoliticID=1) and (ServiceID=2) and  (OutputZoneID=3) and (InputZoneID=5) and "
                  "(AccountTypeID=1) and (TermID=7)");
    EXPECT_EQ(Tariffs(), std::vector<std::string>{"7|1|2|5|3|1|" + currency + "|~|~"});
  }
}

struct RateCase {
  const char* name;
  char separator;
  std::string text;
  std::optional<double> rate;  // nothing: the line is rejected
};

class TariffRateTest : public TariffsTest, public ::testing::WithParamInterface<RateCase> {};

// A rate that is given must read as a number by the regional settings;
// otherwise the line is rejected, naming the first rate and its value, and
// a stored tariff keeps its rates.
TEST_P(TariffRateTest, ReadsTheRatesWithTheRegionalDecimalSeparator) {
  const RateCase& c = GetParam();
  h.Apply(kTariff.Text());  // rates 1.5 and 2.5, read with the point
  h.regional.decimal_separator = c.separator;
  TariffLine line = kTariff;
  line.tarif1 = line.tarif2 = c.text;
  if (!c.rate) {
    // The value in quoted form, as every value of a line in a message.
    EXPECT_EQ(Failure(line), Utf8(Format(kMsgNotANumber, Win1251("Тариф 1"), QuoteSQLString(Win1251(c.text), false))));
    EXPECT_DOUBLE_EQ(Rate("Tarif1"), 1.5);
    EXPECT_DOUBLE_EQ(Rate("Tarif2"), 2.5);
    return;
  }
  h.Apply(line.Text());
  EXPECT_DOUBLE_EQ(Rate("Tarif1"), *c.rate);
  EXPECT_DOUBLE_EQ(Rate("Tarif2"), *c.rate);
}

INSTANTIATE_TEST_SUITE_P(
    Import5, TariffRateTest,
    ::testing::Values(
        RateCase{"RussianComma", ',', "1,5", 1.5}, RateCase{"RussianDot", ',', "1.5", std::nullopt},
        RateCase{"DefaultDot", '.', "1.5", 1.5}, RateCase{"DefaultComma", '.', "0,75", std::nullopt},
        RateCase{"Whole", ',', "12", 12}, RateCase{"Negative", ',', "-2,25", -2.25},
        RateCase{"PlusSign", '.', "+3.5", 3.5}, RateCase{"NoWholePart", ',', ",5", 0.5},
        RateCase{"Exponent", '.', "1.5e2", 150}, RateCase{"ExponentWithSign", ',', "15E-1", 1.5},
        RateCase{"ExponentWithPlus", '.', "2.5E+1", 25}, RateCase{"ExponentWithoutDigits", '.', "1.5e", std::nullopt},
        RateCase{"SeparatorOnly", '.', ".", std::nullopt}, RateCase{"TwoSeparators", '.', "1.2.3", std::nullopt},
        RateCase{"TextAfter", ',', "1,5 руб", std::nullopt}, RateCase{"Hexadecimal", '.', "0x10", std::nullopt},
        RateCase{"OutOfRange", '.', "1e999", std::nullopt}, RateCase{"Garbage", ',', "abc", std::nullopt},
        RateCase{"Quote", ',', "1'5", std::nullopt}, RateCase{"Empty", ',', "", 0}),
    CaseName());

// A rate field that fails to be read gives 0 and the line goes on.
TEST_F(TariffsTest, RateFieldErrorsGiveZero) {
  h.Sql("update tbExportFields set Required=1 where ExportID=5 and FieldNameEng in ('TARIF1','TARIF2')");
  h.Apply(";;;1;2;;");  // TARIF1 required but empty, TARIF2 required but beyond the end
  h.Sql("update tbExportFields set Required=0,FieldIndex=0 where ExportID=5 and FieldNameEng='TARIF1'");
  h.Apply(";;;1;3;;1.5;2.5");  // TARIF1 mapped to no position
  EXPECT_EQ(h.Texts("select Tarif1 from tbMtrParams order by ServiceID"), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(h.Texts("select Tarif2 from tbMtrParams order by ServiceID"), (std::vector<std::string>{"0", "2.5"}));
}

struct NumberCase {
  const char* name;
  std::string input_zone, currency, graph, param;
  std::string stored;  // InputZoneID|CurrencyID|GraphID|ParamID, NULL as '~'
};

class TariffNumberTest : public TariffsTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(TariffNumberTest, TakesTheDefaultsOfEmptyNumbers) {
  const NumberCase& c = GetParam();
  h.Apply(TariffLine{.policy = "1",
                     .service = "2",
                     .input_zone = c.input_zone,
                     .currency = c.currency,
                     .graph = c.graph,
                     .param = c.param}
              .Text());
  EXPECT_EQ(h.Row({"tbMtrParams", {"InputZoneID", "CurrencyID", "GraphID", "ParamID"}}), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Import5, TariffNumberTest,
                         ::testing::Values(NumberCase{"Empty", "", "", "", "", "-1|2|~|~"},
                                           NumberCase{"Given", "5", "4", "6", "8", "5|4|6|8"},
                                           NumberCase{"MinusOne", "-1", "-1", "-1", "-1", "-1|-1|~|~"},
                                           NumberCase{"Zero", "0", "0", "0", "0", "0|0|0|0"}),
                         CaseName());

// A number field whose value is given but is not a whole number rejects the
// line, naming the field and the value; its default never takes its place.
struct NotANumberCase {
  const char* name;
  TariffLine line;
  const char* caption;  // UTF-8
  std::string value;
};

class TariffNotANumberTest : public TariffsTest, public ::testing::WithParamInterface<NotANumberCase> {};

TEST_P(TariffNotANumberTest, RejectsTheLineNamingTheFieldAndTheValue) {
  const NotANumberCase& c = GetParam();
  h.Apply(kTariff.Text());
  const std::vector<std::string> before = Tables();
  EXPECT_EQ(Failure(c.line), Utf8(Format(kMsgNotANumber, Win1251(c.caption), Win1251(c.value))));
  EXPECT_EQ(Tables(), before);
}

const TariffLine kGoodTariff{.policy = "1", .service = "2", .tarif1 = "3", .tarif2 = "4"};

TariffLine With(TariffLine line, std::string TariffLine::*field, const std::string& value) {
  line.*field = value;
  return line;
}

INSTANTIATE_TEST_SUITE_P(
    Import5, TariffNotANumberTest,
    ::testing::Values(NotANumberCase{"InputZone", With(kGoodTariff, &TariffLine::input_zone, "5a"), "№ входной зоны",
                                     "5a"},
                      NotANumberCase{"Currency", With(kGoodTariff, &TariffLine::currency, "1.0"), "Валюта", "1.0"},
                      NotANumberCase{"Graph", With(kGoodTariff, &TariffLine::graph, "x"), "График", "x"},
                      NotANumberCase{"Param", With(kGoodTariff, &TariffLine::param, "0x8"), "Параметр", "0x8"},
                      NotANumberCase{"ParamBeyond32Bits", With(kGoodTariff, &TariffLine::param, "4294967296"),
                                     "Параметр", "4294967296"},
                      NotANumberCase{"InputZoneBelow32Bits", With(kGoodTariff, &TariffLine::input_zone, "-2147483649"),
                                     "№ входной зоны", "-2147483649"},
                      NotANumberCase{"Tarif2", With(kGoodTariff, &TariffLine::tarif2, "abc"), "Тариф 2", "abc"},
                      // Without a full code the zone is read for the zone part alone.
                      NotANumberCase{"OutputZoneOfATariffOnlyLine", With(kGoodTariff, &TariffLine::zone, "3a"),
                                     "№ выходной зоны", "3a"}),
    CaseName());

// ---- lines that fail -----------------------------------------------------

struct FailureCase {
  const char* name;
  TariffLine line;
  std::string error;  // Windows-1251
};

class TariffFailureTest : public TariffsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TariffFailureTest, FailsAndLeavesNothingBehind) {
  const FailureCase& c = GetParam();
  StoreRegionAndCity();
  StoreZone(3, "Зона три");
  StoreBinding(-1, kCity, 3);
  const std::vector<std::string> before = Tables();
  EXPECT_EQ(Failure(c.line), Utf8(c.error));
  EXPECT_EQ(Tables(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Import5, TariffFailureTest,
    ::testing::Values(
        FailureCase{"NeitherTariffNorCode", TariffLine{.name = "Мытищи", .zone = "3"}, kMsgTariffAndCodeEmpty},
        FailureCase{"CodeWithoutName", TariffLine{.full_code = "4951", .zone = "3", .policy = "1", .service = "2"},
                    kMsgLocalityNameMissing},
        // The new locality is filed before the zone is read.
        FailureCase{"CodeWithoutZone", TariffLine{.full_code = "4951", .name = "Мытищи"}, kMsgBadOutputZone},
        FailureCase{"CodeWithZoneZero", TariffLine{.full_code = "4951", .name = "Мытищи", .zone = "0"},
                    kMsgBadOutputZone},
        FailureCase{"CodeWithZoneNotANumber", TariffLine{.full_code = "495", .name = "Химки", .zone = "три"},
                    kMsgBadOutputZone},
        // The locality part has run: new locality, new zone, its binding.
        FailureCase{"PolicyNotANumberAfterTheLocality",
                    TariffLine{.full_code = "4951", .name = "Мытищи", .zone = "4", .policy = "abc", .service = "2"},
                    kMsgBadTariffPolicy},
        FailureCase{"PolicyZero", TariffLine{.zone = "5", .policy = "0", .service = "2"}, kMsgBadTariffPolicy},
        FailureCase{"ServiceEmpty", TariffLine{.zone = "5", .policy = "1"}, kMsgBadService},
        FailureCase{"ServiceZero", TariffLine{.zone = "5", .policy = "1", .service = "0"}, kMsgBadService},
        FailureCase{"ServiceNotANumber", TariffLine{.zone = "5", .policy = "1", .service = "2x"}, kMsgBadService}),
    CaseName());

}  // namespace

}  // namespace utimport
