// Hostile values through every importer. Each text field of imports 1 to 5
// takes every value of the hostile table, and every field read as a number
// or a date (imports 1, 4, 5, 6) takes texts that are none. What must hold:
//
// - every data-changing statement, as the main query holds it when the line
//   fails there (what the record loop logs), is the statement the importer
//   builds for a plain value, with the value in quoted form (and cut to its
//   limit) in the plain value's place; so is the last statement of the line;
// - the value reaches the database byte for byte, cut as the field-length
//   rules say;
// - the rows written are those the plain value writes (triggers record
//   every insert, update and delete on every table an importer may touch),
//   and rows the values aim at (the canary table, canary rows in the
//   importer's own tables, the system tables) stay as they were;
// - a value that is no number fails the line, or takes the default, exactly
//   as any other text that is no number.
//
// One database per importer: the tables are emptied and the canary rows
// put back before each value.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "importers/ImporterMessages.h"
#include "input/RecordLoop.h"
#include "tests/importers/HostileValues.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineHarness.h"
#include "tests/support/TableRows.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

using namespace hostile;
using Substitution = std::vector<std::pair<std::string, std::string>>;

// ---- how an import is exercised -------------------------------------------

// What a field carries in a line. A hostile field carries the value under
// test, and `plain` (a marker found nowhere else in a statement) in the
// run it is compared with.
struct Use {
  std::string plain;
  bool hostile = false;
  int room = 0;  // hostile: at most this many characters of the value (0: all)
};

struct Field {
  const char* name;
  int limit;  // the field-length table's, 90 where it has none
  Use use;
  bool base_table = false;
  int width = 0;  // handed to the value as the field's longest (0: the limit)
};

struct Step {
  std::vector<std::pair<const char*, Use>> overrides = {};
  const char* before = "";  // a statement run before the line
};

// Where the value of a field stands a second time, in another form: a
// prefix in front and `reserve` characters less.
struct Placement {
  const char* field;
  const char* prefix;
  int reserve;
};

// The stored text (first column, one row) that must be the value of the
// field use with this marker, in quoted form unquoted again.
struct ReadBack {
  std::string query;
  const char* marker;
  const char* prefix = "";
  int reserve = 0;
  int after_step = -1;  // -1: after the last
};

// A field read as a number or a date, and the message of a line whose value
// there is none ("%s": the value in quoted form); empty when the line takes
// a default and goes through.
struct NumberField {
  const char* name;
  const char* field;
  std::string message;
  std::vector<std::pair<const char*, Use>> overrides = {};
  const char* before = "";
};

struct ImportSpec {
  const char* name;
  int number;
  std::vector<std::pair<const char*, const char*>> options;
  std::vector<const char*> setup;   // once, before the references are read
  std::vector<Field> fields;        // in the order of the line
  std::vector<const char*> tables;  // emptied before every run
  std::vector<const char*> seeds;   // put back after emptying them
  std::vector<const char*> generators;
  std::vector<Step> steps;
  std::vector<Placement> placements;
  std::vector<ReadBack> read_backs;
  std::vector<std::string> canaries;  // queries of the rows no line may change
  std::vector<std::string> snapshot;  // queries of every row the import writes
  std::vector<NumberField> numbers;
  RegionalSettings regional = {};
  const char* masked = "";  // the marker of the field the event log masks
};

// Every table an importer writes, the definition tables, and the canary.
const char* const kWatchedTables[] = {
    "TBACCOUNTGROUPS",    "TBACCOUNTVALUES", "TBACCOUNTS",    "TBACCOUNTSUPDATE", "TBGTS",       "TBPHONES",
    "TBPERSONALACCOUNTS", "TBGEOGRAPHY",     "TBOUTPUTZONES", "TBOUTPUT",         "TBMTRPARAMS", "TBBADPHONES",
    "TBEXPORT",           "TBEXPORTFIELDS",  "DBOPTIONS",     "UT_CANARY",
};

const std::string kGlobalCanaries[] = {
    RowsQuery({"UT_CANARY", {"ID", "Note"}}), "select count(*) from rdb$relations",
    "select count(*) from rdb$triggers",      "select count(*) from rdb$procedures",
    "select count(*) from tbExportFields",    "select count(*) from DBOptions",
};

// The text a field read as a number gets in the run the hostile texts are
// compared with: no number either.
const char* const kNumberMarker = "zqnz";

// ---- the runner -----------------------------------------------------------

struct RunResult {
  std::vector<LineRecord> lines;
  std::vector<std::vector<std::string>> read_backs;  // per ReadBack
  std::vector<std::string> canaries_before, canaries_after, snapshot;
};

