#include "platform/StandardError.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "text/Cp1251.h"

namespace utimport {

namespace {

// The encoding of the process locale, read without changing the locale of
// the process: the program keeps LC_CTYPE "C" for everything else.
std::string LocaleEncoding() {
  std::string encoding;
  if (locale_t locale = newlocale(LC_CTYPE_MASK, "", nullptr)) {
    encoding = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
  }
  return encoding;
}

bool IsAscii(const std::string& encoding) {
  return encoding.empty() || encoding == "ANSI_X3.4-1968" || encoding == "ASCII" || encoding == "US-ASCII";
}

// Characters that the encoding lacks become '?'.
std::string Converted(const std::string& cp1251_text, const std::string& encoding) {
  iconv_t cd = iconv_open(encoding.c_str(), "CP1251");
  if (cd == reinterpret_cast<iconv_t>(-1)) return Utf8(cp1251_text);
  std::string out;
  char buffer[1024];
  char* in = const_cast<char*>(cp1251_text.data());
  std::size_t in_left = cp1251_text.size();
  while (in_left > 0) {
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t done = iconv(cd, &in, &in_left, &out_ptr, &out_left);
    out.append(buffer, out_ptr - buffer);
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += '?';  // a character the encoding lacks
      ++in;
      --in_left;
    }
  }
  iconv_close(cd);
  return out;
}

// The log's CR LF inside a text of several lines (a failed line's entry with
// its statement) becomes the terminal's LF.
std::string WithLfLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

}  // namespace

namespace {

// Whether a status line stands on the terminal now.
bool status_shown = false;

// "\r" goes to the line's start, ESC [ K erases to its end.
constexpr const char* kClearLine = "\r\x1b[K";

void WriteAll(const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = write(STDERR_FILENO, data, left);
    if (written <= 0) return;  // no standard error, or a full pipe: nothing to be done
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

std::string InLocaleEncoding(const std::string& cp1251_text) {
  const std::string encoding = LocaleEncoding();
  const std::string lines = WithLfLineEnds(cp1251_text);
  return IsAscii(encoding) ? Utf8(lines) : Converted(lines, encoding);
}

}  // namespace

void WriteStandardErrorLine(const std::string& cp1251_text) {
  std::string text = status_shown ? kClearLine : "";
  status_shown = false;
  text += InLocaleEncoding(cp1251_text);
  text += '\n';
  WriteAll(text);
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void WriteStandardErrorStatus(const std::string& cp1251_text) {
  WriteAll(kClearLine + InLocaleEncoding(cp1251_text));
  status_shown = true;
}

void ClearStandardErrorStatus() {
  if (!status_shown) return;
  status_shown = false;
  WriteAll(kClearLine);
}

}  // namespace utimport
