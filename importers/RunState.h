// RunState: the fields of the one run of the process. The run (app/Run)
// owns it; the record loop and the importers reach it through the reference
// they are given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace utimport {

struct RunState {
  // The import definition.
  std::int32_t import_number = 0;
  std::string import_name;
  char divider = 0;
  std::int32_t sleep_pause = 0;  // milliseconds after each imported line
  std::string file_name;

  // Answers to the repeated-record question, and the stop request.
  bool replace_all = false;
  bool skip_all = false;
  bool stopped = false;  // never cleared once set

  std::int32_t line_number = 0;  // non-empty lines taken so far
  std::int32_t error_count = 0;  // lines that failed

  // The current line fields, each trimmed.
  std::vector<std::string> line_fields;
};

}  // namespace utimport