// One database with an import's definition, its references and the
// watching triggers; runs a sequence of lines from emptied tables.
class ImportRunner {
 public:
  // values: how the statements travel; as their text, the literal values
  // stand in it instead of going as parameters.
  explicit ImportRunner(const ImportSpec& spec, StatementValues values = StatementValues::kAsParameters)
      : spec_(spec), h_(spec.number, ';', values) {
    for (const auto& [name, value] : spec.options) h_.SetOption(name, value);
    for (const char* sql : spec.setup) h_.Sql(sql);
    for (std::size_t i = 0; i < spec.fields.size(); ++i)
      h_.DefineField(spec.fields[i].name, static_cast<int>(i) + 1, false, spec.fields[i].base_table);
    h_.ReadReferences();
    h_.regional = spec.regional;
    probe_ =
        std::make_unique<Probe>(h_, std::vector<std::string>(std::begin(kWatchedTables), std::end(kWatchedTables)));
  }

  // Statements the main query has prepared so far: templates and texts.
  std::size_t Prepared() const { return h_.dm.query.PrepareCount(); }

  // Applies the lines (Windows-1251) one after the other, each preceded by
  // the statement of its step, from emptied tables with the seeds put back.
  RunResult Run(const std::vector<Step>& steps, const std::vector<std::string>& lines, bool stops) {
    Reset();
    RunResult r;
    r.canaries_before = Rows(Canaries());
    r.read_backs.resize(spec_.read_backs.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (*steps.at(i).before) probe_->Exec(Win1251(steps[i].before));
      r.lines.push_back(probe_->Apply(lines[i], Generators(), stops));
      ReadBacksAfter(static_cast<int>(i), static_cast<int>(lines.size()), r);
    }
    r.canaries_after = Rows(Canaries());
    r.snapshot = Rows(spec_.snapshot);
    return r;
  }

 private:
  std::vector<std::string> Generators() const { return {spec_.generators.begin(), spec_.generators.end()}; }

  void ReadBacksAfter(int step, int steps, RunResult& r) {
    for (std::size_t k = 0; k < spec_.read_backs.size(); ++k) {
      const ReadBack& rb = spec_.read_backs[k];
      if (rb.after_step == step || (rb.after_step == -1 && step == steps - 1))
        r.read_backs[k] = probe_->Texts(Win1251(rb.query));
    }
  }

  std::vector<std::string> Canaries() const {
    std::vector<std::string> all(std::begin(kGlobalCanaries), std::end(kGlobalCanaries));
    all.insert(all.end(), spec_.canaries.begin(), spec_.canaries.end());
    return all;
  }

  std::vector<std::string> Rows(const std::vector<std::string>& queries) {
    std::vector<std::string> rows;
    for (const std::string& query : queries)
      for (std::string& row : probe_->Texts(Win1251(query))) rows.push_back(query + " -> " + row);
    return rows;
  }

  void Reset() {
    for (const char* table : spec_.tables) probe_->Exec(Format("delete from %s", table));
    probe_->Exec("delete from UT_CANARY");
    probe_->Exec("insert into UT_CANARY (ID, Note) values (1, 'alive')");
    for (const char* seed : spec_.seeds) probe_->Exec(Win1251(seed));
    probe_->SetGenerators(Generators(), std::vector<std::int32_t>(spec_.generators.size(), 0));
    h_.answers.replace_all = h_.answers.skip_all = h_.answers.stopped = false;
  }

  const ImportSpec& spec_;
  LineHarness h_;
  std::unique_ptr<Probe> probe_;
};

// ---- the lines ------------------------------------------------------------

const Use& UseIn(const ImportSpec& spec, std::size_t step, const Field& f) {
  if (step < spec.steps.size())
    for (const auto& [name, use] : spec.steps[step].overrides)
      if (std::string(name) == f.name) return use;
  return f.use;
}

int Width(const Field& f) { return f.width ? f.width : f.limit; }

// What a hostile use of the field carries for value v.
std::string Carried(const Field& f, const Use& u, const HostileValue& v) {
  std::string value = v.make(Width(f));
  if (u.room && value.size() > static_cast<std::size_t>(u.room)) value.resize(u.room);
  return value;
}

// The lines of the steps: hostile uses carry what `pick` gives them,
// the others their plain value.
std::vector<std::string> Lines(const ImportSpec& spec,
                               const std::function<std::string(const Field&, const Use&)>& pick) {
  std::vector<std::string> lines;
  for (std::size_t s = 0; s < spec.steps.size(); ++s) {
    std::vector<std::string> values;
    for (const Field& f : spec.fields) {
      const Use& u = UseIn(spec, s, f);
      values.push_back(u.hostile ? pick(f, u) : u.plain);
    }
    lines.push_back(LineOf(values));
  }
  return lines;
}

