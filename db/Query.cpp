#include "db/Query.h"

#include <charconv>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ctime>

#include "db/Database.h"
#include "db/FbClient.h"
#include "db/NamedParams.h"
#include "db/NewerTypes.h"
#include "db/Transaction.h"
#include "platform/Error.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace {

constexpr unsigned short kDialect = 1;
// Prepared texts kept per query. The importers' texts carry the line's
// values, so most never repeat; the definition lookups repeat on every line.
constexpr std::size_t kCacheSize = 64;

// An XSQLDA with room for n variables, and the buffers its variables use.
class SqlDa {
 public:
  explicit SqlDa(short n) { Resize(n); }
  XSQLDA* get() { return reinterpret_cast<XSQLDA*>(storage_.data()); }
  void Resize(short n) {
    short count = n < 1 ? 1 : n;
    storage_.assign((XSQLDA_LENGTH(count) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t),
                    std::max_align_t{});
    get()->version = SQLDA_VERSION1;
    get()->sqln = count;
    get()->sqld = 0;
  }
  // Room for n variables, keeping the storage when it is large enough: the
  // input of every statement goes through the same one.
  void Reserve(short n) {
    if (n > get()->sqln) Resize(n);
    get()->sqld = n;
  }
  // Gives each variable a data buffer of its declared length and a null
  // indicator.
  void Bind() {
    XSQLDA* da = get();
    data_.assign(da->sqld, {});
    nulls_.assign(da->sqld, 0);
    for (short i = 0; i < da->sqld; ++i) {
      XSQLVAR& v = da->sqlvar[i];
      std::size_t size = v.sqllen + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
      data_[i].assign(size + 8, 0);
      v.sqldata = data_[i].data();
      v.sqlind = &nulls_[i];
    }
  }
  std::vector<char>& Buffer(short i) { return data_[i]; }
  short& Null(short i) { return nulls_[i]; }

 private:
  std::vector<std::max_align_t> storage_;
  std::vector<std::vector<char>> data_;
  std::vector<short> nulls_;
};

bool IsTextType(short type) { return type == SQL_TEXT || type == SQL_VARYING; }

std::string Upper(const std::string& s) { return UpperCase(s); }

DbValue ReadVar(const XSQLVAR& v) {
  DbValue out;
  if ((v.sqltype & 1) && v.sqlind && *v.sqlind < 0) return out;
  const short type = v.sqltype & ~1;
  const char* data = v.sqldata;
  auto scaled = [&](std::int64_t raw) {
    if (v.sqlscale == 0) {
      out.kind = DbValue::Kind::kInteger;
      out.integer = raw;
    } else {
      out.kind = DbValue::Kind::kFloat;
      out.real = static_cast<double>(raw) * std::pow(10.0, v.sqlscale);
    }
  };
  switch (type) {
    case SQL_TEXT:
      out.kind = DbValue::Kind::kText;
      out.text.assign(data, v.sqllen);
      break;
    case SQL_VARYING: {
      unsigned short len;
      std::memcpy(&len, data, sizeof len);
      out.kind = DbValue::Kind::kText;
      out.text.assign(data + 2, len);
      break;
    }
    case SQL_SHORT: {
      short x;
      std::memcpy(&x, data, sizeof x);
      scaled(x);
      break;
    }
    case SQL_LONG: {
      ISC_LONG x;
      std::memcpy(&x, data, sizeof x);
      scaled(x);
      break;
    }
    case SQL_INT64: {
      ISC_INT64 x;
      std::memcpy(&x, data, sizeof x);
      scaled(x);
      break;
    }
    case SQL_FLOAT: {
      float x;
      std::memcpy(&x, data, sizeof x);
      out.kind = DbValue::Kind::kFloat;
      out.real = x;
      break;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double x;
      std::memcpy(&x, data, sizeof x);
      out.kind = DbValue::Kind::kFloat;
      out.real = x;
      break;
    }
    case SQL_BOOLEAN:
      out.kind = DbValue::Kind::kInteger;
      out.integer = *data ? 1 : 0;
      break;
    case SQL_TIMESTAMP: {
      ISC_TIMESTAMP ts;
      std::memcpy(&ts, data, sizeof ts);
      std::tm t{};
      Fb().decode_timestamp(&ts, &t);
      out.kind = DbValue::Kind::kTimestamp;
      out.timestamp = FromTm(t, static_cast<int>((ts.timestamp_time % 10000) / 10));
      break;
    }
    case SQL_TYPE_DATE: {
      ISC_TIMESTAMP ts{};
      std::memcpy(&ts.timestamp_date, data, sizeof ts.timestamp_date);
      std::tm t{};
      Fb().decode_timestamp(&ts, &t);
      out.kind = DbValue::Kind::kTimestamp;
      out.timestamp = FromTm(t, 0);
      break;
    }
    case newer_types::kInt128:
      if (auto small = newer_types::Int128AsInt64(data)) {
        scaled(*small);
      } else {
        out.kind = DbValue::Kind::kFloat;
        out.real = newer_types::Int128AsDouble(data, v.sqlscale);
      }
      break;
    case newer_types::kDecFloat16:
    case newer_types::kDecFloat34:
      out.kind = DbValue::Kind::kFloat;
      out.real = newer_types::DecFloatAsDouble(data, type == newer_types::kDecFloat16 ? 8 : 16);
      break;
    default:
      out.kind = DbValue::Kind::kUnreadable;
      out.integer = type;
      break;
  }
  return out;
}

