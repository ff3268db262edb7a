// ImporterTable: the one table of what each import number has: its
// importer, what it imports (for people), what the record loop reads for it
// in the read-only bracket before the first line, and the length limits of
// its fields. Dispatch, --help, the record loop, the field-length table and
// the test harness all read it, so that a new import is one row here.
#pragma once

#include <cstdint>
#include <span>

#include "importers/RecordContext.h"

namespace utimport {

// The reads of the read-only bracket before the first line, beyond the
// emitter and the default tariff policy that every import reads.
enum class BracketReads {
  kNone,
  kTermAndCurrency,  // the current tariff term and the default currency
  kEmitterAgain,     // the emitter once more; that reading is the one used
};

struct FieldLimit {
  const char* field;  // upper case, as tbExportFields names it
  int limit;          // characters of the value in quoted form
};

struct ImporterEntry {
  std::int32_t number;
  const char* subject;  // what a line carries, in plain ASCII: "blocked numbers"
  void (*import)(RecordContext& ctx);
  BracketReads bracket_reads;
  std::span<const FieldLimit> limits;
};

// Every import, by number.
std::span<const ImporterEntry> Importers();

// The entry of the import number, or nullptr for a number without an
// importer (its lines are counted, and nothing is written).
const ImporterEntry* FindImporter(std::int32_t number);

}  // namespace utimport