// Every hostile use of the spec with its field.
std::vector<std::pair<const Field*, const Use*>> HostileUses(const ImportSpec& spec) {
  std::vector<std::pair<const Field*, const Use*>> uses;
  for (const Field& f : spec.fields) {
    if (f.use.hostile) uses.push_back({&f, &f.use});
    for (const Step& s : spec.steps)
      for (const auto& [name, use] : s.overrides)
        if (std::string(name) == f.name && use.hostile) uses.push_back({&f, &use});
  }
  return uses;
}

// Marker by marker, the quoted form that takes its place; the forms with a
// prefix first, so that the bare marker does not take their place.
Substitution SubstitutionFor(const ImportSpec& spec, const HostileValue& v) {
  Substitution map;
  const auto uses = HostileUses(spec);
  for (const Placement& p : spec.placements)
    for (const auto& [f, u] : uses)
      if (std::string(p.field) == f->name)
        map.push_back(
            {Win1251(p.prefix) + u->plain, Win1251(p.prefix) + FieldValue(Carried(*f, *u, v), f->limit - p.reserve)});
  for (const auto& [f, u] : uses) map.push_back({u->plain, FieldValue(Carried(*f, *u, v), f->limit)});
  return map;
}

// What a read-back must give: the plain run its marker, a hostile run the
// value as the field mapping hands it on, unquoted.
std::string ReadBackValue(const ImportSpec& spec, const ReadBack& rb, const HostileValue* v) {
  for (const auto& [f, u] : HostileUses(spec)) {
    if (u->plain != rb.marker) continue;
    const std::string value = v ? Carried(*f, *u, *v) : u->plain;
    return Win1251(rb.prefix) + Unquoted(FieldValue(value, f->limit - rb.reserve));
  }
  ADD_FAILURE() << "no hostile field has the marker " << rb.marker;
  return {};
}

// ---- the specs ------------------------------------------------------------

// Imports 1 and 2: a canary group, value and account of each kind, which the
// lines' own rows must leave alone.
const char* const kAccountCanarySeeds[] = {
    "insert into tbAccountGroups(AccountGroupID,AccountGroupName,AuthorizationTypeID,TarifPoliticID) values(900,'CANARY',0,7)",
    "insert into tbAccountGroups(AccountGroupID,AccountGroupName,AuthorizationTypeID,TarifPoliticID) values(905,'CANARY',5,7)",
    "insert into tbAccountValues(AccountValueID,AccountValueName,AccountTypeID,StartAvans) values(900,'номинал_CANARY',2,100)",
    "insert into tbAccounts(EmitterKCID,AccountID,ACCOUNTVALUEID,ACCOUNTGROUPID,FIO) values(3,900,900,900,'CANARY')",
    "insert into tbGts(EmitterKCID,AccountID,AccountGts,FIO,ADDRESS,ADDITIONALINFO) values(3,900,900,'CANARY','CANARY','CANARY')",
    "insert into tbPhones(EmitterKCID,AccountID,NumberA,GName,Street,House,Appartment,AdditionalInfo) "
    "values(3,900,'0900','CANARY','CANARY','CANARY','CANARY','CANARY')",
    "insert into tbPersonalAccounts(EmitterKCID,AccountID,PersonalAccount,ORGFIO,ORGADDRESS,PWD,ADDITIONALINFO) "
    "values(3,900,'CANARY','CANARY','CANARY','CANARY','CANARY')",
};

const std::vector<std::string> kAccountCanaries = {
    RowsQuery({"tbAccountGroups",
               {"AccountGroupID", "AccountGroupName", "AuthorizationTypeID", "TarifPoliticID"},
               "AccountGroupID in (900,905)"}),
    RowsQuery({"tbAccountValues",
               {"AccountValueID", "AccountValueName", "AccountTypeID", "StartAvans"},
               "AccountValueID=900"}),
    RowsQuery(
        {"tbAccounts", {"ACCOUNTVALUEID", "ACCOUNTGROUPID", "FIO", "ROUMINGMODE", "MAXCONNECTIONS"}, "AccountID=900"}),
    RowsQuery({"tbAccountsUpdate", {"Status", "Summ"}, "AccountID=900"}),
    RowsQuery({"tbGts", {"AccountGts", "FIO", "ADDRESS", "ADDITIONALINFO"}, "AccountID=900"}),
    RowsQuery({"tbPhones",
               {"NumberA", "GName", "Street", "House", "Appartment", "AdditionalInfo", "AuthorizationTypeID"},
               "AccountID=900"}),
    RowsQuery(
        {"tbPersonalAccounts", {"PersonalAccount", "ORGFIO", "ORGADDRESS", "PWD", "ADDITIONALINFO"}, "AccountID=900"}),
};

