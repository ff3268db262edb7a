// Import 4: keeps tbBadPhones in step with a list of numbers and statuses.
// Status 1 is the only one stored: a line with status 1 makes sure its
// number is there; any other status removes the number, unless it is stored
// with exactly that status.
#include "db/DataModule.h"
#include "db/Query.h"
#include "db/QueryRead.h"
#include "importers/Importers.h"

namespace utimport {

namespace {

struct StoredNumber {
  bool stored = false;
  std::int32_t status = 0;  // NULL reads as 0
};

StoredNumber LookUp(Query& q, const std::string& number) {
  return ReadFirstRow(
      q, SqlStatement::Bind("Select NumberA,Status from tbBadPhones where (NumberA='%s')", number), [](Query& row) {
        return StoredNumber{!row.FieldByName("NumberA").IsNull(), row.FieldByName("Status").AsInteger()};
      });
}

// Stamped with the moment of the insert.
void Insert(Query& q, const std::string& number, std::int32_t status, const LocalDateTime& now) {
  q.SetStatement(
      SqlStatement::Bind("Insert into tbBadPhones(NumberA,Status,AddDate) values('%s',%s,:dt)", number, status));
  q.ParamByName("dt").SetTimestamp(now);
  q.ExecSQL();
}

}  // namespace

void ImportBlockedNumber(RecordContext& ctx) {
  Query& q = ctx.dm.query;
  const std::string number = ctx.fields.GetFieldValue("NUMBERA", 0);
  const StoredNumber stored = LookUp(q, number);
  const std::string status = ctx.fields.GetFieldValue("STATUS", 0);
  if (stored.stored) {
    if (std::to_string(stored.status) == status) return;
    q.SetStatement(SqlStatement::Bind("Delete from tbBadPhones where (NumberA='%s')", number));
    q.ExecSQL();
  }
  // Only the exact text "1" is stored: nothing else from the line reaches
  // the statement unquoted.
  if (status == "1") Insert(q, number, 1, ctx.now());
}

}  // namespace utimport
