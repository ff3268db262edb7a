// RunSummary: the one line that a run ending with exit code 1 (lines
// rejected) or 4 (stopped) leaves on standard error as the last thing it
// writes, so that cron's mail and the systemd journal tell what happened and
// where to look: the lines taken, imported and rejected, import.log when
// lines were rejected, and the hour files of the event log that the run
// wrote. Any other exit code gets no summary: 0 stays silent, and 2 and 3
// have their "ERROR:" entry on standard error already.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace utimport {

// Windows-1251 text; the paths as the file system gives them.
std::optional<std::string> RunSummary(int exit_code, std::int32_t lines_taken, std::int32_t lines_rejected,
                                      const std::string& rejected_lines_file,
                                      const std::vector<std::string>& log_files);

}  // namespace utimport