std::string IntegerText(const std::string& text) {
  // Surrounding blanks are tolerated, as the conversion of the platform did.
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
}

Error UnreadableColumn(const std::string& name, const DbValue& value) {
  return Error(Format("Column \"%s\" is of type %d, which cannot be read", name, value.integer));
}

}  // namespace

// What the server expects at one "?" of a prepared template.
struct InputShape {
  short type = 0;  // without the nullable bit
  short length = 0;
  short subtype = 0;
  short scale = 0;
};

// The input variables of the statement being run, kept from one run to the
// next so that running a statement allocates nothing here.
struct Query::InputBuffers {
  SqlDa da{1};
  std::vector<ISC_TIMESTAMP> stamps;
  std::vector<ISC_LONG> integers;
  std::vector<double> reals;
  std::vector<short> nulls;
  void Reserve(std::size_t n) {
    da.Reserve(static_cast<short>(n));
    stamps.assign(n, ISC_TIMESTAMP{});
    integers.assign(n, 0);
    reals.assign(n, 0);
    nulls.assign(n, 0);
  }
};

struct Query::Prepared {
  std::string server_text;  // the text as the server got it, the cache key
  isc_stmt_handle handle = 0;
  // A template that the server would not prepare (a "?" where it cannot tell
  // the type); kept so that it is not tried again.
  bool refused = false;
  SqlDa out{1};
  bool has_rows = false;
  std::shared_ptr<std::vector<DbColumn>> columns = std::make_shared<std::vector<DbColumn>>();
  std::vector<InputShape> inputs;  // templates only
};

namespace {

bool IsNumericType(short type) {
  return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64 || type == SQL_DOUBLE ||
         type == SQL_FLOAT || type == SQL_D_FLOAT;
}

bool IsIntegerType(short type) { return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64; }

// A whole number that the parameter holds: decimal digits with an optional
// '-', within 32 bits, and within 16 bits for a SMALLINT.
bool HoldsWholeNumber(const InputShape& in, const std::string& text) {
  std::int32_t value = 0;
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(text.data(), last, value);
  if (text.empty() || ec != std::errc() || end != last) return false;
  return in.type != SQL_SHORT || (value >= -32768 && value <= 32767);
}

// Whether the literal can travel as a parameter with exactly the effect it
// has in the statement text. A text goes to a text parameter it fits in, or
// to an integer parameter when it is a whole number that the parameter
// holds (a quoted account number for an integer column: converted the same
// either way); a number goes to a numeric parameter of scale 0 that holds
// it. Anything else (a text longer than the column it is compared with,
// which the server would refuse as a parameter but simply not match as a
// literal; a text that the server would convert otherwise in a comparison
// than in an assignment) is sent in the statement text as before.
bool LiteralFits(const StatementSlot& slot, const InputShape& in) {
  switch (slot.kind) {
    case StatementSlot::Kind::kNamed:
      return true;
    case StatementSlot::Kind::kText:
      if (IsTextType(in.type)) return slot.value.size() <= static_cast<std::size_t>(in.length);
      return IsIntegerType(in.type) && in.scale == 0 && HoldsWholeNumber(in, slot.value);
    case StatementSlot::Kind::kNumber:
      return IsNumericType(in.type) && in.scale == 0 && HoldsWholeNumber(in, slot.value);
  }
  return false;
}

}  // namespace

