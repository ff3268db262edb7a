#include "db/Query.h"

#include <limits>

#include "db/Database.h"
#include "db/LiteralParams.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "platform/Error.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace {

// Prepared texts kept per query. The importers' texts carry the line's
// values, so most never repeat; the definition lookups repeat on every line.
constexpr std::size_t kCacheSize = 64;

const DbValue kNullValue{};

}  // namespace

const DbValue& Field::Value() const { return value_ ? *value_ : kNullValue; }

Query::Query(Transaction& tr) : db_(tr.DefaultDatabase()), tr_(tr), cache_(kCacheSize) {
  db_.Users().Add(*this, ConnectionUsers::Holds::kStatements);
}

Query::~Query() {
  try {
    ReleaseStatements();
  } catch (...) {
  }
  db_.Users().Remove(*this);
}

void Query::SetSQL(const std::string& text) {
  Close();
  if (text != sql_) params_.clear();
  sql_ = text;
}

Param& Query::ParamByName(const std::string& name) {
  const std::string wanted = UpperCase(name);
  ParseNamedParams(sql_, parsed_);
  for (const StatementSlot& slot : parsed_.slots)
    if (UpperCase(slot.value) == wanted) return params_[wanted];
  throw Error(Format("Parameter \"%s\" not found", name));
}

void Query::Close() {
  active_ = false;
  columns_.reset();
  rows_.clear();
  row_ = 0;
}

void Query::Next() {
  if (!Eof()) ++row_;
}

void Query::Last() {
  if (!rows_.empty()) row_ = rows_.size() - 1;
}

Field Query::Fields(int index) const {
  if (!active_) throw Error("Query is not open");
  if (index < 0 || index >= FieldCount()) throw Error(Format("Field index %d out of range", index));
  return Field((*columns_)[index], Eof() ? nullptr : &rows_[row_][index]);
}

Field Query::FieldByName(const std::string& name) const {
  if (!active_) throw Error("Query is not open");
  const std::string wanted = UpperCase(name);
  for (int i = 0; i < FieldCount(); ++i)
    if ((*columns_)[i].upper_name == wanted) return Fields(i);
  throw Error(Format("Field \"%s\" not found", name));
}

void Query::Open() { Run(Rows::kAll); }

void Query::OpenFirst() { Run(Rows::kFirst); }

void Query::ExecSQL() { Run(Rows::kNone); }

Statement& Query::Prepare(const std::string& server_text, bool is_template) {
  if (Statement* hit = cache_.Find(server_text)) return *hit;
  auto statement = std::make_unique<Statement>(tr_, server_text, is_template);
  if (!statement->Refused()) ++prepare_count_;
  return cache_.Add(std::move(statement));
}

Statement& Query::PrepareFor(ParsedStatement& parsed) {
  // Statements that differ only in their values share one template; the
  // text kept for the log (SQL()) is the statement as it was built.
  if (use_templates_) ParseStatementTemplate(sql_, parsed);
  if (use_templates_ && parsed.HasLiterals()) {
    Statement& t = Prepare(parsed.text, true);
    if (!t.Refused() && LiteralsFit(parsed.slots, t.Inputs())) return t;
  }
  ParseNamedParams(sql_, parsed);
  return Prepare(parsed.text, false);
}

void Query::Run(Rows rows) {
  Close();
  if (!db_.Connected()) throw Error("Database not connected");
  if (sql_.empty()) throw Error("Empty SQL statement");
  if (!tr_.Active()) tr_.Start();
  Statement& statement = PrepareFor(parsed_);

  const std::vector<StatementSlot>& slots = parsed_.slots;
  inputs_.Reserve(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].kind != StatementSlot::Kind::kNamed) {
      inputs_.SetText(i, slots[i].value, statement.Inputs()[i]);
      continue;
    }
    auto it = params_.find(UpperCase(slots[i].value));
    inputs_.SetValue(i, it == params_.end() ? kNullValue : it->second.Value());
  }

  statement.Execute(tr_, slots.empty() ? nullptr : inputs_.get());
  if (!statement.HasRows()) return;
  if (rows == Rows::kNone) {
    statement.CloseCursorQuietly();
    return;
  }
  columns_ = statement.Columns();
  statement.Fetch(rows == Rows::kFirst ? 1 : std::numeric_limits<std::size_t>::max(), rows_);
  active_ = true;
  row_ = 0;
}

void Query::ReleaseStatements() {
  Close();
  cache_.Clear();
}

}  // namespace utimport
