#include "tests/support/RunSummary.h"

#include <filesystem>

namespace utimport {

std::string Continuing(const std::string& command) { return "; продолжить: " + command; }

std::string ExpectedSummary(const InstalledCopy& copy, int taken, int rejected, const std::string& continuing_command) {
  // The program names its files by its real directory.
  const std::string dir = std::filesystem::canonical(copy.dir()).string();
  std::string summary = "Итог: взято строк " + std::to_string(taken) + ", импортировано " +
                        std::to_string(taken - rejected) + ", отклонено " + std::to_string(rejected);
  if (rejected > 0) summary += "; отклоненные строки в \"" + dir + "/import.log\"";
  std::string files;
  for (const std::string& file : copy.LogFiles())
    files += (files.empty() ? "\"" : ", \"") + dir + "/Logs/" + file + "\"";
  summary += files.empty() ? "; журнал событий в файл не записан" : "; причины в журнале событий " + files;
  if (!continuing_command.empty()) summary += Continuing(continuing_command);
  return summary + "\n";
}

}  // namespace utimport