// ---- Field ----------------------------------------------------------------

std::int32_t Field::AsInteger() const {
  if (value_ && value_->kind == DbValue::Kind::kUnreadable)
    throw UnreadableColumn(column_.name, *value_);
  if (column_.is_text || (value_ && value_->kind == DbValue::Kind::kText)) {
    std::string text = IsNull() ? std::string() : IntegerText(value_->text);
    std::int32_t result = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (!text.empty() && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, result);
    if (text.empty() || ec != std::errc() || ptr != last)
      throw Error(Format("'%s' is not a valid integer value", IsNull() ? std::string() : value_->text));
    return result;
  }
  if (IsNull()) return 0;
  switch (value_->kind) {
    case DbValue::Kind::kInteger:
      return static_cast<std::int32_t>(value_->integer);
    case DbValue::Kind::kFloat:
      return static_cast<std::int32_t>(std::llround(value_->real));
    default:
      throw Error(Format("Field \"%s\" cannot be read as an integer", column_.name));
  }
}

double Field::AsFloat() const {
  if (IsNull()) return 0;
  if (value_->kind == DbValue::Kind::kUnreadable) throw UnreadableColumn(column_.name, *value_);
  switch (value_->kind) {
    case DbValue::Kind::kInteger:
      return static_cast<double>(value_->integer);
    case DbValue::Kind::kFloat:
      return value_->real;
    default:
      throw Error(Format("Field \"%s\" cannot be read as a number", column_.name));
  }
}

std::string Field::AsString() const {
  if (IsNull()) return {};
  if (value_->kind == DbValue::Kind::kUnreadable) throw UnreadableColumn(column_.name, *value_);
  switch (value_->kind) {
    case DbValue::Kind::kText:
      return value_->text;
    case DbValue::Kind::kInteger:
      return std::to_string(value_->integer);
    case DbValue::Kind::kFloat: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.15g", value_->real);
      return buf;
    }
    case DbValue::Kind::kTimestamp: {
      const LocalDateTime& t = value_->timestamp;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour,
                    t.minute, t.second);
      return buf;
    }
    default:
      return {};
  }
}

// ---- Param ----------------------------------------------------------------

void Param::SetInteger(std::int32_t v) {
  value_ = {};
  value_.kind = DbValue::Kind::kInteger;
  value_.integer = v;
}

void Param::SetFloat(double v) {
  value_ = {};
  value_.kind = DbValue::Kind::kFloat;
  value_.real = v;
}

void Param::SetTimestamp(const LocalDateTime& v) {
  value_ = {};
  value_.kind = DbValue::Kind::kTimestamp;
  value_.timestamp = v;
}

void Param::SetNull() { value_ = {}; }

// ---- Query ----------------------------------------------------------------

Query::Query(Database& db, Transaction& tr)
    : db_(db), tr_(tr), inputs_(std::make_unique<InputBuffers>()) {
  db_.Register(this);
}

Query::~Query() {
  try {
    ReleaseStatements();
  } catch (...) {
  }
  db_.Unregister(this);
}

void Query::SetSQL(const std::string& text) {
  Close();
  if (text != sql_) params_.clear();
  sql_ = text;
}

Param& Query::ParamByName(const std::string& name) {
  const std::string wanted = Upper(name);
  ParseNamedParams(sql_, parsed_);
  for (const StatementSlot& slot : parsed_.slots)
    if (Upper(slot.value) == wanted) return params_[wanted];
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
  const std::string wanted = Upper(name);
  for (int i = 0; i < FieldCount(); ++i)
    if ((*columns_)[i].upper_name == wanted) return Fields(i);
  throw Error(Format("Field \"%s\" not found", name));
}

void Query::Open() { Run(Rows::kAll); }

void Query::OpenFirst() { Run(Rows::kFirst); }

void Query::ExecSQL() { Run(Rows::kNone); }

