#include "app/RunSummary.h"

#include "app/AppMessages.h"
#include "app/ExitCodes.h"
#include "platform/PathText.h"
#include "text/Format.h"

namespace utimport {

std::optional<std::string> RunSummary(int exit_code, std::int32_t lines_taken, std::int32_t lines_rejected,
                                      const std::string& rejected_lines_file,
                                      const std::vector<std::string>& log_files) {
  if (exit_code != kExitLinesRejected && exit_code != kExitStopped) return std::nullopt;
  std::string summary = Format(kMsgRunSummary, lines_taken, lines_taken - lines_rejected, lines_rejected);
  if (lines_rejected > 0) summary += Format(kMsgSummaryRejectedLines, PathForLog(rejected_lines_file));
  if (log_files.empty()) return summary + kMsgSummaryNoLogFile;
  std::string files;
  for (const std::string& file : log_files) {
    if (!files.empty()) files += ", ";
    files += Format(kMsgSummaryLogFile, PathForLog(file));
  }
  return summary + Format(kMsgSummaryLogFiles, files);
}

}  // namespace utimport
