#include "importers/AssignmentList.h"

#include <algorithm>
#include <string_view>

#include "db/SqlLiteral.h"
#include "text/Cp1251.h"
#include "text/Trim.h"

namespace utimport {

namespace {

// The end of the assignment's value that starts at `pos`: a single-quoted
// literal (two quotes in a row stand for one) or a bare word such as null,
// which runs to the next comma. npos for a literal left open.
std::size_t ValueEnd(const std::string& list, std::size_t pos) {
  if (pos >= list.size() || list[pos] != '\'') return std::min(list.find(',', pos), list.size());
  return QuotedLiteralEnd(list, pos);
}

// The name is compared whole, so that a column such as OLDGEOGRAPHYNAME is
// not taken for it.
bool SameColumn(std::string_view name, const std::string& column) {
  return UpperCase(Trim(name)) == UpperCase(column);
}

// `list` cut at [begin, end) together with one comma beside it: the one
// after when there is one, else the one before.
std::string CutAssignment(const std::string& list, std::size_t begin, std::size_t end) {
  if (end < list.size()) return list.substr(0, begin) + list.substr(end + 1);
  if (begin > 0) return list.substr(0, begin - 1);
  return {};
}

}  // namespace

std::string RemoveAssignment(const std::string& list, const std::string& column) {
  std::size_t pos = 0;
  while (pos < list.size()) {
    const std::size_t eq = list.find('=', pos);
    if (eq == std::string::npos) break;
    const std::size_t end = ValueEnd(list, eq + 1);
    if (end == std::string::npos) break;
    if (SameColumn(std::string_view(list).substr(pos, eq - pos), column)) return CutAssignment(list, pos, end);
    if (end >= list.size() || list[end] != ',') break;
    pos = end + 1;
  }
  return list;
}

}  // namespace utimport
