// Import 5: zones and tariffs. A line may carry a locality with its output
// zone (when it has a full code), a tariff of a tariff policy, or both. The
// locality is found or filed in tbGeography and bound to its zone in
// tbOutput; the zone is made in tbOutputZones when missing; the tariff row of
// tbMtrParams for the current term is inserted or updated.
#include <algorithm>
#include <optional>
#include <string>

#include "db/ConnectionLost.h"
#include "db/DataModule.h"
#include "db/Query.h"
#include "db/QueryRead.h"
#include "importers/References.h"
#include "db/SqlText.h"
#include "importers/AccountSteps.h"
#include "importers/ImporterMessages.h"
#include "importers/Importers.h"
#include "importers/LocalityLookup.h"
#include "platform/Error.h"
#include "text/Cp1251.h"
#include "text/Format.h"
#include "text/NumberText.h"

namespace utimport {

namespace {

// Placeholders: the line's name, then the line's full code (not the stored
// one, as import 3 does).
constexpr const char* kSqlAppendName =
    "Update tbGeography set GeographyName=GeographyName||','||'%s' where (FullCode='%s')";
// The same for a locality whose name is NULL, which the join above would
// leave NULL, the line's name lost: such a row gets the line's name alone.
// Other rows of the same full code are joined as above. Placeholders: the
// line's name twice, the line's full code.
constexpr const char* kSqlAppendNameToNull =
    "Update tbGeography set GeographyName=coalesce(GeographyName||','||'%s','%s') where (FullCode='%s')";
// A locality without parent leaves ParentID unwritten; the database fills
// GeographyID and FullCode of both.
constexpr const char* kSqlInsertTopLocality = "Insert into tbGeography(GeographyName,Code) values ('%s','%s')";
constexpr const char* kSqlInsertChildLocality =
    "Insert into tbGeography(GeographyName,Code,ParentID) values ('%s','%s',%d)";
constexpr const char* kGeographyGenerator = "GNGEOGRAPHYID";

constexpr const char* kSqlFindZone = "Select OutputZoneID from tbOutputZones where (OutputZoneID=%d)";
// The zone number twice: a new zone is named after it, zone 7 "зона7".
const std::string kSqlInsertZone =
    Win1251("Insert into tbOutputZones(OutputZoneID,OutputZoneName) values(%d,'зона%d')");

// Localities are bound to their zone in lines group -1.
constexpr const char* kSqlFindBinding =
    "Select OutputZoneID from tbOutput where (LinesGroupID=-1) and (GeographyID=%d)";
constexpr const char* kSqlInsertBinding =
    "Insert into tbOutput(LinesGroupID,GeographyID,OutputZoneID) values (-1,%d,%d)";
constexpr const char* kSqlUpdateBinding =
    "Update tbOutput set OutputZoneID=%d where (LinesGroupID=-1) and (GeographyID=%d)";

// Placeholders: policy, service, output zone, input zone, term.
constexpr const char* kSqlFindTariff =
    "Select TarifPoliticID From tbMtrParams where (TarifPoliticID=%d) and (ServiceID=%d) and  (OutputZoneID=%d) and (InputZoneID=%d) and (AccountTypeID=1) and (TermID=%d)";
// Placeholders: currency, policy, service, output zone, input zone, term.
// The currency runs into "where" with no blank; the server still reads the
// number and the keyword apart.
constexpr const char* kSqlUpdateTariff =
    "Update tbMtrParams set Tarif1=:Tarif1,Tarif2=:Tarif2,GraphID=:GraphID,ParamID=:ParamID,CurrencyID=%dwhere (TarifPoliticID=%d) and (ServiceID=%d) and  (OutputZoneID=%d) and (InputZoneID=%d) and (AccountTypeID=1) and (TermID=%d)";
// Placeholders: term, policy, service, input zone, output zone, currency:
// the input zone comes before the output zone here, unlike in the update.
constexpr const char* kSqlInsertTariff =
    "Insert into tbMtrParams(TermID,TarifPoliticID,ServiceID,InputZoneID,OutputZoneID,AccountTypeID,Tarif1,Tarif2,CurrencyID,GraphID,ParamID) values(%d,%d,%d,%d,%d,1,:Tarif1,:Tarif2,%d,:GraphID,:ParamID)";

// The output zone before the line has named one, and the input zone, the
// GraphID and the ParamID of a line that names none (the last two then
// stored as NULL).
constexpr std::int32_t kNoZone = -1;
constexpr std::int32_t kNoValue = -1;
// What a number field that must be given reads as when it is empty or not a
// number; the caller then fails the line with the field's own message.
constexpr std::int32_t kBadNumber = 0;

// A number field of the line with its caption for the messages, as the
// definition's FieldName of the demo names it.
struct NumberField {
  const char* name;
  std::string caption;  // Windows-1251
};

const NumberField kOutputZoneField{"OUTPUTZONEID", Win1251("№ выходной зоны")};
const NumberField kInputZoneField{"INPUTZONEID", Win1251("№ входной зоны")};
const NumberField kTarif1Field{"TARIF1", Win1251("Тариф 1")};
const NumberField kTarif2Field{"TARIF2", Win1251("Тариф 2")};
const NumberField kCurrencyField{"CURRENCYID", Win1251("Валюта")};
const NumberField kGraphField{"GRAPHID", Win1251("График")};
const NumberField kParamField{"PARAMID", Win1251("Параметр")};

// A value that is given but does not read as a number fails the line: its
// default in its place would overwrite a stored tariff with a wrong one (a
// rate of 0 is free calls). The value is shown in quoted form, as every
// value of a line in a message.
[[noreturn]] void FailNotANumber(const NumberField& field, const std::string& value) {
  throw Error(Format(kMsgNotANumber, field.caption, QuoteSQLString(value, false)));
}

// An empty value takes the fallback; any other must be a whole number.
std::int32_t ReadInteger(LineFields& fields, const NumberField& field, std::int32_t fallback) {
  const std::string text = fields.GetFieldValue(field.name, 0);
  if (text.empty()) return fallback;
  const std::optional<std::int32_t> value = ParseInteger(text);
  if (!value) FailNotANumber(field, text);
  return *value;
}

// The rates are the one part of a line that may be missing without failing
// it: an empty rate is 0, and so is one whose field cannot be read (a
// required field missing or empty, the field's lookup failing). Only our own
// Error is caught there, and not a lost connection, which no line can get
// past. A rate that is given must read as a number by the regional settings.
double ReadRate(RecordContext& ctx, const NumberField& field) {
  std::string text;
  try {
    text = ctx.fields.GetFieldValue(field.name, 0);
  } catch (const ConnectionLost&) {
    throw;
  } catch (const Error&) {
    return 0;
  }
  if (text.empty()) return 0;
  // A quote is no part of a number, whatever the regional separator.
  const std::optional<double> value =
      text.find('\'') == std::string::npos ? ParseDecimal(text, ctx.regional.decimal_separator) : std::nullopt;
  if (!value) FailNotANumber(field, text);
  return *value;
}

// A line must carry a tariff policy or a full code, or it has nothing to do.
void CheckSomethingToImport(LineFields& fields) {
  if (!fields.GetFieldValue("TARIFPOLITICID", 0).empty()) return;
  if (fields.GetFieldValue("FULLCODE", 0).empty()) throw Error(kMsgTariffAndCodeEmpty);
}

// The Code of a new locality: the line's full code without the parent's
// FullCode in front, as stored (blanks and all).
std::string NewCode(const std::string& full_code, const BestMatch& parent) {
  return CodeBelow(full_code, parent.full_code);
}

// The key the database has just given the new row. GNGEOGRAPHYID is shared
// by every connection, so its current value may already be someone else's
// by now; the lookup runs in the line's transaction and sees the new row.
// Only when the database filled the row's FullCode otherwise than with the
// line's full code does the lookup miss it, and the generator stands in.
std::int32_t NewLocalityID(Query& q, const std::string& full_code) {
  const BestMatch inserted = FindBestMatch(q, full_code);
  if (inserted.Matches(full_code)) return inserted.id;
  return GetGeneratorValue(q, kGeographyGenerator, 0);
}

// The locality ID of the line's full code: a stored locality gets the
// line's name appended unless it holds it already (letter case counts, and
// no length check: the server refuses a name too long for its column), or
// as its only name when it has none (NULL); a new one is filed beneath the
// longest stored prefix of its full code. The stored name is searched for
// the line's in quoted form, as it always was.
std::int32_t FindOrFileLocality(Query& q, const std::string& full_code, const std::string& name) {
  const BestMatch match = FindBestMatch(q, full_code);
  if (match.Matches(full_code)) {
    if (match.name_is_null)
      RunStatement(q, SqlStatement::Bind(kSqlAppendNameToNull, name, name, full_code));
    else if (QuoteSQLString(match.name, true).find(QuoteSQLString(name, false)) == std::string::npos)
      RunStatement(q, SqlStatement::Bind(kSqlAppendName, name, full_code));
    return match.id;
  }
  if (match.id == 0)
    RunStatement(q, SqlStatement::Bind(kSqlInsertTopLocality, name, full_code));
  else
    RunStatement(q, SqlStatement::Bind(kSqlInsertChildLocality, name, NewCode(full_code, match), match.id));
  return NewLocalityID(q, full_code);
}

void MakeSureZoneExists(Query& q, std::int32_t zone) {
  const bool missing =
      ReadFirstRow(q, SqlStatement::Bind(kSqlFindZone, zone), [](Query& row) { return row.Fields(0).IsNull(); });
  if (missing) RunStatement(q, SqlStatement::Bind(kSqlInsertZone, zone, zone));
}

void BindLocality(Query& q, std::int32_t locality_id, std::int32_t zone) {
  const std::optional<std::int32_t> bound =
      ReadFirstRow(q, SqlStatement::Bind(kSqlFindBinding, locality_id), [](Query& row) -> std::optional<std::int32_t> {
        const Field f = row.FieldByName("OutputZoneID");
        if (f.IsNull()) return std::nullopt;
        return f.AsInteger();
      });
  if (!bound)
    RunStatement(q, SqlStatement::Bind(kSqlInsertBinding, locality_id, zone));
  else if (*bound != zone)
    RunStatement(q, SqlStatement::Bind(kSqlUpdateBinding, zone, locality_id));
}

// Files the locality of the line's full code and binds it to the line's
// output zone, which it returns; a locality needs a name and a zone.
std::int32_t ImportLocalityPart(RecordContext& ctx, const std::string& full_code) {
  Query& q = ctx.dm.query;
  const std::string name = ctx.fields.GetFieldValue("GEOGRAPHYNAME", 0);
  if (name.empty()) throw Error(kMsgLocalityNameMissing);
  const std::int32_t locality_id = FindOrFileLocality(q, full_code, name);
  // Empty, 0 or not a number: the zone's own message, as before.
  const std::int32_t zone = ParseInteger(ctx.fields.GetFieldValue(kOutputZoneField.name, 0)).value_or(kBadNumber);
  if (zone == kBadNumber) throw Error(kMsgBadOutputZone);
  MakeSureZoneExists(q, zone);
  BindLocality(q, locality_id, zone);
  return zone;
}

struct Tariff {
  std::int32_t policy = 0;
  std::int32_t service = 0;
  std::int32_t output_zone = kNoZone;
  std::int32_t input_zone = kNoZone;
  double tarif1 = 0;
  double tarif2 = 0;
  std::int32_t currency = 0;
  std::int32_t graph = kNoValue;
  std::int32_t param = kNoValue;
};

// The tariff of the line, its fields read in this order; nothing when the
// line has no tariff policy.
std::optional<Tariff> ReadTariff(RecordContext& ctx, std::int32_t output_zone) {
  LineFields& fields = ctx.fields;
  const std::string policy_text = fields.GetFieldValue("TARIFPOLITICID", 0);
  if (policy_text.empty()) return std::nullopt;
  Tariff t;
  t.output_zone = output_zone;
  t.policy = ParseInteger(policy_text).value_or(kBadNumber);
  if (t.policy == kBadNumber) throw Error(kMsgBadTariffPolicy);
  t.service = ParseInteger(fields.GetFieldValue("SERVICEID", 0)).value_or(kBadNumber);
  if (t.service == kBadNumber) throw Error(kMsgBadService);
  t.input_zone = ReadInteger(fields, kInputZoneField, kNoZone);
  t.tarif1 = ReadRate(ctx, kTarif1Field);
  t.tarif2 = ReadRate(ctx, kTarif2Field);
  t.currency = ReadInteger(fields, kCurrencyField, ctx.values.default_currency_id);
  t.graph = ReadInteger(fields, kGraphField, kNoValue);
  t.param = ReadInteger(fields, kParamField, kNoValue);
  return t;
}

void SetNullableInteger(Param& param, std::int32_t value) {
  if (value == kNoValue)
    param.SetNull();
  else
    param.SetInteger(value);
}

bool TariffStored(Query& q, const Tariff& t, std::int32_t term) {
  return ReadFirstRow(q, SqlStatement::Bind(kSqlFindTariff, t.policy, t.service, t.output_zone, t.input_zone, term),
                      [](Query& row) { return !row.FieldByName("TarifPoliticID").IsNull(); });
}

void StoreTariff(Query& q, const Tariff& t, std::int32_t term) {
  if (TariffStored(q, t, term))
    q.SetStatement(
        SqlStatement::Bind(kSqlUpdateTariff, t.currency, t.policy, t.service, t.output_zone, t.input_zone, term));
  else
    q.SetStatement(
        SqlStatement::Bind(kSqlInsertTariff, term, t.policy, t.service, t.input_zone, t.output_zone, t.currency));
  // After SetStatement, which forgets the values of the previous statement.
  q.ParamByName("Tarif1").SetFloat(t.tarif1);
  q.ParamByName("Tarif2").SetFloat(t.tarif2);
  SetNullableInteger(q.ParamByName("GraphID"), t.graph);
  SetNullableInteger(q.ParamByName("ParamID"), t.param);
  q.ExecSQL();
}

}  // namespace

void ImportTariff(RecordContext& ctx) {
  CheckSomethingToImport(ctx.fields);
  std::int32_t zone = kNoZone;
  // Read again even when the check above has read it: every part reads its
  // own fields, so a required field fails the line where that part needs it.
  const std::string full_code = ctx.fields.GetFieldValue("FULLCODE", 0);
  if (!full_code.empty()) zone = ImportLocalityPart(ctx, full_code);
  // Lines without a full code, and those whose zone is -1, which the
  // locality part has then made already.
  if (zone == kNoZone) {
    zone = ReadInteger(ctx.fields, kOutputZoneField, kNoZone);
    MakeSureZoneExists(ctx.dm.query, zone);
  }
  if (const std::optional<Tariff> tariff = ReadTariff(ctx, zone))
    StoreTariff(ctx.dm.query, *tariff, ctx.values.current_term_id);
}

}  // namespace utimport
