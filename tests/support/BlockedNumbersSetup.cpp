#include "tests/support/BlockedNumbersSetup.h"

#include <fstream>

namespace utimport {

BlockedNumbersSetup::BlockedNumbersSetup(const std::string& lines, const std::string& name, std::int32_t sleep_pause)
    : copy(base.dir()) {
  const std::string input = base.dir() + "/blocked.txt";
  base.Exec(
      "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('TARIFPOLITIC', '1');\n"
      "INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName) VALUES (4, '" +
      name + "', 59, " + std::to_string(sleep_pause) + ", '" + input + "');\n" +
      "INSERT INTO tbExportFields VALUES (4, 'NUMBERA', 1, 1, 0, NULL);\n"
      "INSERT INTO tbExportFields VALUES (4, 'STATUS', 2, 1, 0, NULL);\n");
  std::ofstream(input, std::ios::binary) << lines;
  copy.WriteIni(IniText(base.path()));
}

std::string BlockedNumbersSetup::Blocked() const {
  return base.QueryText("select NumberA from tbBadPhones order by 1;");
}

}  // namespace utimport
