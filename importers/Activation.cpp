// Placeholder until the importer is written.
#include "importers/Importers.h"
#include "platform/Error.h"

void ImportActivation(RecordContext&) { throw Error("ImportActivation is not written yet"); }
