#include "db/LiteralParams.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

#include "db/SqlScanner.h"

namespace utimport {

namespace {

bool IsNumericType(short type) {
  return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64 || type == SQL_DOUBLE || type == SQL_FLOAT ||
         type == SQL_D_FLOAT;
}

bool IsIntegerType(short type) { return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64; }

// Within 32 bits, and within 16 bits for a SMALLINT.
bool Holds(const InputShape& in, std::int64_t value) {
  if (value < INT32_MIN || value > INT32_MAX) return false;
  return in.type != SQL_SHORT || (value >= -32768 && value <= 32767);
}

// A whole number written as decimal digits with an optional '-'.
bool HoldsWholeNumber(const InputShape& in, const std::string& text) {
  std::int32_t value = 0;
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(text.data(), last, value);
  if (text.empty() || ec != std::errc() || end != last) return false;
  return Holds(in, value);
}

// Whether the value, written out at its place, stays a token of its own:
// digits that would continue a name, a number, a parameter or a comment, a
// text beside a quote of its kind that would join it to the next literal, a
// null that would be part of a name do not.
bool StandsAlone(const std::string& tmpl, const SqlStatement::Slot& slot) {
  const char before = slot.place > 0 ? tmpl[slot.place - 1] : ' ';
  const char after = slot.place + 1 < tmpl.size() ? tmpl[slot.place + 1] : ' ';
  // Two values side by side would read as one: digits run together, two
  // texts are one with a doubled quote inside.
  if (before == '?' || after == '?') return false;
  const SqlValue& v = slot.value;
  switch (v.kind) {
    case SqlValue::Kind::kWholeNumber:
      // "5where" reads as 5 and where, as "5and" does; an exponent would not.
      return !IsNameChar(before) && before != '.' && before != ':' && !(before == '-' && v.number < 0) &&
             !(after >= '0' && after <= '9') && after != '.' && after != 'e' && after != 'E';
    case SqlValue::Kind::kText:
      // A name before a quote makes an introducer or a hexadecimal text.
      return !IsNameChar(before) && before != v.quote && after != v.quote;
    case SqlValue::Kind::kNull:
      return !IsNameChar(before) && !IsNameChar(after);
  }
  return false;
}

}  // namespace

bool ValuesStandAlone(const SqlStatement& statement) {
  for (const SqlStatement::Slot& slot : statement.Slots())
    if (!StandsAlone(statement.Template(), slot)) return false;
  return true;
}

bool LiteralFits(const SqlValue& value, const InputShape& in) {
  switch (value.kind) {
    case SqlValue::Kind::kText:
      if (IsTextType(in.type)) return value.text.size() <= static_cast<std::size_t>(in.length);
      return IsIntegerType(in.type) && in.scale == 0 && HoldsWholeNumber(in, value.text);
    case SqlValue::Kind::kWholeNumber:
      return IsNumericType(in.type) && in.scale == 0 && Holds(in, value.number);
    case SqlValue::Kind::kNull:
      return true;
  }
  return false;
}

bool LiteralsFit(const SqlStatement& statement, const std::vector<StatementSlot>& slots,
                 const std::vector<InputShape>& inputs) {
  if (inputs.size() != slots.size()) return false;
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].kind == StatementSlot::Kind::kValue &&
        !LiteralFits(statement.Slots()[slots[i].value].value, inputs[i]))
      return false;
  return true;
}

}  // namespace utimport
