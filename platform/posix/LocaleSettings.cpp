#include "platform/LocaleSettings.h"

#include <langinfo.h>

namespace utimport {

RegionalSettings ProcessRegionalSettings() {
  return RegionalSettings::FromLocaleStrings(nl_langinfo(RADIXCHAR), nl_langinfo(D_FMT), nl_langinfo(T_FMT));
}

}  // namespace utimport
