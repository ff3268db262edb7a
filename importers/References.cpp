#include "importers/References.h"

#include "db/ConnectionLost.h"
#include "db/QueryRead.h"
#include "importers/ReferenceMessages.h"
#include "platform/Error.h"
#include "text/Format.h"

namespace utimport {

namespace {

std::int32_t FirstColumn(Query& q) { return q.Fields(0).AsInteger(); }

// An option's value as an integer, by its own statement (the system spells
// each one its own way). A failure names the option, so that a missing row
// or a value that is not a number says what to put right.
std::int32_t ReadOption(Query& q, const char* sql, const char* option) {
  try {
    return ReadFirstRow(q, sql, FirstColumn);
  } catch (const ConnectionLost&) {
    throw;
  } catch (const Error& e) {
    throw Error(e.Message() + Format(kMsgOptionUnreadable, std::string(option)));
  }
}

}  // namespace

std::int32_t GetGeneratorValue(Query& q, const std::string& name, std::int32_t step) {
  return ReadFirstRow(q, SqlStatement::Bind("SELECT GEN_ID(%s,%d) FROM RDB$DATABASE", SqlStatement(name), step),
                      FirstColumn);
}

std::int32_t GetEmitterKCID(Query& q) {
  try {
    return ReadOption(q, "Select DEFAULTVALUE From DBOptions Where OPTIONNAME='KCNAME'", "KCNAME");
  } catch (const ConnectionLost&) {
    throw;
  } catch (const Error&) {
    return 0;
  }
}

std::int32_t GetCurrentTermID(Query& q) {
  return ReadFirstRow(q, "Select * From int_getcurrentterm",
                      [](Query& query) { return query.FieldByName("TermID").AsInteger(); });
}

std::int32_t GetDefaultCurrencyID(Query& q) {
  return ReadOption(q, "SELECT DefaultValue FROM DBOptions WHERE OptionName='CURRENCY' ", "CURRENCY");
}

std::int32_t GetDefaultTarifPoliticID(Query& q) {
  return ReadOption(q, "SELECT DefaultValue FROM DBOptions WHERE OptionName='TARIFPOLITIC' ", "TARIFPOLITIC");
}

}  // namespace utimport
