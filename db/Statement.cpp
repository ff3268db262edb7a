#include "db/Statement.h"

#include "db/Database.h"
#include "db/FbClient.h"
#include "db/NewerTypes.h"
#include "db/Transaction.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

// What isc_dsql_fetch returns when the cursor has no more rows (SQLCODE 100).
constexpr ISC_STATUS kNoMoreRows = 100;

}  // namespace

Statement::Handle::Handle(Database& db) : db_(db) {
  ISC_STATUS_ARRAY status{};
  Fb().dsql_allocate_statement(status, db_.Handle(), &handle_);
  db_.Check(status);
}

Statement::Handle::~Handle() {
  // After the connection has gone its handles are gone with it.
  if (db_.Connected()) Drop();
}

void Statement::Handle::Drop() {
  if (handle_ == 0) return;
  ISC_STATUS_ARRAY status{};
  Fb().dsql_free_statement(status, &handle_, DSQL_drop);
  handle_ = 0;
}

Statement::Statement(Transaction& tr, ParsedStatement parsed, bool is_template)
    : db_(tr.DefaultDatabase()), text_(std::move(parsed.text)), slots_(std::move(parsed.slots)), handle_(db_) {
  const FbClient& fb = Fb();
  ISC_STATUS_ARRAY status{};
  fb.dsql_prepare(status, tr.Handle(), handle_.get(), 0, text_.c_str(), kSqlDialect, out_.get());
  if (Failed(status) && is_template) {
    // The literal texts of this shape go to the server as they are.
    handle_.Drop();
    refused_ = true;
    return;
  }
  db_.Check(status);
  if (out_.get()->sqld > out_.get()->sqln) {
    out_.Resize(out_.get()->sqld);
    fb.dsql_describe(status, handle_.get(), kSqlDialect, out_.get());
    db_.Check(status);
  }
  for (short i = 0; i < out_.get()->sqld; ++i) newer_types::AskForLocalTimestamp(out_.get()->sqlvar[i]);
  out_.Bind();
  auto columns = std::make_shared<std::vector<DbColumn>>();
  XSQLDA* da = out_.get();
  for (short i = 0; i < da->sqld; ++i) {
    const XSQLVAR& v = da->sqlvar[i];
    std::string name(v.aliasname, v.aliasname_length);
    std::string upper = UpperCase(name);
    columns->push_back({std::move(name), IsTextType(TypeOf(v)), std::move(upper)});
  }
  columns_ = std::move(columns);
  if (is_template) DescribeInputs();
  char item = isc_info_sql_stmt_type;
  char info[16] = {};
  fb.dsql_sql_info(status, handle_.get(), 1, &item, sizeof info, info);
  db_.Check(status);
  const std::optional<InfoItem> answer = ReadInfoItem(info, sizeof info);
  const int type = answer && answer->tag == isc_info_sql_stmt_type ? static_cast<int>(answer->value) : 0;
  has_rows_ = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

void Statement::DescribeInputs() {
  ISC_STATUS_ARRAY status{};
  SqlDa in(1);
  Fb().dsql_describe_bind(status, handle_.get(), kSqlDialect, in.get());
  db_.Check(status);
  if (in.get()->sqld > in.get()->sqln) {
    in.Resize(in.get()->sqld);
    Fb().dsql_describe_bind(status, handle_.get(), kSqlDialect, in.get());
    db_.Check(status);
  }
  for (short i = 0; i < in.get()->sqld; ++i) {
    const XSQLVAR& v = in.get()->sqlvar[i];
    inputs_.push_back({TypeOf(v), v.sqllen, v.sqlsubtype, v.sqlscale});
  }
}

void Statement::Execute(Transaction& tr, XSQLDA* input) {
  ISC_STATUS_ARRAY status{};
  Fb().dsql_execute(status, tr.Handle(), handle_.get(), kSqlDialect, input);
  db_.Check(status);
}

void Statement::CloseCursorQuietly() {
  ISC_STATUS_ARRAY status{};
  Fb().dsql_free_statement(status, handle_.get(), DSQL_close);
}

std::size_t Statement::Fetch(std::size_t most, std::vector<DbValue>& values) {
  const FbClient& fb = Fb();
  ISC_STATUS_ARRAY status{};
  XSQLDA* da = out_.get();
  std::size_t rows = 0;
  while (rows < most) {
    ISC_STATUS rc = fb.dsql_fetch(status, handle_.get(), kSqlDialect, da);
    if (rc == kNoMoreRows) break;
    if (rc != 0) {
      CloseCursorQuietly();
      db_.Throw(status);
    }
    try {
      for (short i = 0; i < da->sqld; ++i) values.push_back(ReadValue(da->sqlvar[i]));
    } catch (...) {
      CloseCursorQuietly();
      throw;
    }
    ++rows;
  }
  fb.dsql_free_statement(status, handle_.get(), DSQL_close);
  db_.Check(status);
  return rows;
}

}  // namespace utimport