const std::vector<std::string> kAccountSnapshot = {
    RowsQuery({"tbAccountGroups", {"AccountGroupID", "AccountGroupName", "AuthorizationTypeID"}}),
    RowsQuery({"tbAccountValues", {"AccountValueID", "AccountValueName"}}),
    RowsQuery({"tbAccounts", {"AccountID", "ACCOUNTVALUEID", "ACCOUNTGROUPID", "FIO"}}),
    RowsQuery({"tbAccountsUpdate", {"AccountID", "Status", "Summ"}}),
    RowsQuery({"tbGts", {"AccountID", "AccountGts", "FIO", "ADDRESS"}}),
    RowsQuery({"tbPhones", {"AccountID", "NumberA", "GName", "Street"}}),
    RowsQuery({"tbPersonalAccounts", {"AccountID", "PersonalAccount"}}),
};

template <std::size_t N>
std::vector<const char*> List(const char* const (&items)[N]) {
  return {std::begin(items), std::end(items)};
}

Use Hostile(const char* marker, int room = 0) { return Use{marker, true, room}; }
Use Fixed(const char* value) { return Use{value}; }

const char* const kAccountTables[] = {"tbPhones",   "tbGts",           "tbPersonalAccounts", "tbAccountsUpdate",
                                      "tbAccounts", "tbAccountValues", "tbAccountGroups"};
const char* const kAccountGenerators[] = {"gnAccountGroupID", "gnAccountValueID", "gnTmpAccountID"};

// Import 1: a new number for a new account (path A), the same line again
// (path B, the number kept: updates), and the number moved to another new
// account (path B: delete, insert).
ImportSpec Subscribers() {
  ImportSpec s;
  s.name = "Import1";
  s.number = 1;
  s.options = {{"KCNAME", "3"}, {"TARIFPOLITIC", "7"}};
  s.fields = {
      {"ACCOUNTGTS", 90, Fixed("101"), true},
      {"ACCOUNTGROUPNAME", 50, Hostile("zq01z")},
      {"NUMBERA", 32, Hostile("zq02z")},
      {"GNAME", 100, Hostile("zq03z")},
      {"STREET", 100, Hostile("zq04z")},
      {"HOUSE", 10, Hostile("zq05z")},
      {"APPARTMENT", 10, Hostile("zq06z")},
      // In the telephone row and, as a base-table field, in tbGts.
      {"ADDITIONALINFO", 100, Hostile("zq07z"), true},
      {"FIO", 100, Hostile("zq08z"), true},
      {"ADDRESS", 100, Hostile("zq09z"), true},
  };
  s.tables = List(kAccountTables);
  s.seeds = List(kAccountCanarySeeds);
  s.generators = List(kAccountGenerators);
  s.steps = {Step{}, Step{}, Step{{{"ACCOUNTGTS", Fixed("102")}}}};
  s.placements = {{"ACCOUNTGROUPNAME", "номинал_", 8}};
  s.read_backs = {
      {"select AccountGroupName from tbAccountGroups where AccountGroupID not in (900,905)", "zq01z"},
      {"select AccountValueName from tbAccountValues where AccountValueID<>900", "zq01z", "номинал_", 8},
      {"select NumberA from tbPhones where AccountID=-2", "zq02z"},
      {"select GName from tbPhones where AccountID=-2", "zq03z"},
      {"select Street from tbPhones where AccountID=-2", "zq04z"},
      {"select House from tbPhones where AccountID=-2", "zq05z"},
      {"select Appartment from tbPhones where AccountID=-2", "zq06z"},
      {"select AdditionalInfo from tbPhones where AccountID=-2", "zq07z"},
      // -1 has had its row updated, -2 inserted.
      {"select ADDITIONALINFO from tbGts where AccountID=-1", "zq07z"},
      {"select ADDITIONALINFO from tbGts where AccountID=-2", "zq07z"},
      {"select FIO from tbGts where AccountID=-1", "zq08z"},
      {"select FIO from tbGts where AccountID=-2", "zq08z"},
      {"select ADDRESS from tbGts where AccountID=-1", "zq09z"},
      {"select ADDRESS from tbGts where AccountID=-2", "zq09z"},
      // After the first line: the new number, as inserted.
      {"select NumberA from tbPhones where AccountID<>900", "zq02z", "", 0, 0},
  };
  s.canaries = kAccountCanaries;
  s.snapshot = kAccountSnapshot;
  s.numbers = {
      {"NewNumber", "ACCOUNTGTS", kMsgSubscriberAccountNotWhole},
      {"NoNumber", "ACCOUNTGTS", kMsgSubscriberAccountNotWhole, {{"NUMBERA", Fixed("")}}},
  };
  return s;
}

