#include "platform/LocaleSettings.h"

namespace utimport {

const RegionalSettings& CurrentRegionalSettings() {
  static const RegionalSettings settings = ProcessRegionalSettings();
  return settings;
}

}  // namespace utimport
