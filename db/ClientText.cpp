#include "db/ClientText.h"

#include <utility>

#include "platform/Error.h"
#include "text/Cp1251.h"

namespace utimport {

std::string ClientText(const std::string& text, ClientEncoding encoding, const std::string& what, bool secret) {
  Utf8Reading reading = ReadUtf8(text);
  if (encoding == ClientEncoding::kUtf8) return reading.kind == Utf8Reading::Kind::kNotUtf8 ? Utf8(text) : text;
  switch (reading.kind) {
    case Utf8Reading::Kind::kConverted:
      return std::move(reading.text);
    case Utf8Reading::Kind::kUnmappable:
      throw Error(what + " in UTF-8 holds " + (secret ? "a character" : CodePointName(reading.unmappable)) +
                  " that Windows-1251 lacks; the Firebird client library reads it in the ANSI code page");
    case Utf8Reading::Kind::kNotUtf8:
      break;
  }
  return text;
}

}  // namespace utimport
