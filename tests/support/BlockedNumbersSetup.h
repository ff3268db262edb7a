// BlockedNumbersSetup: a fresh database with import 4 (blocked numbers)
// defined as the demo defines it (NUMBERA required in field 1, STATUS
// required in field 2, divider ';'), reading blocked.txt beside it, and the
// executable installed beside both with an import.ini for the embedded
// database (Protocol 1). The runs of the options of the command line start
// from it.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"

namespace utimport {

struct BlockedNumbersSetup {
  // lines: the input file's bytes; name: the import's ExportName (UTF-8);
  // sleep_pause: its pause after each imported line, in milliseconds.
  explicit BlockedNumbersSetup(const std::string& lines, const std::string& name = "Блокированные номера",
                               std::int32_t sleep_pause = 0);

  // The numbers stored, one a line, in order.
  std::string Blocked() const;

  TestDatabase base;
  InstalledCopy copy;
};

}  // namespace utimport
