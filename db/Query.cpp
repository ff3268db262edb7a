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

// Prepared statements kept per query: the templates of the importers'
// statements and the definition lookups repeat on every line; a text that
// carries a line's values (a value that does not fit its parameter) seldom
// does.
constexpr std::size_t kCacheSize = 64;

const DbValue kNullValue{};

}  // namespace

const DbValue& Field::Value() const { return value_ ? *value_ : kNullValue; }

Query::Query(Transaction& tr, StatementValues values)
    : db_(tr.DefaultDatabase()),
      tr_(tr),
      templates_(kCacheSize),
      texts_(kCacheSize),
      use_templates_(values == StatementValues::kAsParameters) {
  db_.Users().Add(*this, ConnectionUsers::Holds::kStatements);
}

Query::~Query() {
  try {
    ReleaseStatements();
  } catch (...) {
  }
  db_.Users().Remove(*this);
}

void Query::SetStatement(SqlStatement statement) {
  Close();
  if (statement != statement_) params_.clear();
  statement_ = std::move(statement);
}

Param& Query::ParamByName(const std::string& name) {
  const std::string wanted = UpperCase(name);
  // A value's "?" is no parameter name; a ":name" in a value is text.
  for (const StatementSlot& slot : TemplateSlots())
    if (slot.kind == StatementSlot::Kind::kNamed && slot.upper_name == wanted) return params_[wanted];
  throw Error(Format("Parameter \"%s\" not found", name));
}

const std::vector<StatementSlot>& Query::TemplateSlots() {
  // Its named parameters are those of its template, whichever way its
  // values go: the template's reading is kept with its prepared statement.
  StatementCache& cache = use_templates_ && statement_.HasValues() ? templates_ : texts_;
  if (const Statement* kept = cache.Find(statement_.Template())) return kept->Slots();
  ParseNamedParams(statement_.Template(), parsed_);
  return parsed_.slots;
}

void Query::Close() {
  active_ = false;
  columns_.reset();
  values_.clear();
  row_count_ = 0;
  row_ = 0;
}

void Query::Next() {
  if (!Eof()) ++row_;
}

void Query::Last() {
  if (row_count_ > 0) row_ = row_count_ - 1;
}

Field Query::Fields(int index) const {
  if (!active_) throw Error("Query is not open");
  if (index < 0 || index >= FieldCount()) throw Error(Format("Field index %d out of range", index));
  return Field((*columns_)[index], Eof() ? nullptr : &values_[row_ * columns_->size() + index]);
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

Statement& Query::Keep(StatementCache& cache, std::string key, ParsedStatement& parsed, bool is_template) {
  auto statement = std::make_unique<Statement>(tr_, std::move(parsed), is_template);
  if (!statement->Refused()) ++prepare_count_;
  return cache.Add(std::move(key), std::move(statement));
}

Statement* Query::PreparedTemplate() {
  // Statements that differ only in their values share one template.
  if (!use_templates_ || !statement_.HasValues() || !ValuesStandAlone(statement_)) return nullptr;
  Statement* t = templates_.Find(statement_.Template());
  if (!t) {
    if (!ParseTemplate(statement_, parsed_)) return nullptr;
    t = &Keep(templates_, statement_.Template(), parsed_, true);
  }
  if (t->Refused() || !LiteralsFit(statement_, t->Slots(), t->Inputs())) return nullptr;
  return t;
}

Statement& Query::PreparedText() {
  // A statement without values is its template: looked up without a copy,
  // as the definition lookups of every line are.
  const std::string text = statement_.HasValues() ? statement_.Text() : std::string();
  const std::string& key = statement_.HasValues() ? text : statement_.Template();
  if (Statement* hit = texts_.Find(key)) return *hit;
  ParseNamedParams(key, parsed_);
  return Keep(texts_, key, parsed_, false);
}

void Query::Run(Rows rows) {
  Close();
  if (!db_.Connected()) throw Error("Database not connected");
  if (statement_.Empty()) throw Error("Empty SQL statement");
  if (!tr_.Active()) tr_.Start();
  Statement* prepared = PreparedTemplate();
  Statement& statement = prepared ? *prepared : PreparedText();

  const std::vector<StatementSlot>& slots = statement.Slots();
  inputs_.Reserve(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].kind == StatementSlot::Kind::kValue) {
      SetValue(i, statement_.Slots()[slots[i].value].value, statement.Inputs()[i]);
      continue;
    }
    auto it = params_.find(slots[i].upper_name);
    inputs_.SetValue(i, it == params_.end() ? kNullValue : it->second.Value());
  }

  statement.Execute(tr_, slots.empty() ? nullptr : inputs_.get());
  if (!statement.HasRows()) return;
  if (rows == Rows::kNone) {
    statement.CloseCursorQuietly();
    return;
  }
  columns_ = statement.Columns();
  row_count_ = statement.Fetch(rows == Rows::kFirst ? 1 : std::numeric_limits<std::size_t>::max(), values_);
  active_ = true;
  row_ = 0;
}

void Query::SetValue(std::size_t i, const SqlValue& value, const InputShape& shape) {
  switch (value.kind) {
    case SqlValue::Kind::kText:
      // The text as the server would have read it in the statement; it
      // keeps the character set of the column it meets.
      inputs_.SetText(i, value.text, shape);
      break;
    case SqlValue::Kind::kWholeNumber:
      inputs_.SetValue(i, DbValue{value.number});
      break;
    case SqlValue::Kind::kNull:
      inputs_.SetValue(i, kNullValue);
      break;
  }
}

void Query::ReleaseStatements() {
  Close();
  templates_.Clear();
  texts_.Clear();
}

}  // namespace utimport