Query::Prepared& Query::Prepare(const std::string& server_text, bool is_template) {
  if (auto hit = cache_index_.find(server_text); hit != cache_index_.end()) {
    cache_.splice(cache_.begin(), cache_, hit->second);
    return *cache_.front();
  }
  const FbClient& fb = Fb();
  auto p = std::make_unique<Prepared>();
  p->server_text = server_text;
  ISC_STATUS_ARRAY status{};
  fb.dsql_allocate_statement(status, db_.Handle(), &p->handle);
  db_.Check(status);
  // From here the handle must be dropped if anything fails.
  auto drop = [&] {
    ISC_STATUS_ARRAY s{};
    fb.dsql_free_statement(s, &p->handle, DSQL_drop);
  };
  try {
    fb.dsql_prepare(status, tr_.Handle(), &p->handle, 0, server_text.c_str(), kDialect, p->out.get());
    if (Failed(status) && is_template) {
      // The literal texts of this shape go to the server as they are.
      drop();
      p->handle = 0;
      p->refused = true;
    } else {
      db_.Check(status);
      if (p->out.get()->sqld > p->out.get()->sqln) {
        p->out.Resize(p->out.get()->sqld);
        fb.dsql_describe(status, &p->handle, kDialect, p->out.get());
        db_.Check(status);
      }
      for (short i = 0; i < p->out.get()->sqld; ++i)
        newer_types::AskForLocalTimestamp(p->out.get()->sqlvar[i]);
      p->out.Bind();
      XSQLDA* da = p->out.get();
      for (short i = 0; i < da->sqld; ++i) {
        const XSQLVAR& v = da->sqlvar[i];
        std::string name(v.aliasname, v.aliasname_length);
        std::string upper = Upper(name);
        p->columns->push_back({std::move(name), IsTextType(v.sqltype & ~1), std::move(upper)});
      }
      if (is_template) DescribeInputs(*p);
      char item = isc_info_sql_stmt_type;
      char info[16] = {};
      fb.dsql_sql_info(status, &p->handle, 1, &item, sizeof info, info);
      db_.Check(status);
      int type = 0;
      if (info[0] == isc_info_sql_stmt_type) {
        short len = static_cast<short>(fb.vax_integer(info + 1, 2));
        type = static_cast<int>(fb.vax_integer(info + 3, len));
      }
      p->has_rows = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
      ++prepare_count_;
    }
  } catch (...) {
    drop();
    throw;
  }
  cache_.push_front(std::move(p));
  cache_index_[server_text] = cache_.begin();
  if (cache_.size() > kCacheSize) {
    Prepared& old = *cache_.back();
    if (!old.refused) {
      ISC_STATUS_ARRAY s{};
      fb.dsql_free_statement(s, &old.handle, DSQL_drop);
    }
    cache_index_.erase(old.server_text);
    cache_.pop_back();
  }
  return *cache_.front();
}

void Query::DescribeInputs(Prepared& p) {
  ISC_STATUS_ARRAY status{};
  SqlDa in(1);
  Fb().dsql_describe_bind(status, &p.handle, kDialect, in.get());
  db_.Check(status);
  if (in.get()->sqld > in.get()->sqln) {
    in.Resize(in.get()->sqld);
    Fb().dsql_describe_bind(status, &p.handle, kDialect, in.get());
    db_.Check(status);
  }
  for (short i = 0; i < in.get()->sqld; ++i) {
    const XSQLVAR& v = in.get()->sqlvar[i];
    p.inputs.push_back({static_cast<short>(v.sqltype & ~1), v.sqllen, v.sqlsubtype, v.sqlscale});
  }
}

Query::Prepared& Query::PrepareFor(ParsedStatement& parsed) {
  // Statements that differ only in their values share one template; the
  // text kept for the log (SQL()) is the statement as it was built.
  if (use_templates_) ParseStatementTemplate(sql_, parsed);
  if (use_templates_ && parsed.HasLiterals()) {
    Prepared& t = Prepare(parsed.text, true);
    if (!t.refused && t.inputs.size() == parsed.slots.size()) {
      bool fits = true;
      for (std::size_t i = 0; i < parsed.slots.size() && fits; ++i) fits = LiteralFits(parsed.slots[i], t.inputs[i]);
      if (fits) return t;
    }
  }
  ParseNamedParams(sql_, parsed);
  return Prepare(parsed.text, false);
}

