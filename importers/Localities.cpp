// Placeholder until the importer is written.
#include "importers/Importers.h"
#include "platform/Error.h"

void ImportLocality(RecordContext&) { throw Error("ImportLocality is not written yet"); }