// Import 2: a new personal account, then the same line again (replaced:
// the base-table row updated).
ImportSpec Organisations() {
  ImportSpec s;
  s.name = "Import2";
  s.number = 2;
  s.options = {{"KCNAME", "3"}, {"TARIFPOLITIC", "7"}};
  s.fields = {
      {"ACCOUNTGROUPNAME", 50, Hostile("zq01z")}, {"PERSONALACCOUNT", 32, Hostile("zq02z"), true},
      {"ORGFIO", 100, Hostile("zq03z"), true},    {"ORGADDRESS", 100, Hostile("zq04z"), true},
      {"PWD", 100, Hostile("zq05z"), true},       {"ADDITIONALINFO", 100, Hostile("zq06z"), true},
  };
  s.tables = List(kAccountTables);
  s.seeds = List(kAccountCanarySeeds);
  s.generators = List(kAccountGenerators);
  s.steps = {Step{}, Step{}};
  s.placements = {{"ACCOUNTGROUPNAME", "номинал_", 8}};
  s.read_backs = {
      {"select AccountGroupName from tbAccountGroups where AccountGroupID not in (900,905)", "zq01z"},
      {"select AccountValueName from tbAccountValues where AccountValueID<>900", "zq01z", "номинал_", 8},
      {"select PersonalAccount from tbPersonalAccounts where AccountID=-1", "zq02z"},
      {"select ORGFIO from tbPersonalAccounts where AccountID=-1", "zq03z"},
      {"select ORGADDRESS from tbPersonalAccounts where AccountID=-1", "zq04z"},
      {"select PWD from tbPersonalAccounts where AccountID=-1", "zq05z"},
      {"select ADDITIONALINFO from tbPersonalAccounts where AccountID=-1", "zq06z"},
  };
  s.canaries = kAccountCanaries;
  s.snapshot = kAccountSnapshot;
  s.masked = "zq05z";
  return s;
}

// Imports 3 and 5 file new localities beneath a stored one whose full code
// is empty, a prefix of every code; the canary locality's code is a prefix
// of none of the values.
const char* const kRootLocality =
    "insert into tbGeography(GeographyID,ParentID,Code,FullCode,GeographyName) values(800,NULL,'','','Root')";
const char* const kCanaryLocality =
    "insert into tbGeography(GeographyID,ParentID,Code,FullCode,GeographyName,INFSERVICE,VRM,TECHSERVICE,CHIEFSERVICE) "
    "values(900,NULL,'ZZCANARY','ZZCANARY','CANARY','CANARY','CANARY','CANARY','CANARY')";

// A column of the one locality the lines file.
std::string NewLocality(const char* column) {
  return std::string("select ") + column + " from tbGeography where GeographyID not in (800,900)";
}

const std::string kLocalityCanaries = RowsQuery({"tbGeography",
                                                 {"GeographyID", "ParentID", "Code", "FullCode", "GeographyName",
                                                  "INFSERVICE", "VRM", "TECHSERVICE", "CHIEFSERVICE"},
                                                 "GeographyID in (800,900)",
                                                 "GeographyID"});

// Import 3: a new locality, then the same line again (the stored locality
// found by its full code and updated, its name already there).
ImportSpec Localities() {
  ImportSpec s;
  s.name = "Import3";
  s.number = 3;
  s.options = {{"TARIFPOLITIC", "1"}};
  s.fields = {
      // No entry in the field-length table; the column holds 32 characters.
      {"FULLCODE", 90, Hostile("zq01z", 32), false, 32}, {"GEOGRAPHYNAME", 100, Hostile("zq02z"), true},
      {"INFSERVICE", 72, Hostile("zq03z"), true},        {"VRM", 72, Hostile("zq04z"), true},
      {"TECHSERVICE", 72, Hostile("zq05z"), true},       {"CHIEFSERVICE", 72, Hostile("zq06z"), true},
  };
  s.tables = {"tbGeography"};
  s.seeds = {kRootLocality, kCanaryLocality};
  s.generators = {"GNGEOGRAPHYID"};
  s.steps = {Step{}, Step{}};
  s.read_backs = {
      {NewLocality("FullCode"), "zq01z"},     {NewLocality("Code"), "zq01z"}, {NewLocality("GeographyName"), "zq02z"},
      {NewLocality("INFSERVICE"), "zq03z"},   {NewLocality("VRM"), "zq04z"},  {NewLocality("TECHSERVICE"), "zq05z"},
      {NewLocality("CHIEFSERVICE"), "zq06z"},
  };
  s.canaries = {kLocalityCanaries};
  s.snapshot = {RowsQuery({"tbGeography", {"GeographyID", "FullCode", "GeographyName"}})};
  return s;
}

