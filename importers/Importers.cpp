/*
 * Hands the line's context to the one importer chosen by number; an Error thrown there passes
 * through uncaught.
 */
#include "importers/Importers.h"

namespace utimport {

void ImportRecord(std::int32_t import_number, RecordContext& ctx) {
  switch (import_number) {
    case 1:
      ImportSubscriber(ctx);
      break;
    case 2:
      ImportOrganisation(ctx);
      break;
    case 3:
      ImportLocality(ctx);
      break;
    case 4:
      ImportBlockedNumber(ctx);
      break;
    case 5:
      ImportTariff(ctx);
      break;
    case 6:
      ImportActivation(ctx);
      break;
    // Returns normally, so the caller cannot tell an unknown number from an applied line.
    default:
      break;
  }
}

}  // namespace utimport
