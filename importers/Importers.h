// The record importers, one per import number. Each applies the current
// line to the database through the main query and raises Error when the
// line cannot be applied; the record loop owns the line's transaction.
#pragma once

#include <cstdint>

#include "importers/RecordContext.h"

namespace utimport {

void ImportSubscriber(RecordContext& ctx);     // 1
void ImportOrganisation(RecordContext& ctx);   // 2
void ImportLocality(RecordContext& ctx);       // 3
void ImportBlockedNumber(RecordContext& ctx);  // 4
void ImportTariff(RecordContext& ctx);         // 5
void ImportActivation(RecordContext& ctx);     // 6

// Calls the importer of the import number; a number without an importer
// does nothing, so its lines are only counted.
void ImportRecord(std::int32_t import_number, RecordContext& ctx);

}  // namespace utimport
