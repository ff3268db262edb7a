#include "db/References.h"

#include <functional>

#include "db/Query.h"
#include "platform/Format.h"

namespace {

// Runs sql on q and reads one column of its first row as an integer; the
// query is closed again however the reading ends.
std::int32_t ReadInteger(Query& q, const std::string& sql,
                         const std::function<Field(Query&)>& column) {
  q.SetSQL(sql);
  q.Open();
  try {
    std::int32_t value = column(q).AsInteger();
    q.Close();
    return value;
  } catch (...) {
    q.Close();
    throw;
  }
}

Field FirstColumn(Query& q) { return q.Fields(0); }

}  // namespace

std::int32_t GetGeneratorValue(Query& q, const std::string& name, std::int32_t step) {
  return ReadInteger(q, Format("SELECT GEN_ID(%s,%d) FROM RDB$DATABASE", name, step), FirstColumn);
}

std::int32_t GetEmitterKCID(Query& q) {
  try {
    return ReadInteger(q, "Select DEFAULTVALUE From DBOptions Where OPTIONNAME='KCNAME'",
                       [](Query& query) { return query.FieldByName("DEFAULTVALUE"); });
  } catch (...) {
    return 0;
  }
}

std::int32_t GetCurrentTermID(Query& q) {
  return ReadInteger(q, "Select * From int_getcurrentterm",
                     [](Query& query) { return query.FieldByName("TermID"); });
}

std::int32_t GetDefaultCurrencyID(Query& q) {
  return ReadInteger(q, "SELECT DefaultValue FROM DBOptions WHERE OptionName='CURRENCY' ", FirstColumn);
}

std::int32_t GetDefaultTarifPoliticID(Query& q) {
  return ReadInteger(q, "SELECT DefaultValue FROM DBOptions WHERE OptionName='TARIFPOLITIC' ",
                     FirstColumn);
}
