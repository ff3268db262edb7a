// Placeholder until the importer is written.
#include "importers/Importers.h"
#include "platform/Error.h"

void ImportTariff(RecordContext&) { throw Error("ImportTariff is not written yet"); }
