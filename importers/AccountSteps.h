// AccountSteps: the steps on accounts that imports 1 (subscribers) and 2
// (organisations) share: an account group and an account value found by name
// or created, a new account, and the row of the import's base table that
// carries the definition's base-table fields. Every statement runs on the
// main query, inside the line's transaction; every error passes on.
#pragma once

#include <cstdint>
#include <string>

#include "db/Query.h"
#include "db/QueryRead.h"
#include "importers/RecordContext.h"

namespace utimport {

// The base table of an import and its two statements, which differ between
// the imports in more than the table's name (import 2's update has two blanks
// before "where"). Placeholders: insert (column list, EmitterKCID, AccountID,
// value list); update (assignment list, EmitterKCID, AccountID).
struct BaseTable {
  const char* name;
  const char* insert_sql;
  const char* update_sql;
};

// The group lookup; placeholders: the lower-cased name, the authorisation type.
inline constexpr const char* kSqlFindAccountGroup =
    "SELECT AccountGroupID From tbAccountGroups where (UFLOWERCASE(AccountGroupName)='%s') and (AuthorizationTypeID=%d)";

// The repeated-record question offers every answer.
inline constexpr int kAllAnswers = kAnswerReplace + kAnswerReplaceAll + kAnswerSkip + kAnswerSkipAll + kAnswerStop;

// Runs the lookup on q and reads the named column (the first one when
// column is empty) of the first row as an integer; NULL and "no row" read as
// 0. q is closed again however the reading ends.
std::int32_t LookUpInteger(Query& q, SqlStatement lookup, const std::string& column = {});

// Runs a statement without rows on q.
void RunStatement(Query& q, SqlStatement statement);

// The key of the group named by ACCOUNTGROUPNAME, matched without regard to
// letter case, under authorization_type (0 for import 1, 5 for import 2); a
// missing group is inserted with the name in the line's letter case and the
// default tariff policy. group_lookup is the lookup template (see
// kSqlFindAccountGroup), given because import 1 spells it differently on one
// of its paths.
std::int32_t FindOrCreateAccountGroup(RecordContext& ctx, std::int32_t authorization_type,
                                      const std::string& group_lookup = kSqlFindAccountGroup);

// The key of the account value "номинал_" + ACCOUNTGROUPNAME (read with
// 8 characters kept back, so the name fits the group name's limit), matched
// exactly; a missing value is inserted with account type 2 and start
// advance 100.
std::int32_t FindOrCreateAccountValue(RecordContext& ctx);

// Inserts an account under a fresh temporary (negative) AccountID with the
// given FIO, value and group, and resets its tbAccountsUpdate row. Returns
// the AccountID.
std::int32_t CreateAccount(RecordContext& ctx, const std::string& fio, std::int32_t value_key, std::int32_t group_key);

// Insert or update the account's base-table row from the definition's
// base-table fields. Both raise Error when the definition has none, rather
// than send the server a statement with an empty list.
void InsertBaseTableRow(RecordContext& ctx, const BaseTable& table, std::int32_t account_key);
void UpdateBaseTableRow(RecordContext& ctx, const BaseTable& table, std::int32_t account_key);

}  // namespace utimport
