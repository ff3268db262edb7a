// The generator reader and the readers of the run-wide reference values.
// All run on the query they are given (the main `query` of the data module), and so in its
// transaction, which they start when it is inactive.
#pragma once

#include <cstdint>
#include <string>

namespace utimport {

class Query;

// "SELECT GEN_ID(name,step) FROM RDB$DATABASE": step 0 reads the current
// value; any other step adds it first and returns the new value. The name
// is an identifier of our own code, never text from outside.
std::int32_t GetGeneratorValue(Query& q, const std::string& name, std::int32_t step);

// The KCNAME option; 0 when anything fails (nothing is reported).
std::int32_t GetEmitterKCID(Query& q);
// These pass on every error.
std::int32_t GetCurrentTermID(Query& q);
std::int32_t GetDefaultCurrencyID(Query& q);
std::int32_t GetDefaultTarifPoliticID(Query& q);

}  // namespace utimport
