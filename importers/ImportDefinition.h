// ImportDefinition: the import's row of tbExport as the run read it and
// checked it before the first line, and the import number it is for. Read
// once and never changed: the record loop and the importers get it as a
// constant.
#pragma once

#include <cstdint>
#include <string>

namespace utimport {

struct ImportDefinition {
  std::int32_t import_number = 0;
  std::string import_name;
  char divider = 0;
  std::int32_t sleep_pause = 0;  // milliseconds after each imported line
  std::string file_name;         // the input file, as stored (Windows-1251)
};

}  // namespace utimport
