// Standard error, where a scheduler (cron's mail, the systemd journal)
// finds what went wrong with a run, also when the event log cannot be
// written. Text goes out in the encoding of the process locale.
#pragma once

#include <string>

namespace utimport {

// Writes the Windows-1251 text and a line end to standard error, converted
// to the encoding of the process locale (LC_CTYPE, or LC_ALL / LANG); where
// that locale is plain ASCII (C, POSIX) in UTF-8, so that no letter is lost,
// and with LF for each CR LF inside it. On Windows as the ANSI code page has
// it. Never raises; nothing is written when there is no standard error.
void WriteStandardErrorLine(const std::string& cp1251_text);

}  // namespace utimport
