// RunState: the fields of the one run of the process. The main form owns
// it; the record loop and the importers reach it through the reference
// they are given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RunState {
  bool FCloseAllowed = false;
  // 1 turns on the start, finish, connection and disconnection messages.
  std::int32_t FVerbose = 0;

  // The import definition.
  std::int32_t FImportNumber = 0;
  std::string FImportName;
  char FDivider = 0;
  std::int32_t FSleepPause = 0;  // milliseconds after each imported line
  std::string FFileName;

  // Answers to the repeated-record question, and the stop request.
  bool FReplaceAll = false;
  bool FSkipAll = false;
  bool FStopped = false;  // never cleared once set

  std::int32_t FLineNumber = 0;  // non-empty lines taken so far
  std::int32_t FErrorCount = 0;  // lines that failed

  // The current line fields in quoted form (trimmed, single quotes doubled).
  std::vector<std::string> FLineFields;
};
