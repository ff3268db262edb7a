// Import 2: accounts of organisations, known by their personal account
// number. A new number makes an account with its tbPersonalAccounts row; a
// stored one, when it is to be replaced, has only the base-table columns of
// that row updated: its tbAccounts row keeps its group and value.
#include "db/DataModule.h"
#include "importers/AccountSteps.h"
#include "importers/ImporterMessages.h"
#include "importers/Importers.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

// Organisations' groups; a group of the same name made by import 1 is not
// theirs.
constexpr std::int32_t kAuthorizationType = 5;
const std::string kNewAccountFio = Win1251("Счет Организаций");

constexpr BaseTable kPersonalAccounts{
    "tbPersonalAccounts",
    "insert into tbPersonalAccounts(EmitterKCID,AccountID,%s) values(%d,%d,%s)",
    "Update tbPersonalAccounts set %s  where (EmitterKCID=%d) and (AccountID=%d)",
};

// Does not select by EmitterKCID: a number stored under another emitter
// counts as stored, although the update, which does select by it, then
// changes no row.
constexpr const char* kSqlFindPersonalAccount = "Select AccountID from tbPersonalAccounts where (PersonalAccount='%s')";

// The repeated-account question. Unlike import 1, skip_all is tested before
// replace_all.
bool ReplaceStoredAccount(RecordContext& ctx) {
  RunAnswers& answers = ctx.answers;
  if (answers.skip_all) return false;
  if (answers.replace_all) return true;
  switch (ctx.fields.AskDuplicateAction(kDuplicateCaption, kMsgAccountRepeated, kAllAnswers)) {
    case kAnswerReplace:
      return true;
    case kAnswerReplaceAll:
      answers.replace_all = true;
      return true;
    case kAnswerSkipAll:
      answers.skip_all = true;
      return false;
    case kAnswerStop:
      answers.stopped = true;
      return false;
    default:  // kAnswerSkip, and an answer that was not offered
      return false;
  }
}

}  // namespace

void ImportOrganisation(RecordContext& ctx) {
  // The group and the value serve only a new account, but they are found or
  // made for every line.
  const std::int32_t group_key = FindOrCreateAccountGroup(ctx, kAuthorizationType);
  const std::int32_t value_key = FindOrCreateAccountValue(ctx);
  const std::string personal_account = ctx.fields.GetFieldValue("PERSONALACCOUNT", 0);
  const std::int32_t account_key =
      LookUpInteger(ctx.dm.query, SqlStatement::Bind(kSqlFindPersonalAccount, personal_account), "AccountID");
  if (account_key == 0)
    InsertBaseTableRow(ctx, kPersonalAccounts, CreateAccount(ctx, kNewAccountFio, value_key, group_key));
  else if (ReplaceStoredAccount(ctx))
    UpdateBaseTableRow(ctx, kPersonalAccounts, account_key);
}

}  // namespace utimport
