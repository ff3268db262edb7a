// Import 3: files localities into the hierarchy of tbGeography by full code.
// A stored locality with the line's full code is updated, and the line's
// name is added to its comma-joined names unless already among them; any
// other full code makes a new locality beneath the stored one whose full
// code is its longest prefix.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/DataModule.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "importers/AccountSteps.h"
#include "importers/AssignmentList.h"
#include "importers/ImporterMessages.h"
#include "importers/Importers.h"
#include "importers/LocalityLookup.h"
#include "platform/Error.h"
#include "text/Cp1251.h"
#include "text/Format.h"
#include "text/Trim.h"

namespace utimport {

namespace {

constexpr const char* kBaseTable = "tbGeography";
constexpr const char* kFullCodeField = "FULLCODE";
constexpr const char* kNameField = "GEOGRAPHYNAME";
constexpr const char* kNameLimitKey = "3_GEOGRAPHYNAME";

// Placeholders: assignment list, stored full code.
constexpr const char* kSqlUpdate = "Update tbGeography set %s where (FullCode='%s')";
// Placeholders: line's name, assignment list, stored full code.
constexpr const char* kSqlUpdateReplacingName =
    "Update tbGeography set GeographyName='%s',%s where (FullCode='%s')";
// Placeholders: assignment list, line's name, stored full code. The blank
// after the list's comma is the statement's own.
constexpr const char* kSqlUpdateAppendingName =
    "Update tbGeography set %s, GeographyName=GeographyName||',%s' where (FullCode='%s')";
// Placeholders: column list, Code, value list.
constexpr const char* kSqlInsertAtTop = "Insert into tbGeography(ParentID,Code,%s) values(NULL,'%s',%s)";
// Placeholders: column list, ParentID, Code, value list.
constexpr const char* kSqlInsertBeneath = "Insert into tbGeography(ParentID,Code,%s) values(%d,'%s',%s)";

// The lists of the line, with the name's assignment taken out: the name is
// written by statements of its own, and only when it is not yet there.
struct LocalityLists {
  BaseTableLists lists;
  bool had_assignments = false;  // before the name's assignment was taken out
};

LocalityLists BuildLocalityLists(LineFields& fields) {
  LocalityLists result{fields.BuildBaseTableLists()};
  result.had_assignments = !result.lists.assignments.empty();
  result.lists.assignments = RemoveAssignment(result.lists.assignments, kNameField);
  return result;
}

// The assignment list for an update, or the error that stands in for the
// server's rejection of an update that assigns nothing.
const std::string& AssignmentsOrFail(const LocalityLists& l, const RunState& state) {
  if (l.lists.assignments.empty())
    throw Error(Format(l.had_assignments ? kMsgNoBaseTableFieldsButName : kMsgNoBaseTableFields, kBaseTable,
                       state.import_number));
  return l.lists.assignments;
}

const std::string& ColumnsOrFail(const LocalityLists& l, const RunState& state) {
  if (l.lists.columns.empty()) throw Error(Format(kMsgNoBaseTableFields, kBaseTable, state.import_number));
  return l.lists.columns;
}

// A plain substring search without regard to letter case; an empty name is
// never contained, so it is appended (as a lone comma).
bool NameAlreadyStored(const std::string& stored_name, const std::string& quoted_name) {
  return !quoted_name.empty() && UpperCase(QuoteSQLString(stored_name, true)).find(UpperCase(quoted_name)) != std::string::npos;
}

// Refuses the joins longer than the column: stored, "," and line's name is
// one character more than the sum checked. A blank stored name counts too,
// though it is replaced rather than joined.
void CheckJoinedLength(LineFields& fields, const std::string& stored_name, const std::string& quoted_name) {
  const std::size_t limit = static_cast<std::size_t>(std::max(fields.LengthLimit(kNameLimitKey), 0));
  if (quoted_name.size() + stored_name.size() >= limit) throw Error(Format(kMsgNameTooLong, quoted_name, stored_name));
}

void UpdateLocality(RecordContext& ctx, const BestMatch& match, const LocalityLists& lists) {
  Query& q = ctx.dm.query;
  const std::string stored_full_code = QuoteSQLString(match.full_code, false);
  const std::string name = ctx.fields.GetFieldValue(kNameField, 0);
  if (NameAlreadyStored(match.name, name)) {
    RunStatement(q, Format(kSqlUpdate, AssignmentsOrFail(lists, ctx.state), stored_full_code));
    return;
  }
  CheckJoinedLength(ctx.fields, match.name, name);
  if (Trim(match.name).empty())
    RunStatement(q, Format(kSqlUpdateReplacingName, name, AssignmentsOrFail(lists, ctx.state), stored_full_code));
  else
    RunStatement(q, Format(kSqlUpdateAppendingName, AssignmentsOrFail(lists, ctx.state), name, stored_full_code));
}

// The part of the line's full code below the parent: the parent's full code
// is cut off the front by the length of its quoted form, so a doubled quote
// in it counts twice, as it does in the line's quoted full code.
std::string NewCode(const BestMatch& match, const std::string& quoted_full_code) {
  if (match.full_code.empty()) return quoted_full_code;
  return quoted_full_code.substr(std::min(match.MatchKey().size(), quoted_full_code.size()));
}

void InsertLocality(RecordContext& ctx, const BestMatch& match, const std::string& quoted_full_code,
                    const LocalityLists& lists) {
  const std::string& columns = ColumnsOrFail(lists, ctx.state);
  const std::string code = NewCode(match, quoted_full_code);
  const std::string sql = match.id == 0 ? Format(kSqlInsertAtTop, columns, code, lists.lists.values)
                                        : Format(kSqlInsertBeneath, columns, match.id, code, lists.lists.values);
  RunStatement(ctx.dm.query, sql);
}

}  // namespace

void ImportLocality(RecordContext& ctx) {
  const std::string full_code = ctx.fields.GetFieldValue(kFullCodeField, 0);
  const BestMatch match = FindBestMatch(ctx.dm.query, full_code);
  const LocalityLists lists = BuildLocalityLists(ctx.fields);
  if (match.MatchKey() == full_code)
    UpdateLocality(ctx, match, lists);
  else
    InsertLocality(ctx, match, full_code, lists);
}

}  // namespace utimport
