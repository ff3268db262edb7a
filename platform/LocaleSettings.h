// The regional settings of the machine the program runs on. Read once: on
// Linux from the process locale (main() calls setlocale first), on Windows
// from the user's locale.
#pragma once

#include "text/RegionalSettings.h"

namespace utimport {

// On Linux the current LC_NUMERIC and LC_TIME of the process
// (RegionalSettings::FromLocaleStrings), on Windows the user's locale
// (RegionalSettings::FromLocaleInfo), read now.
RegionalSettings ProcessRegionalSettings();

// ProcessRegionalSettings(), read at the first call. On Linux the first call
// must come after setlocale, or the "C" locale's settings stay for the life
// of the process.
const RegionalSettings& CurrentRegionalSettings();

}  // namespace utimport
