// DbValue: one value of a result row or of a parameter, and how a column's
// value reads as an integer, a number or a text. NULL is std::monostate.
// UnreadableValue stands for a column of a type the system never reads (a
// BLOB memo in a "Select *"): the row is still read, and only reading that
// column fails.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/Clock.h"

namespace utimport {

struct UnreadableValue {
  int type = 0;  // the column's type, for the message
};

using DbValue = std::variant<std::monostate, std::int64_t, double, std::string, LocalDateTime, UnreadableValue>;

// The column of a result: its name and whether it holds text, which decides
// how a NULL reads as an integer.
struct DbColumn {
  std::string name;
  bool is_text = false;
  std::string upper_name;  // for lookups by name, which ignore letter case
};

inline bool IsNull(const DbValue& value) { return std::holds_alternative<std::monostate>(value); }

// NULL reads as 0 from a numeric column; from a text column the text must be
// a whole number, and anything else (NULL and empty text included) throws
// Error.
std::int32_t ValueAsInteger(const DbColumn& column, const DbValue& value);
// NULL reads as 0.
double ValueAsFloat(const DbColumn& column, const DbValue& value);
// NULL reads as an empty text; a timestamp as "dd.mm.yyyy hh:mm:ss".
std::string ValueAsString(const DbColumn& column, const DbValue& value);
// Each of the three throws Error naming the column for an UnreadableValue.

}  // namespace utimport