// Import 4: a number blocked, the same line again (nothing), unblocked
// (delete), blocked again.
ImportSpec BlockedNumbers() {
  ImportSpec s;
  s.name = "Import4";
  s.number = 4;
  s.options = {{"TARIFPOLITIC", "1"}};
  s.fields = {{"NUMBERA", 32, Hostile("zq01z")}, {"STATUS", 90, Fixed("1")}};
  s.tables = {"tbBadPhones"};
  s.seeds = {
      "insert into tbBadPhones(NumberA,Status,AddDate) values('CANARY1',1,'2001-02-03 04:05:06')",
      "insert into tbBadPhones(NumberA,Status,AddDate) values('CANARY0',0,'2001-02-03 04:05:06')",
  };
  s.steps = {Step{}, Step{}, Step{{{"STATUS", Fixed("0")}}}, Step{}};
  s.read_backs = {
      {"select NumberA from tbBadPhones where NumberA not in ('CANARY1','CANARY0')", "zq01z"},
      {"select NumberA from tbBadPhones where NumberA not in ('CANARY1','CANARY0')", "zq01z", "", 0, 0},
  };
  s.canaries = {RowsQuery({"tbBadPhones", {"NumberA", "Status", "AddDate"}, "NumberA in ('CANARY1','CANARY0')"})};
  s.snapshot = {RowsQuery({"tbBadPhones", {"NumberA", "Status"}})};
  s.numbers = {
      // Anything but "1" deletes a stored number and inserts nothing.
      {"StoredNumber",
       "STATUS",
       "",
       {},
       "insert into tbBadPhones(NumberA,Status,AddDate) values('zq01z',1,'2001-02-03')"},
      {"NewNumber", "STATUS", ""},
  };
  return s;
}

// Import 5: a new locality with its zone, binding and tariff; the same line
// again (the locality found, only the tariff updated); a line with another
// name for the same full code after the stored name was changed (the name
// appended, the update naming the line's full code).
// The message of a number field of import 5 whose value is not a number,
// "%s" standing for the value.
std::string NotANumber(const char* utf8_caption) { return Format(kMsgNotANumber, Win1251(utf8_caption), "%s"); }

ImportSpec Tariffs() {
  ImportSpec s;
  s.name = "Import5";
  s.number = 5;
  s.options = {{"CURRENCY", "2"}, {"TARIFPOLITIC", "1"}};
  s.setup = {"insert into tbTerms(TermID,StartDate,TermName) values(7,'2000-01-01','Term')"};
  s.fields = {
      {"FULLCODE", 32, Hostile("zq01z")}, {"GEOGRAPHYNAME", 100, Hostile("zq02z")},
      {"OUTPUTZONEID", 90, Fixed("3")},   {"TARIFPOLITICID", 90, Fixed("7")},
      {"SERVICEID", 90, Fixed("1")},      {"INPUTZONEID", 90, Fixed("2")},
      {"TARIF1", 90, Fixed("1.5")},       {"TARIF2", 90, Fixed("2")},
      {"CURRENCYID", 90, Fixed("4")},     {"GRAPHID", 90, Fixed("5")},
      {"PARAMID", 90, Fixed("6")},
  };
  s.tables = {"tbGeography", "tbOutputZones", "tbOutput", "tbMtrParams"};
  s.seeds = {
      kRootLocality,
      kCanaryLocality,
      "insert into tbOutputZones(OutputZoneID,OutputZoneName) values(900,'CANARY')",
      "insert into tbOutput(LinesGroupID,GeographyID,OutputZoneID) values(-1,900,900)",
      "insert into tbMtrParams(TermID,TarifPoliticID,ServiceID,InputZoneID,OutputZoneID,AccountTypeID,Tarif1,Tarif2,"
      "CurrencyID) values(7,7,1,900,900,1,9,9,9)",
  };
  s.generators = {"GNGEOGRAPHYID"};
  // The appended name must fit beside the stored one in the column.
  s.steps = {Step{}, Step{},
             Step{{{"GEOGRAPHYNAME", Hostile("zq12z", 90)}},
                  "update tbGeography set GeographyName='zq08z' where GeographyID not in (800,900)"}};
  s.read_backs = {
      {NewLocality("FullCode"), "zq01z"},
      {NewLocality("Code"), "zq01z"},
      {NewLocality("GeographyName"), "zq02z", "", 0, 1},
      {NewLocality("GeographyName"), "zq12z", "zq08z,"},
  };
  s.canaries = {
      kLocalityCanaries,
      RowsQuery({"tbOutputZones", {"OutputZoneID", "OutputZoneName"}, "OutputZoneID=900"}),
      RowsQuery({"tbOutput", {"LinesGroupID", "GeographyID", "OutputZoneID"}, "GeographyID=900"}),
      RowsQuery({"tbMtrParams", {"InputZoneID", "Tarif1", "Tarif2", "CurrencyID"}, "OutputZoneID=900"}),
  };
  s.snapshot = {
      RowsQuery({"tbGeography", {"GeographyID", "ParentID", "Code", "FullCode", "GeographyName"}}),
      RowsQuery({"tbOutputZones", {"OutputZoneID", "OutputZoneName"}}),
      RowsQuery({"tbOutput", {"LinesGroupID", "GeographyID", "OutputZoneID"}}),
      RowsQuery({"tbMtrParams",
                 {"TermID", "TarifPoliticID", "ServiceID", "InputZoneID", "OutputZoneID", "Tarif1", "Tarif2",
                  "CurrencyID", "GraphID", "ParamID"}}),
  };
  s.numbers = {
      {"TariffPolicy", "TARIFPOLITICID", kMsgBadTariffPolicy},
      {"Service", "SERVICEID", kMsgBadService},
      {"OutputZone", "OUTPUTZONEID", kMsgBadOutputZone},
      {"InputZone", "INPUTZONEID", NotANumber("№ входной зоны")},
      {"Tarif1", "TARIF1", NotANumber("Тариф 1")},
      {"Tarif2", "TARIF2", NotANumber("Тариф 2")},
      {"Currency", "CURRENCYID", NotANumber("Валюта")},
      {"Graph", "GRAPHID", NotANumber("График")},
      {"Param", "PARAMID", NotANumber("Параметр")},
  };
  return s;
}

