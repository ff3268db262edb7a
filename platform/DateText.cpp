// Placeholder until the conversion is written.
#include "platform/DateText.h"

std::optional<LocalDateTime> ParseDateTime(std::string_view, const RegionalSettings&, const LocalDateTime&) {
  return std::nullopt;
}
