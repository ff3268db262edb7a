#include "importers/Importers.h"

#include "importers/ImporterTable.h"

namespace utimport {

void ImportRecord(std::int32_t import_number, RecordContext& ctx) {
  if (const ImporterEntry* importer = FindImporter(import_number)) importer->import(ctx);
}

}  // namespace utimport