void Query::Run(Rows rows) {
  Close();
  if (!db_.Connected()) throw Error("Database not connected");
  if (sql_.empty()) throw Error("Empty SQL statement");
  if (!tr_.Active()) tr_.Start();
  Prepared& p = PrepareFor(parsed_);

  const std::vector<StatementSlot>& slots = parsed_.slots;
  InputBuffers& buffers = *inputs_;
  buffers.Reserve(slots.size());
  SqlDa& in = buffers.da;
  std::vector<ISC_TIMESTAMP>& stamps = buffers.stamps;
  std::vector<ISC_LONG>& integers = buffers.integers;
  std::vector<double>& reals = buffers.reals;
  std::vector<short>& nulls = buffers.nulls;
  for (size_t i = 0; i < slots.size(); ++i) {
    XSQLVAR& v = in.get()->sqlvar[i];
    v.sqlind = &nulls[i];
    v.sqlscale = 0;
    v.sqlsubtype = 0;
    if (slots[i].kind != StatementSlot::Kind::kNamed) {
      // The literal's own text: the server converts it as it would have
      // read it in the statement. A text keeps the character set of the
      // column it meets; digits need none.
      const std::string& text = slots[i].value;
      v.sqltype = SQL_TEXT;
      v.sqllen = static_cast<short>(text.size());
      v.sqldata = const_cast<char*>(text.data());
      if (IsTextType(p.inputs[i].type)) v.sqlsubtype = p.inputs[i].subtype;
      continue;
    }
    auto it = params_.find(Upper(slots[i].value));
    const DbValue value = it == params_.end() ? DbValue{} : it->second.Value();
    switch (value.kind) {
      case DbValue::Kind::kInteger:
        // Dialect 1 knows no 64-bit integers; the system's integers are 32-bit.
        integers[i] = static_cast<ISC_LONG>(value.integer);
        v.sqltype = SQL_LONG + 1;
        v.sqllen = sizeof(ISC_LONG);
        v.sqldata = reinterpret_cast<char*>(&integers[i]);
        break;
      case DbValue::Kind::kFloat:
        v.sqltype = SQL_DOUBLE + 1;
        v.sqllen = sizeof(double);
        reals[i] = value.real;
        v.sqldata = reinterpret_cast<char*>(&reals[i]);
        break;
      case DbValue::Kind::kTimestamp: {
        std::tm tm = ToTm(value.timestamp);
        Fb().encode_timestamp(&tm, &stamps[i]);
        stamps[i].timestamp_time += static_cast<ISC_TIME>(value.timestamp.millisecond) * 10;
        v.sqltype = SQL_TIMESTAMP + 1;
        v.sqllen = sizeof(ISC_TIMESTAMP);
        v.sqldata = reinterpret_cast<char*>(&stamps[i]);
        break;
      }
      default:
        v.sqltype = SQL_LONG + 1;
        v.sqllen = sizeof(ISC_LONG);
        v.sqldata = reinterpret_cast<char*>(&integers[i]);  // unused, the value is NULL
        nulls[i] = -1;
        break;
    }
  }

  ISC_STATUS_ARRAY status{};
  Fb().dsql_execute(status, tr_.Handle(), &p.handle, kDialect, slots.empty() ? nullptr : in.get());
  db_.Check(status);
  if (!p.has_rows) return;
  if (rows == Rows::kNone) {
    Fb().dsql_free_statement(status, &p.handle, DSQL_close);
    return;
  }
  columns_ = p.columns;
  Fetch(p, rows == Rows::kFirst ? 1 : std::numeric_limits<std::size_t>::max());
  active_ = true;
  row_ = 0;
}

void Query::Fetch(Prepared& p, std::size_t most) {
  const FbClient& fb = Fb();
  ISC_STATUS_ARRAY status{};
  XSQLDA* da = p.out.get();
  while (rows_.size() < most) {
    ISC_STATUS rc = fb.dsql_fetch(status, &p.handle, kDialect, da);
    if (rc == 100) break;
    if (rc != 0) {
      ISC_STATUS_ARRAY s{};
      fb.dsql_free_statement(s, &p.handle, DSQL_close);
      db_.Throw(status);
    }
    std::vector<DbValue> row;
    row.reserve(da->sqld);
    try {
      for (short i = 0; i < da->sqld; ++i) row.push_back(ReadVar(da->sqlvar[i]));
    } catch (...) {
      ISC_STATUS_ARRAY s{};
      fb.dsql_free_statement(s, &p.handle, DSQL_close);
      throw;
    }
    rows_.push_back(std::move(row));
  }
  fb.dsql_free_statement(status, &p.handle, DSQL_close);
  db_.Check(status);
}

void Query::ReleaseStatements() {
  Close();
  if (db_.Connected()) {
    for (auto& p : cache_) {
      ISC_STATUS_ARRAY s{};
      Fb().dsql_free_statement(s, &p->handle, DSQL_drop);
    }
  }
  cache_.clear();
  cache_index_.clear();
}

}  // namespace utimport
