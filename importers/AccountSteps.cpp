#include "importers/AccountSteps.h"

#include <functional>

#include "db/DataModule.h"
#include "db/Query.h"
#include "importers/References.h"
#include "importers/ImporterMessages.h"
#include "platform/Error.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace {

constexpr const char* kGroupNameField = "ACCOUNTGROUPNAME";

// The value name is the prefix and the group name; the group name is read
// with as many characters kept back as the prefix has, so the value name
// stays within the group name's limit.
const std::string kValueNamePrefix = Win1251("номинал_");
constexpr int kValueNameReserve = 8;
constexpr std::int32_t kNewValueAccountType = 2;
constexpr std::int32_t kNewValueStartAvans = 100;

constexpr const char* kSqlInsertAccountGroup =
    "Insert into tbAccountGroups(AccountGroupName,AuthorizationTypeID,TarifPoliticID) values('%s',%d,%d)";
constexpr const char* kSqlFindAccountValue = "SELECT AccountValueID From tbAccountValues where (AccountValueName='%s')";
constexpr const char* kSqlInsertAccountValue =
    "Insert into tbAccountValues(AccountValueName,AccountTypeID,StartAvans) values('%s',%d,%d)";
// ROUMINGMODE 0 and MAXCONNECTIONS 1 for every new account; the FIO tells
// which import made it.
constexpr const char* kSqlInsertAccount =
    "insert into tbAccounts(AccountID,ACCOUNTVALUEID,ACCOUNTGROUPID,ROUMINGMODE,FIO,MAXCONNECTIONS) values(%d,%d,%d,0,'%s',1)";
// The database keeps the tbAccountsUpdate row itself; when it has none for
// the new account, this changes nothing.
constexpr const char* kSqlResetAccountUpdate =
    "UPDATE tbAccountsUpdate SET Status=0,Summ=0 where (EmitterKCID=%d) and (AccountID=%d)";

constexpr const char* kGroupGenerator = "gnAccountGroupID";
constexpr const char* kValueGenerator = "gnAccountValueID";
// A new account gets a temporary negative key: the generator is stepped
// down by one and its new value is the key.
constexpr const char* kTmpAccountGenerator = "gnTmpAccountID";
constexpr std::int32_t kTmpAccountStep = -1;

// The key of the row the line has just inserted. The generators are shared
// by every connection, so their current value may already be someone
// else's by now; the lookup that missed the row a moment ago runs in the
// same transaction and sees the new row (and of others' rows only those
// already committed).
// Only when it still finds nothing (the server lower-cases some letter
// otherwise than we do, or a stored key is 0) does the generator's current
// value stand in.
std::int32_t ReadBackKey(Query& q, const SqlStatement& lookup, const std::function<std::int32_t()>& from_generator) {
  const std::int32_t key = LookUpInteger(q, lookup);
  return key != 0 ? key : from_generator();
}

// A new group's key as the database makes it: the generator value plus the
// emitter in the upper 16 bits, in 32-bit arithmetic (it may wrap).
std::int32_t GroupKey(std::int32_t generator_value, std::int32_t emitter_kc_id) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(generator_value) +
                                   (static_cast<std::uint32_t>(emitter_kc_id) << 16));
}

std::string ValueName(LineFields& fields) {
  return kValueNamePrefix + fields.GetFieldValue(kGroupNameField, kValueNameReserve);
}

BaseTableLists ListsOrFail(RecordContext& ctx, const BaseTable& table) {
  BaseTableLists lists = ctx.fields.BuildBaseTableLists();
  if (lists.Empty()) throw Error(Format(kMsgNoBaseTableFields, table.name, ctx.definition.import_number));
  return lists;
}

}  // namespace

std::int32_t LookUpInteger(Query& q, SqlStatement lookup, const std::string& column) {
  return ReadFirstRow(q, std::move(lookup), [&](Query& row) {
    return (column.empty() ? row.Fields(0) : row.FieldByName(column)).AsInteger();
  });
}

void RunStatement(Query& q, SqlStatement statement) {
  q.SetStatement(std::move(statement));
  q.ExecSQL();
}

std::int32_t FindOrCreateAccountGroup(RecordContext& ctx, std::int32_t authorization_type,
                                      const std::string& group_lookup) {
  Query& q = ctx.dm.query;
  const SqlStatement lookup =
      SqlStatement::Bind(group_lookup, LowerCase(ctx.fields.GetFieldValue(kGroupNameField, 0)), authorization_type);
  const std::int32_t key = LookUpInteger(q, lookup);
  if (key != 0) return key;
  RunStatement(q, SqlStatement::Bind(kSqlInsertAccountGroup, ctx.fields.GetFieldValue(kGroupNameField, 0),
                                     authorization_type, ctx.values.default_tarif_politic_id));
  return ReadBackKey(q, lookup,
                     [&] { return GroupKey(GetGeneratorValue(q, kGroupGenerator, 0), ctx.values.emitter_kc_id); });
}

std::int32_t FindOrCreateAccountValue(RecordContext& ctx) {
  Query& q = ctx.dm.query;
  const SqlStatement lookup = SqlStatement::Bind(kSqlFindAccountValue, ValueName(ctx.fields));
  const std::int32_t key = LookUpInteger(q, lookup);
  if (key != 0) return key;
  RunStatement(
      q, SqlStatement::Bind(kSqlInsertAccountValue, ValueName(ctx.fields), kNewValueAccountType, kNewValueStartAvans));
  return ReadBackKey(q, lookup, [&] { return GetGeneratorValue(q, kValueGenerator, 0); });
}

std::int32_t CreateAccount(RecordContext& ctx, const std::string& fio, std::int32_t value_key, std::int32_t group_key) {
  Query& q = ctx.dm.query;
  const std::int32_t account_id = GetGeneratorValue(q, kTmpAccountGenerator, kTmpAccountStep);
  RunStatement(q, SqlStatement::Bind(kSqlInsertAccount, account_id, value_key, group_key, fio));
  RunStatement(q, SqlStatement::Bind(kSqlResetAccountUpdate, ctx.values.emitter_kc_id, account_id));
  return account_id;
}

void InsertBaseTableRow(RecordContext& ctx, const BaseTable& table, std::int32_t account_key) {
  const BaseTableLists lists = ListsOrFail(ctx, table);
  RunStatement(ctx.dm.query, SqlStatement::Bind(table.insert_sql, lists.Columns(), ctx.values.emitter_kc_id,
                                                account_key, lists.Values()));
}

void UpdateBaseTableRow(RecordContext& ctx, const BaseTable& table, std::int32_t account_key) {
  const BaseTableLists lists = ListsOrFail(ctx, table);
  RunStatement(ctx.dm.query,
               SqlStatement::Bind(table.update_sql, lists.Assignments(), ctx.values.emitter_kc_id, account_key));
}

}  // namespace utimport
