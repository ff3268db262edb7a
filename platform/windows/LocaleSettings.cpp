#include "platform/LocaleSettings.h"

#include <windows.h>

namespace utimport {

namespace {

// The locale's string for `type`; empty when the system has none.
std::string LocaleString(LCTYPE type) {
  char buffer[128];
  int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer);
  // The length counts the closing NUL.
  return length > 0 ? std::string(buffer, length - 1) : std::string();
}

}  // namespace

// The user's settings, not those of the C runtime's locale: they are what
// the operator sees in the control panel and writes the input files by.
RegionalSettings ProcessRegionalSettings() {
  return RegionalSettings::FromLocaleInfo(LocaleString(LOCALE_SDECIMAL), LocaleString(LOCALE_SSHORTDATE),
                                          LocaleString(LOCALE_STIME));
}

}  // namespace utimport
