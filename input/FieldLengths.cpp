#include "input/FieldLengths.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "importers/ImporterTable.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

// Decimal with an optional sign, nothing else around it.
std::optional<int> ParseLimit(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

FieldLengthTable::FieldLengthTable(std::vector<std::string> rows) : rows_(std::move(rows)) {
  // Every field read looks its limit up, so the keys are upper-cased and the
  // limits read once here; a row without "=" names no key.
  for (const std::string& row : rows_) {
    std::size_t eq = row.find('=');
    if (eq == std::string::npos) continue;
    keys_.push_back({UpperCase(std::string_view(row).substr(0, eq)),
                     ParseLimit(std::string_view(row).substr(eq + 1)).value_or(kDefaultLimit)});
  }
}

int FieldLengthTable::Limit(const std::string& key) const {
  const std::string wanted = UpperCase(key);
  for (const Key& k : keys_)
    if (k.upper_name == wanted) return k.limit;
  return kDefaultLimit;
}

int FieldLengthTable::Limit(std::int32_t import_number, std::string_view upper_name) const {
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, import_number);
  const std::string_view number(digits, static_cast<std::size_t>(end - digits));
  for (const Key& k : keys_) {
    const std::string_view key = k.upper_name;
    if (key.size() == number.size() + 1 + upper_name.size() && key.substr(0, number.size()) == number &&
        key[number.size()] == '_' && key.substr(number.size() + 1) == upper_name)
      return k.limit;
  }
  return kDefaultLimit;
}

const FieldLengthTable& FieldLengths() {
  // The rows of the importers' table, "<number>_<FIELD>=<limit>", in its
  // order: a lookup takes the first matching row.
  static const FieldLengthTable table([] {
    std::vector<std::string> rows;
    for (const ImporterEntry& importer : Importers())
      for (const FieldLimit& field : importer.limits)
        rows.push_back(std::to_string(importer.number) + "_" + field.field + "=" + std::to_string(field.limit));
    return rows;
  }());
  return table;
}

int FieldLengthLimit(std::int32_t import_number, const std::string& upper_name) {
  return FieldLengths().Limit(import_number, upper_name);
}

}  // namespace utimport
