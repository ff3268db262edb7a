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
// A status line shown on it first is cleared before the line, and not drawn
// again until the next WriteStandardErrorStatus.
void WriteStandardErrorLine(const std::string& cp1251_text);

// Whether standard error is a terminal that a person watches: only there is
// a status line drawn. False on Windows, whose program has no console.
bool StandardErrorIsTerminal();

// Draws the one-line status (Windows-1251) over the one drawn before, at the
// start of the terminal's current line, without ending the line. Only for a
// terminal (StandardErrorIsTerminal).
void WriteStandardErrorStatus(const std::string& cp1251_text);

// Clears a status line drawn by WriteStandardErrorStatus; nothing when none
// is shown.
void ClearStandardErrorStatus();

}  // namespace utimport
