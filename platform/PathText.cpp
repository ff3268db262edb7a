#include "platform/PathText.h"

#include "text/Cp1251.h"

namespace utimport {

std::string PathForLog(const std::string& path) {
  const Utf8Reading reading = ReadUtf8(path);
  switch (reading.kind) {
    case Utf8Reading::Kind::kConverted:
      return reading.text;
    case Utf8Reading::Kind::kUnmappable:
      return Win1251(path);
    case Utf8Reading::Kind::kNotUtf8:
      break;
  }
  return path;
}

}  // namespace utimport
