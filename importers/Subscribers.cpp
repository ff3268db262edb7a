// Import 1: subscribers of the city telephone network. A line names an
// account by its number in the city network (ACCOUNTGTS), the account's
// group, and as a rule one telephone number with its address. The number
// chooses the path: not stored yet (A), stored and to be replaced (B), or
// missing from the line (C), which updates or creates the account alone.
#include <optional>

#include "db/DataModule.h"
#include "db/SqlText.h"
#include "importers/AccountSteps.h"
#include "importers/ImporterMessages.h"
#include "importers/Importers.h"
#include "platform/Error.h"
#include "text/Cp1251.h"
#include "text/Format.h"
#include "text/NumberText.h"

namespace utimport {

namespace {

// Subscribers' groups, and the only telephone rows this import looks up or
// deletes by number.
constexpr std::int32_t kAuthorizationType = 0;
const std::string kNewAccountFio = Win1251("Счет ГТС");

constexpr BaseTable kGts{
    "tbGts",
    "insert into tbGts(EmitterKCID,AccountID,%s) values(%d,%d,%s)",
    "Update tbGts set %s where (EmitterKCID=%d) and (AccountID=%d)",
};

// Path B spells the group lookup with two blanks before "and". The server
// does not mind; the event log shows the statement as it was sent.
constexpr const char* kSqlFindAccountGroupPathB =
    "SELECT AccountGroupID From tbAccountGroups where (UFLOWERCASE(AccountGroupName)='%s')  and (AuthorizationTypeID=%d)";

// The lookups by number do not select by EmitterKCID: a number stored
// under any emitter counts as stored.
constexpr const char* kSqlFindNumber = "Select NumberA from tbPhones where (NumberA='%s') AND (AuthorizationTypeID=%d)";
constexpr const char* kSqlFindNumberAccount =
    "Select AccountID from tbPhones where (NumberA='%s') AND (AuthorizationTypeID=%d)";
constexpr const char* kSqlInsertPhone =
    "insert into tbPhones(EmitterKCID,AccountID,NumberA,GName,Street,House,Appartment,AdditionalInfo) values(%d,%d,'%s','%s','%s','%s','%s','%s')";
constexpr const char* kSqlUpdateAddress =
    "Update tbPhones set GName='%s',Street='%s',House='%s',Appartment='%s',AdditionalInfo='%s' where (NumberA='%s')";
constexpr const char* kSqlDeleteNumber = "Delete From tbPhones where (NumberA='%s') AND (AuthorizationTypeID=%d)";
constexpr const char* kSqlDeleteAccountPhones = "Delete from tbPhones where (EmitterKCID=%d) and (AccountID=%d)";

// The lookups by account number carry it without quotes (see
// AccountNumber) and do not select by EmitterKCID.
constexpr const char* kSqlFindAccountPathA = "Select AccountGts,AccountID From tbGts where (AccountGts=%s)";
constexpr const char* kSqlFindTargetAccount = "Select AccountID From tbGts where AccountGts=%s";
constexpr const char* kSqlFindAccountPathC = "Select AccountID from tbGts where (AccountGts=%s)";
constexpr const char* kSqlFindStoredAccountNumber =
    "Select AccountGts from tbGts where (EmitterKCID=%d) AND (AccountID=%d)";

// Paths A and C name the value first, path B the group.
constexpr const char* kSqlSetValueAndGroup =
    "Update tbAccounts set AccountValueID=%d,AccountGroupID=%d where (EmitterKCID=%d) and (AccountID=%d)";
constexpr const char* kSqlSetGroupAndValue =
    "UPDATE tbAccounts SET AccountGroupID=%d,AccountValueID=%d where (EmitterKCID=%d) and (AccountID=%d)";

// What CheckDuplicatePhone makes of the line's telephone number.
enum class NumberCheck {
  kSkip = 0,      // stored, and to be left as it is: the line writes nothing
  kNew = 1,       // path A
  kReplace = 2,   // path B
  kStop = 3,      // the run ends after this line, which writes nothing
  kNoNumber = 4,  // path C
};

// The line's account number; nothing when the field is empty. A number
// that is given must be a whole number: taken as anything else, it would
// change a statement that carries it without quotes, or keep a telephone
// number with an account that has no tbGts row here (path B). The message
// shows the value in quoted form, as every value of a line in a message.
std::optional<std::int32_t> ReadAccountNumber(LineFields& fields) {
  const std::string text = fields.GetFieldValue("ACCOUNTGTS", 0);
  if (text.empty()) return std::nullopt;
  const std::optional<std::int32_t> number = ParseInteger(text);
  if (!number) throw Error(Format(kMsgSubscriberAccountNotWhole, QuoteSQLString(text, false)));
  return number;
}

// The line's account number for a statement that carries it without
// quotes; it fails the line before the statement is sent.
std::int32_t AccountNumber(LineFields& fields) {
  const std::optional<std::int32_t> number = ReadAccountNumber(fields);
  if (!number) throw Error(kMsgSubscriberAccountMissing);
  return *number;
}

std::string Number(LineFields& fields) { return fields.GetFieldValue("NUMBERA", 0); }

struct Address {
  std::string gname, street, house, appartment, additional_info;
};

// Read in the order of the columns, so a missing required field is
// reported in that order.
Address ReadAddress(LineFields& fields) {
  Address a;
  a.gname = fields.GetFieldValue("GNAME", 0);
  a.street = fields.GetFieldValue("STREET", 0);
  a.house = fields.GetFieldValue("HOUSE", 0);
  a.appartment = fields.GetFieldValue("APPARTMENT", 0);
  a.additional_info = fields.GetFieldValue("ADDITIONALINFO", 0);
  return a;
}

bool NumberStored(Query& q, const std::string& number) {
  return ReadFirstRow(q, SqlStatement::Bind(kSqlFindNumber, number, kAuthorizationType),
                      [](Query& row) { return !row.Fields(0).IsNull(); });
}

// The repeated-number check: the run's answers settle a stored number
// first; otherwise the question is asked, and its answer may set a flag for
// the rest of the run.
NumberCheck CheckDuplicatePhone(RecordContext& ctx) {
  if (Number(ctx.fields).empty()) return NumberCheck::kNoNumber;
  if (!NumberStored(ctx.dm.query, Number(ctx.fields))) return NumberCheck::kNew;
  RunAnswers& answers = ctx.answers;
  if (answers.replace_all) return NumberCheck::kReplace;
  if (answers.skip_all) return NumberCheck::kSkip;
  switch (ctx.fields.AskDuplicateAction(kDuplicateCaption, kMsgPhoneRepeated, kAllAnswers)) {
    case kAnswerReplace:
      return NumberCheck::kReplace;
    case kAnswerReplaceAll:
      answers.replace_all = true;
      return NumberCheck::kReplace;
    case kAnswerSkipAll:
      answers.skip_all = true;
      return NumberCheck::kSkip;
    case kAnswerStop:
      answers.stopped = true;
      return NumberCheck::kStop;
    default:  // kAnswerSkip, and an answer that was not offered
      return NumberCheck::kSkip;
  }
}

void InsertPhone(RecordContext& ctx, std::int32_t account_key) {
  const std::string number = Number(ctx.fields);
  const Address a = ReadAddress(ctx.fields);
  RunStatement(ctx.dm.query, SqlStatement::Bind(kSqlInsertPhone, ctx.values.emitter_kc_id, account_key, number, a.gname,
                                                a.street, a.house, a.appartment, a.additional_info));
}

std::int32_t CreateSubscriberAccount(RecordContext& ctx, std::int32_t value_key, std::int32_t group_key) {
  const std::int32_t account_key = CreateAccount(ctx, kNewAccountFio, value_key, group_key);
  InsertBaseTableRow(ctx, kGts, account_key);
  return account_key;
}

void SetValueAndGroup(RecordContext& ctx, std::int32_t account_key, std::int32_t value_key, std::int32_t group_key) {
  RunStatement(ctx.dm.query,
               SqlStatement::Bind(kSqlSetValueAndGroup, value_key, group_key, ctx.values.emitter_kc_id, account_key));
}

// Path A: the number goes to the account the line names, which is created
// when it is not stored.
void FileNewNumber(RecordContext& ctx) {
  Query& q = ctx.dm.query;
  std::int32_t account_key =
      LookUpInteger(q, SqlStatement::Bind(kSqlFindAccountPathA, AccountNumber(ctx.fields)), "AccountID");
  const std::int32_t group_key = FindOrCreateAccountGroup(ctx, kAuthorizationType);
  const std::int32_t value_key = FindOrCreateAccountValue(ctx);
  if (account_key != 0)
    SetValueAndGroup(ctx, account_key, value_key, group_key);  // its tbGts row stays as it is
  else
    account_key = CreateSubscriberAccount(ctx, value_key, group_key);
  InsertPhone(ctx, account_key);
}

// Path B, same account: every row of the number takes the line's address,
// whatever account or authorisation type it belongs to.
void KeepNumber(RecordContext& ctx, std::int32_t current_account, std::int32_t group_key, std::int32_t value_key) {
  Query& q = ctx.dm.query;
  RunStatement(
      q, SqlStatement::Bind(kSqlSetGroupAndValue, group_key, value_key, ctx.values.emitter_kc_id, current_account));
  UpdateBaseTableRow(ctx, kGts, current_account);
  const Address a = ReadAddress(ctx.fields);
  const std::string number = Number(ctx.fields);
  RunStatement(
      q, SqlStatement::Bind(kSqlUpdateAddress, a.gname, a.street, a.house, a.appartment, a.additional_info, number));
}

// Path B, another account: the number leaves its account and goes to the
// one the line names. A stored target keeps its group and value.
void MoveNumber(RecordContext& ctx, std::int32_t group_key, std::int32_t value_key) {
  Query& q = ctx.dm.query;
  RunStatement(q, SqlStatement::Bind(kSqlDeleteNumber, Number(ctx.fields), kAuthorizationType));
  const std::int32_t target =
      LookUpInteger(q, SqlStatement::Bind(kSqlFindTargetAccount, AccountNumber(ctx.fields)), "AccountID");
  if (target == 0) {
    InsertPhone(ctx, CreateSubscriberAccount(ctx, value_key, group_key));
  } else {
    UpdateBaseTableRow(ctx, kGts, target);
    InsertPhone(ctx, target);
  }
}

// Path B: the number stays when the line names the account number that its
// current account has under this emitter; an account without a tbGts row
// here counts as number 0, and so does a line without an account number.
void ReplaceNumber(RecordContext& ctx) {
  Query& q = ctx.dm.query;
  const std::int32_t group_key = FindOrCreateAccountGroup(ctx, kAuthorizationType, kSqlFindAccountGroupPathB);
  const std::int32_t value_key = FindOrCreateAccountValue(ctx);
  const std::int32_t current_account =
      LookUpInteger(q, SqlStatement::Bind(kSqlFindNumberAccount, Number(ctx.fields), kAuthorizationType), "AccountID");
  const std::int32_t stored_number = LookUpInteger(
      q, SqlStatement::Bind(kSqlFindStoredAccountNumber, ctx.values.emitter_kc_id, current_account), "AccountGts");
  const std::int32_t line_number = ReadAccountNumber(ctx.fields).value_or(0);
  if (line_number == stored_number)
    KeepNumber(ctx, current_account, group_key, value_key);
  else
    MoveNumber(ctx, group_key, value_key);
}

// Path C: without a number the line is about the account alone; a stored
// account loses all its telephone rows under this emitter, whatever their
// authorisation type, and keeps its tbGts row.
void UpdateAccountOnly(RecordContext& ctx) {
  Query& q = ctx.dm.query;
  if (ctx.fields.GetFieldValue("ACCOUNTGTS", 0).empty()) throw Error(kMsgSubscriberAccountMissing);
  const std::int32_t account_key =
      LookUpInteger(q, SqlStatement::Bind(kSqlFindAccountPathC, AccountNumber(ctx.fields)), "AccountID");
  const std::int32_t group_key = FindOrCreateAccountGroup(ctx, kAuthorizationType);
  const std::int32_t value_key = FindOrCreateAccountValue(ctx);
  if (account_key == 0) {
    CreateSubscriberAccount(ctx, value_key, group_key);
    return;
  }
  RunStatement(q, SqlStatement::Bind(kSqlDeleteAccountPhones, ctx.values.emitter_kc_id, account_key));
  SetValueAndGroup(ctx, account_key, value_key, group_key);
}

}  // namespace

void ImportSubscriber(RecordContext& ctx) {
  switch (CheckDuplicatePhone(ctx)) {
    case NumberCheck::kNew:
      FileNewNumber(ctx);
      break;
    case NumberCheck::kReplace:
      ReplaceNumber(ctx);
      break;
    case NumberCheck::kNoNumber:
      UpdateAccountOnly(ctx);
      break;
    case NumberCheck::kSkip:
    case NumberCheck::kStop:
      break;
  }
}

}  // namespace utimport