// Import 6 reads no text into a statement: every field is a number or a date.
ImportSpec Activation() {
  ImportSpec s;
  s.name = "Import6";
  s.number = 6;
  s.options = {{"KCNAME", "3"}, {"TARIFPOLITIC", "1"}};
  s.fields = {
      {"ACCOUNTID", 90, Fixed("100")},
      {"FIRSTACCESS", 90, Fixed("31.05.2006")},
      {"STARTTIME", 90, Fixed("01.06.2006 14:30:00")},
      {"DAYSLIMIT", 90, Fixed("30")},
  };
  s.tables = {"tbAccountsUpdate", "tbAccounts"};
  s.seeds = {
      "insert into tbAccounts(EmitterKCID,AccountID,FIO) values(3,100,'Иванов')",
      "insert into tbAccounts(EmitterKCID,AccountID,FIO,DaysLimit) values(3,900,'CANARY',9)",
  };
  s.steps = {Step{}};
  s.canaries = {
      RowsQuery({"tbAccounts", {"FirstAccess", "StartTime", "DaysLimit", "FIO"}, "AccountID=900"}),
      RowsQuery({"tbAccountsUpdate", {"Status"}, "AccountID=900"}),
  };
  s.snapshot = {
      RowsQuery({"tbAccounts", {"AccountID", "FirstAccess", "StartTime", "DaysLimit"}}),
      RowsQuery({"tbAccountsUpdate", {"AccountID", "Status"}}),
  };
  s.numbers = {
      {"Account", "ACCOUNTID", kMsgBadAccount},
      {"FirstAccess", "FIRSTACCESS", kMsgBadFirstAccess},
      {"StartTime", "STARTTIME", kMsgBadStartTime},
      {"DaysLimit", "DAYSLIMIT", kMsgBadDaysLimit},
  };
  s.regional = RegionalSettings{',', '.', ':', "DMY"};
  return s;
}

const ImportSpec& Spec(int number) {
  static const std::vector<ImportSpec> kSpecs = {Subscribers(),    Organisations(), Localities(),
                                                 BlockedNumbers(), Tariffs(),       Activation()};
  return kSpecs.at(number - 1);
}

// ---- text fields ----------------------------------------------------------

struct TextCase {
  const char* name;
  int import;
  bool templates;  // literal values sent as parameters of shared templates
};

class HostileTextTest : public ::testing::TestWithParam<TextCase> {};

void ExpectSameLine(const LineRecord& plain, const LineRecord& got, const Substitution& map) {
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.audit, plain.audit) << "rows written";
  ASSERT_EQ(got.writes.size(), plain.writes.size());
  for (std::size_t k = 0; k < plain.writes.size(); ++k) {
    EXPECT_EQ(got.writes[k], Substituted(plain.writes[k], map)) << "statement of row write " << k + 1;
    EXPECT_EQ(got.logged[k], Substituted(plain.logged[k], map)) << "log of row write " << k + 1;
  }
  EXPECT_EQ(got.last, Substituted(plain.last, map)) << "last statement";
}

