// The generator reader and the readers of the run-wide reference values,
// beside the importers that use them. All run on the query they are given
// (the data module's `query`), and so in its transaction, which they start
// when it is inactive.
//
// One error policy for all of them: every failure passes on, a lost
// connection as ConnectionLost (no later read could succeed) and any other
// failure to read an option of DBOptions as an Error that names the option.
// The emitter alone is optional: its reader gives 0 where the option cannot
// be read.
#pragma once

#include <cstdint>
#include <string>

namespace utimport {

class Query;

// "SELECT GEN_ID(name,step) FROM RDB$DATABASE": step 0 reads the current
// value; any other step adds it first and returns the new value. The name
// is an identifier of our own code, never text from outside.
std::int32_t GetGeneratorValue(Query& q, const std::string& name, std::int32_t step);

// The KCNAME option; 0 when it cannot be read (nothing is reported). A lost
// connection passes on.
std::int32_t GetEmitterKCID(Query& q);
// The current term (int_getcurrentterm), the CURRENCY and the TARIFPOLITIC
// options.
std::int32_t GetCurrentTermID(Query& q);
std::int32_t GetDefaultCurrencyID(Query& q);
std::int32_t GetDefaultTarifPoliticID(Query& q);

}  // namespace utimport
