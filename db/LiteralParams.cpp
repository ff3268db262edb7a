#include "db/LiteralParams.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

namespace utimport {

namespace {

bool IsNumericType(short type) {
  return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64 || type == SQL_DOUBLE ||
         type == SQL_FLOAT || type == SQL_D_FLOAT;
}

bool IsIntegerType(short type) { return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64; }

// A whole number that the parameter holds: decimal digits with an optional
// '-', within 32 bits, and within 16 bits for a SMALLINT.
bool HoldsWholeNumber(const InputShape& in, const std::string& text) {
  std::int32_t value = 0;
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(text.data(), last, value);
  if (text.empty() || ec != std::errc() || end != last) return false;
  return in.type != SQL_SHORT || (value >= -32768 && value <= 32767);
}

}  // namespace

bool LiteralFits(const StatementSlot& slot, const InputShape& in) {
  switch (slot.kind) {
    case StatementSlot::Kind::kNamed:
      return true;
    case StatementSlot::Kind::kText:
      if (IsTextType(in.type)) return slot.value.size() <= static_cast<std::size_t>(in.length);
      return IsIntegerType(in.type) && in.scale == 0 && HoldsWholeNumber(in, slot.value);
    case StatementSlot::Kind::kNumber:
      return IsNumericType(in.type) && in.scale == 0 && HoldsWholeNumber(in, slot.value);
  }
  return false;
}

bool LiteralsFit(const std::vector<StatementSlot>& slots, const std::vector<InputShape>& inputs) {
  if (inputs.size() != slots.size()) return false;
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (!LiteralFits(slots[i], inputs[i])) return false;
  return true;
}

}  // namespace utimport
