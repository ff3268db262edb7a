// RunMetrics: the figures of one run for a monitoring system, written at its
// end (--metrics-file) in the Prometheus text format, as node_exporter's
// textfile collector reads it: one file per import, replaced whole by every
// run, whether it imported, rejected lines, failed or was stopped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace utimport {

struct RunFigures {
  std::string import_number;  // as the command line gave it ("" for none)
  bool check = false;         // --check: the figures of a check, not an import
  double start_time = 0;      // seconds since 1970-01-01 UTC
  double end_time = 0;
  double seconds = 0;  // spent, by the steady clock
  int exit_code = 0;
  std::int32_t lines_taken = 0;
  std::int32_t lines_rejected = 0;
};

// The metrics text. Every run that ends with exit code 0 or 1 (it went to
// the end of its file) sets the end time of the last completed run;
// any other keeps the time that `previous` (the text of the file this one
// replaces) holds for the same import and mode, so that an alert on "no
// completed run for a day" is told the truth by a failed run too.
std::string MetricsText(const RunFigures& figures, const std::string& previous = "");

// Where the figures go for the option's path: the path itself, or, when it
// names a directory, utimport_<N>.prom in it (N the import number when it
// is a whole number, "unknown" otherwise; utimport_<N>_check.prom for a
// check), so that one setting serves every import, and a check never takes
// the place of the import's own figures.
std::string MetricsFilePath(const std::string& option_path, const std::string& import_number, bool check);

// Replaces the file with the run's figures; the system's reason when it
// cannot.
std::optional<std::string> WriteMetricsFile(const std::string& path, const RunFigures& figures);

}  // namespace utimport
