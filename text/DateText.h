// DateText: dates and times written by people in the input file, read by the
// regional settings: day, month and year in the settings' order, separated
// by their date separator, optionally followed by one blank and a time of day
// whose parts are separated by their time separator.
#pragma once

#include <optional>
#include <string_view>

#include "text/DateTime.h"
#include "text/RegionalSettings.h"

namespace utimport {

// The moment the text names, or nothing when it names none (a day that the
// calendar lacks, an hour past 23, text left over). `today` settles what the
// text leaves open: an omitted year is today's year, and a two-digit year
// lies in the hundred years that start fifty years before today's year.
std::optional<LocalDateTime> ParseDateTime(std::string_view text, const RegionalSettings& settings,
                                           const LocalDateTime& today);

}  // namespace utimport
