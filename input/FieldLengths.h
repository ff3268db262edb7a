// FieldLengths: the maximum number of characters per import number and field
// name, applied by GetFieldValue to the quoted form of a value. A list of
// "key=value" rows; the key is the import number, "_" and the upper-case field
// name. Built once for the process and never changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace utimport {

class FieldLengthTable {
 public:
  // The limit of a field that no row names, or whose row holds no integer.
  static constexpr int kDefaultLimit = 90;

  explicit FieldLengthTable(std::vector<std::string> rows);

  const std::vector<std::string>& Rows() const { return rows_; }

  // The first row whose key equals `key` without regard to letter case, its
  // text after the first "=" read as an integer; kDefaultLimit otherwise.
  int Limit(const std::string& key) const;
  // Limit() under the key "%d_%s" of import_number and upper_name, an
  // upper-cased field name, without building the key: every field that a
  // line reads looks its limit up.
  int Limit(std::int32_t import_number, std::string_view upper_name) const;

 private:
  struct Key {
    std::string upper_name;
    int limit;
  };
  std::vector<std::string> rows_;
  std::vector<Key> keys_;  // the rows' keys upper-cased, with their limits, in order
};

// The process-wide table with the rows of the importers' table
// (importers/ImporterTable.h), built at first use.
const FieldLengthTable& FieldLengths();

// FieldLengths().Limit() under the key "%d_%s" of the import number and the
// upper-cased field name.
int FieldLengthLimit(std::int32_t import_number, const std::string& upper_name);

}  // namespace utimport
