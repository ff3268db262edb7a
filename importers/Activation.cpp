// Import 6: activation data of existing accounts. The line's dates and days
// of validity go into the account's tbAccounts row, and an account not yet
// active (status -10) becomes active. No account is ever created here: a
// line for an unknown account fails.
#include <optional>

#include "db/DataModule.h"
#include "db/Query.h"
#include "db/QueryRead.h"
#include "importers/AccountSteps.h"
#include "importers/ImporterMessages.h"
#include "importers/Importers.h"
#include "platform/Error.h"
#include "text/DateText.h"
#include "text/Format.h"
#include "text/NumberText.h"

namespace utimport {

namespace {

constexpr const char* kSqlCheckAccount =
    "Select AccountID,Status From tbAccountsUpdate where (EmitterKCID=%d) and (AccountID=%d)";
constexpr const char* kSqlUpdateFirstAccess =
    "Update tbAccounts Set FirstAccess=:FirstAccess where (EmitterKCID=%d) and (AccountID=%d)";
// Placeholders: days of validity, EmitterKCID, AccountID.
constexpr const char* kSqlUpdateStartTime =
    "Update tbAccounts Set StartTime=:StartTime,DaysLimit=%d where (EmitterKCID=%d) and (AccountID=%d)";
constexpr const char* kSqlResetStatus =
    "Update tbAccountsUpdate set Status=0 where (EmitterKCID=%d) and (AccountID=%d)";

// The status of an account that no line has activated yet.
constexpr std::int32_t kStatusNotActive = -10;
// A validity of -1 days is refused; every other whole number is stored.
constexpr std::int32_t kRefusedDaysLimit = -1;

// A quote is no part of a date, whatever the regional separators.
std::optional<LocalDateTime> ToDateTime(const RecordContext& ctx, const std::string& text) {
  if (text.find('\'') != std::string::npos) return std::nullopt;
  return ParseDateTime(text, ctx.regional, ctx.now());
}

std::int32_t ReadAccountNumber(RecordContext& ctx) {
  const std::int32_t account = ParseInteger(ctx.fields.GetFieldValue("ACCOUNTID", 0)).value_or(0);
  if (account == 0) throw Error(kMsgBadAccount);
  return account;
}

// The account's status; the account must have its tbAccountsUpdate row
// under this emitter.
std::int32_t CheckAccount(RecordContext& ctx, std::int32_t account) {
  struct Found {
    bool found;
    std::int32_t status;
  };
  const Found row =
      ReadFirstRow(ctx.dm.query, SqlStatement::Bind(kSqlCheckAccount, ctx.values.emitter_kc_id, account), [](Query& q) {
        const std::int32_t status = q.FieldByName("Status").AsInteger();
        return Found{!q.FieldByName("AccountID").IsNull(), status};
      });
  if (!row.found) throw Error(Format(kMsgAccountNotFound, account));
  return row.status;
}

void UpdateFirstAccess(RecordContext& ctx, std::int32_t account) {
  const std::string text = ctx.fields.GetFieldValue("FIRSTACCESS", 0);
  if (text.empty()) return;
  const std::optional<LocalDateTime> first_access = ToDateTime(ctx, text);
  if (!first_access) throw Error(kMsgBadFirstAccess);
  Query& q = ctx.dm.query;
  q.SetStatement(SqlStatement::Bind(kSqlUpdateFirstAccess, ctx.values.emitter_kc_id, account));
  q.ParamByName("FirstAccess").SetTimestamp(*first_access);
  q.ExecSQL();
}

// The activation date and the days of validity are written together or not
// at all: either one empty leaves both columns as they are.
void UpdateStartTime(RecordContext& ctx, std::int32_t account) {
  const std::string start_text = ctx.fields.GetFieldValue("STARTTIME", 0);
  if (start_text.empty()) return;
  const std::string days_text = ctx.fields.GetFieldValue("DAYSLIMIT", 0);
  if (days_text.empty()) return;
  const std::optional<LocalDateTime> start_time = ToDateTime(ctx, start_text);
  if (!start_time) throw Error(kMsgBadStartTime);
  const std::optional<std::int32_t> days = ParseInteger(days_text);
  if (!days || *days == kRefusedDaysLimit) throw Error(kMsgBadDaysLimit);
  Query& q = ctx.dm.query;
  q.SetStatement(SqlStatement::Bind(kSqlUpdateStartTime, *days, ctx.values.emitter_kc_id, account));
  // Spelt otherwise than in the statement: parameters match without regard
  // to case.
  q.ParamByName("Starttime").SetTimestamp(*start_time);
  q.ExecSQL();
}

}  // namespace

void ImportActivation(RecordContext& ctx) {
  const std::int32_t account = ReadAccountNumber(ctx);
  const std::int32_t status = CheckAccount(ctx, account);
  UpdateFirstAccess(ctx, account);
  UpdateStartTime(ctx, account);
  // Only after both updates: a line that fails in them leaves the account
  // inactive.
  if (status == kStatusNotActive)
    RunStatement(ctx.dm.query, SqlStatement::Bind(kSqlResetStatus, ctx.values.emitter_kc_id, account));
}

}  // namespace utimport
