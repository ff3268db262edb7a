// Text handed to the Firebird client library: the database name, and the
// strings of the connection's parameter list. The settings give it as
// Windows-1251 text, or in UTF-8 when an editor saved import.ini so; the
// library reads it in one encoding of its own.
#pragma once

#include <string>

namespace utimport {

enum class ClientEncoding {
  // Linux: the program tells the library that its texts are UTF-8
  // (isc_dpb_utf8_filename), the way the file system names files.
  kUtf8,
  // Windows: without that item the library reads its texts in the ANSI
  // code page, which is Windows-1251 where the program runs. Older client
  // libraries (gds32.dll) know nothing else.
  kWindows1251,
};

#ifdef _WIN32
inline constexpr ClientEncoding kClientEncoding = ClientEncoding::kWindows1251;
#else
inline constexpr ClientEncoding kClientEncoding = ClientEncoding::kUtf8;
#endif

// The text of the settings in `encoding`. Text in the other encoding is
// converted; text already in it, ASCII included, stays as it is. Throws
// Error when UTF-8 text holds a character that Windows-1251 lacks and the
// library reads Windows-1251: nothing the library could read would be what
// was written. The error names `what` and, unless the text is `secret` (a
// password), the character.
std::string ClientText(const std::string& text, ClientEncoding encoding, const std::string& what, bool secret = false);

}  // namespace utimport