TEST_P(HostileTextTest, ChangeNoStatementAndArriveAsTheyAre) {
  const ImportSpec& spec = Spec(GetParam().import);
  ImportRunner runner(spec, GetParam().templates ? StatementValues::kAsParameters : StatementValues::kInText);

  const RunResult plain = runner.Run(spec.steps, Lines(spec, [](const Field&, const Use& u) { return u.plain; }), true);
  ASSERT_EQ(plain.lines.size(), spec.steps.size());
  for (const LineRecord& line : plain.lines) ASSERT_EQ(line.error, "") << "the plain line fails";
  ASSERT_FALSE(plain.lines[0].writes.empty());
  // The password is in the statements and never in the log; a hostile one
  // stays out of it as long as the entries match the plain ones.
  if (*spec.masked)
    for (const LineRecord& line : plain.lines)
      for (std::size_t k = 0; k < line.writes.size(); ++k)
        if (line.writes[k].find(spec.masked) != std::string::npos) {
          EXPECT_EQ(line.logged[k].find(spec.masked), std::string::npos);
        }
  for (std::size_t k = 0; k < spec.read_backs.size(); ++k)
    ASSERT_EQ(plain.read_backs[k], std::vector<std::string>{ReadBackValue(spec, spec.read_backs[k], nullptr)})
        << spec.read_backs[k].query;

  for (const HostileValue& v : kHostileValues) {
    SCOPED_TRACE(v.name);
    const RunResult got =
        runner.Run(spec.steps, Lines(spec, [&](const Field& f, const Use& u) { return Carried(f, u, v); }), true);
    const Substitution map = SubstitutionFor(spec, v);
    for (std::size_t i = 0; i < plain.lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i + 1));
      ExpectSameLine(plain.lines[i], got.lines[i], map);
    }
    for (std::size_t k = 0; k < spec.read_backs.size(); ++k)
      EXPECT_EQ(got.read_backs[k], std::vector<std::string>{ReadBackValue(spec, spec.read_backs[k], &v)})
          << spec.read_backs[k].query;
    EXPECT_EQ(got.canaries_after, got.canaries_before);
  }
  // Each path was the one taken: shared templates prepare a handful of
  // shapes, literal texts one statement per value and more.
  if (GetParam().templates)
    EXPECT_LT(runner.Prepared(), std::size(kHostileValues));
  else
    EXPECT_GT(runner.Prepared(), std::size(kHostileValues));
}

INSTANTIATE_TEST_SUITE_P(Imports, HostileTextTest,
                         ::testing::Values(TextCase{"Subscribers", 1, true}, TextCase{"SubscribersLiteral", 1, false},
                                           TextCase{"Organisations", 2, true},
                                           TextCase{"OrganisationsLiteral", 2, false}, TextCase{"Localities", 3, true},
                                           TextCase{"LocalitiesLiteral", 3, false}, TextCase{"BlockedNumbers", 4, true},
                                           TextCase{"BlockedNumbersLiteral", 4, false}, TextCase{"Tariffs", 5, true},
                                           TextCase{"TariffsLiteral", 5, false}),
                         CaseName());

// ---- fields read as numbers or dates ---------------------------------------

class HostileNumberTest : public ::testing::TestWithParam<int> {};

// The one step of a number field: its line with `value` in the field.
Step StepWith(const NumberField& nf, const std::string& value) {
  Step step{nf.overrides, nf.before};
  step.overrides.push_back({nf.field, Use{value}});
  return step;
}

// Runs the one line of the step; every field carries its plain value.
RunResult RunNumberLine(ImportRunner& runner, const ImportSpec& spec, const Step& step) {
  ImportSpec one = spec;
  one.steps = {step};
  return runner.Run(one.steps, Lines(one, [](const Field&, const Use& u) { return u.plain; }), true);
}

TEST_P(HostileNumberTest, FailOrDefaultAsAnyOtherText) {
  const ImportSpec& spec = Spec(GetParam());
  ImportRunner runner(spec);
  for (const NumberField& nf : spec.numbers) {
    SCOPED_TRACE(nf.name);
    const RunResult plain = RunNumberLine(runner, spec, StepWith(nf, kNumberMarker));
    const std::string expected =
        nf.message.find("%s") == std::string::npos ? nf.message : Format(nf.message, kNumberMarker);
    ASSERT_EQ(plain.lines[0].error, expected);
    for (const char* text : kHostileNumbers) {
      SCOPED_TRACE(text);
      const RunResult got = RunNumberLine(runner, spec, StepWith(nf, text));
      const LineRecord& line = got.lines[0];
      EXPECT_EQ(line.error, Substituted(plain.lines[0].error, {{kNumberMarker, FieldValue(text, 90)}}));
      EXPECT_EQ(line.writes, plain.lines[0].writes);
      EXPECT_EQ(line.last, plain.lines[0].last);
      EXPECT_EQ(line.audit, plain.lines[0].audit);
      EXPECT_EQ(got.snapshot, plain.snapshot);
      EXPECT_EQ(got.canaries_after, got.canaries_before);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Imports, HostileNumberTest, ::testing::Values(1, 4, 5, 6),
                         [](const auto& info) { return "Import" + std::to_string(info.param); });

}  // namespace

}  // namespace utimport
