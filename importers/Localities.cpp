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
constexpr const char* kSqlUpdateReplacingName = "Update tbGeography set GeographyName='%s',%s where (FullCode='%s')";
// Placeholders: assignment list, line's name, stored full code. The blank
// after the list's comma is the statement's own.
constexpr const char* kSqlUpdateAppendingName =
    "Update tbGeography set %s, GeographyName=GeographyName||',%s' where (FullCode='%s')";
// Placeholders: column list, Code, value list.
constexpr const char* kSqlInsertAtTop = "Insert into tbGeography(ParentID,Code,%s) values(NULL,'%s',%s)";
// Placeholders: column list, ParentID, Code, value list.
constexpr const char* kSqlInsertBeneath = "Insert into tbGeography(ParentID,Code,%s) values(%d,'%s',%s)";

// The lists of the line, and for the updates the same without the name's
// assignment: the name is written by statements of its own, and only when
// it is not yet there.
struct LocalityLists {
  BaseTableLists lists;
  BaseTableLists assignments;
};

LocalityLists BuildLocalityLists(LineFields& fields) {
  LocalityLists result;
  result.lists = fields.BuildBaseTableLists();
  result.assignments = result.lists.Without(kNameField);
  return result;
}

// The assignment list for an update, or the error that stands in for the
// server's rejection of an update that assigns nothing.
SqlStatement AssignmentsOrFail(const LocalityLists& l, const ImportDefinition& definition) {
  if (l.assignments.Fields().empty())
    throw Error(Format(l.lists.Fields().empty() ? kMsgNoBaseTableFields : kMsgNoBaseTableFieldsButName, kBaseTable,
                       definition.import_number));
  return l.assignments.Assignments();
}

SqlStatement ColumnsOrFail(const LocalityLists& l, const ImportDefinition& definition) {
  if (l.lists.Empty()) throw Error(Format(kMsgNoBaseTableFields, kBaseTable, definition.import_number));
  return l.lists.Columns();
}

// A plain substring search without regard to letter case; an empty name is
// never contained, so it is appended (as a lone comma). Both names in
// quoted form, as they have always been compared.
bool NameAlreadyStored(const std::string& stored_name, const std::string& name) {
  return !name.empty() &&
         UpperCase(QuoteSQLString(stored_name, true)).find(UpperCase(QuoteSQLString(name, false))) != std::string::npos;
}

// Refuses the joins longer than the column: stored, "," and line's name is
// one character more than the sum checked. The line's name counts in quoted
// form, a quote twice, and is shown so; the stored name as stored. A blank
// stored name counts too, though it is replaced rather than joined.
void CheckJoinedLength(LineFields& fields, const std::string& stored_name, const std::string& name) {
  const std::size_t limit = static_cast<std::size_t>(std::max(fields.LengthLimit(kNameLimitKey), 0));
  const std::string quoted_name = QuoteSQLString(name, false);
  if (quoted_name.size() + stored_name.size() >= limit) throw Error(Format(kMsgNameTooLong, quoted_name, stored_name));
}

void UpdateLocality(RecordContext& ctx, const BestMatch& match, const LocalityLists& lists) {
  Query& q = ctx.dm.query;
  const std::string& stored_full_code = match.full_code;
  const std::string name = ctx.fields.GetFieldValue(kNameField, 0);
  if (NameAlreadyStored(match.name, name)) {
    RunStatement(q, SqlStatement::Bind(kSqlUpdate, AssignmentsOrFail(lists, ctx.definition), stored_full_code));
    return;
  }
  CheckJoinedLength(ctx.fields, match.name, name);
  if (Trim(match.name).empty())
    RunStatement(q, SqlStatement::Bind(kSqlUpdateReplacingName, name, AssignmentsOrFail(lists, ctx.definition),
                                       stored_full_code));
  else
    RunStatement(q, SqlStatement::Bind(kSqlUpdateAppendingName, AssignmentsOrFail(lists, ctx.definition), name,
                                       stored_full_code));
}

void InsertLocality(RecordContext& ctx, const BestMatch& match, const std::string& full_code,
                    const LocalityLists& lists) {
  const SqlStatement columns = ColumnsOrFail(lists, ctx.definition);
  // The parent's full code is counted trimmed here, as the match was made.
  const std::string code = CodeBelow(full_code, Trim(match.full_code));
  RunStatement(ctx.dm.query,
               match.id == 0 ? SqlStatement::Bind(kSqlInsertAtTop, columns, code, lists.lists.Values())
                             : SqlStatement::Bind(kSqlInsertBeneath, columns, match.id, code, lists.lists.Values()));
}

}  // namespace

void ImportLocality(RecordContext& ctx) {
  const std::string full_code = ctx.fields.GetFieldValue(kFullCodeField, 0);
  const BestMatch match = FindBestMatch(ctx.dm.query, full_code);
  const LocalityLists lists = BuildLocalityLists(ctx.fields);
  if (match.Matches(full_code))
    UpdateLocality(ctx, match, lists);
  else
    InsertLocality(ctx, match, full_code, lists);
}

}  // namespace utimport
