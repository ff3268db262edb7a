// Small text helpers that the test support shares: SQL literals for isql
// scripts, isql's output made compact, and an event log cut into its
// entries.
#pragma once

#include <string>
#include <vector>

namespace utimport {

// text between single quotes, each single quote doubled.
std::string QuotedSqlString(const std::string& text);

// The line without blanks, tabs and CRs at either end.
std::string Trimmed(const std::string& line);

// isql's output without headings: each line trimmed, empty lines dropped,
// joined by '\n'.
std::string CompactLines(const std::string& text);

using Entries = std::vector<std::string>;

// The messages of an event log (UTF-8), without their "HH:MM:SS " time
// prefix; a message of several lines keeps its inner CR LF line ends.
// Throws std::runtime_error when the log does not start with an entry.
Entries Messages(const std::string& utf8_log);

}  // namespace utimport
