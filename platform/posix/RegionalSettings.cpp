#include "platform/RegionalSettings.h"

#include <langinfo.h>

namespace utimport {

RegionalSettings RegionalSettings::FromProcessLocale() {
  return FromLocaleStrings(nl_langinfo(RADIXCHAR), nl_langinfo(D_FMT), nl_langinfo(T_FMT));
}

}  // namespace utimport
