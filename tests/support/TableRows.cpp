#include "tests/support/TableRows.h"

namespace utimport {

std::string RowsQuery(const TableRows& rows) {
  std::string text;
  for (const std::string& column : rows.columns)
    text += (text.empty() ? "" : "||'|'||") + ("coalesce(cast(" + column + " as varchar(255)),'~')");
  std::string query = "select " + text + " from " + rows.table;
  if (!rows.where.empty()) query += " where " + rows.where;
  return query + " order by " + rows.order_by;
}

}  // namespace utimport
