#include "db/DbValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/Error.h"
#include "text/Format.h"

namespace utimport {

namespace {

std::string IntegerText(const std::string& text) {
  // Surrounding blanks are tolerated, as the conversion of the platform did.
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
}

void ThrowIfUnreadable(const DbColumn& column, const DbValue& value) {
  if (const auto* unreadable = std::get_if<UnreadableValue>(&value))
    throw Error(Format("Column \"%s\" is of type %d, which cannot be read", column.name, unreadable->type));
}

}  // namespace

std::int32_t ValueAsInteger(const DbColumn& column, const DbValue& value) {
  ThrowIfUnreadable(column, value);
  const auto* text_value = std::get_if<std::string>(&value);
  if (column.is_text || text_value) {
    // A text column holds texts or NULL; NULL reads as the empty text here.
    const std::string original = text_value ? *text_value : std::string();
    std::string text = IntegerText(original);
    std::int32_t result = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (!text.empty() && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, result);
    if (text.empty() || ec != std::errc() || ptr != last)
      throw Error(Format("'%s' is not a valid integer value", original));
    return result;
  }
  if (IsNull(value)) return 0;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return static_cast<std::int32_t>(*integer);
  if (const auto* real = std::get_if<double>(&value)) return static_cast<std::int32_t>(std::llround(*real));
  throw Error(Format("Field \"%s\" cannot be read as an integer", column.name));
}

double ValueAsFloat(const DbColumn& column, const DbValue& value) {
  if (IsNull(value)) return 0;
  ThrowIfUnreadable(column, value);
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return static_cast<double>(*integer);
  if (const auto* real = std::get_if<double>(&value)) return *real;
  throw Error(Format("Field \"%s\" cannot be read as a number", column.name));
}

std::string ValueAsString(const DbColumn& column, const DbValue& value) {
  if (IsNull(value)) return {};
  ThrowIfUnreadable(column, value);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
  char buf[64];
  if (const auto* real = std::get_if<double>(&value)) {
    std::snprintf(buf, sizeof buf, "%.15g", *real);
    return buf;
  }
  const LocalDateTime& t = std::get<LocalDateTime>(value);
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
  return buf;
}

}  // namespace utimport
