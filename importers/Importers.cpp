#include "importers/Importers.h"

#include "importers/ImporterMessages.h"
#include "platform/Error.h"
#include "platform/Format.h"

void ImportRecord(std::int32_t importNumber, RecordContext& ctx) {
  switch (importNumber) {
    case 1:
      ImportSubscriber(ctx);
      break;
    case 2:
      ImportOrganisation(ctx);
      break;
    case 4:
      ImportBlockedNumber(ctx);
      break;
    case 3:
    case 5:
    case 6:
      // Localities, zones and tariffs, and activation data are not built
      // yet: their lines fail visibly instead of counting as imported.
      throw Error(Format(kMsgImportNotAvailable, importNumber));
    default:
      break;
  }
}
