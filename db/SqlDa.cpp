#include "db/SqlDa.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <type_traits>
#include <variant>

#include "db/FbClient.h"
#include "db/NewerTypes.h"
#include "platform/Clock.h"

namespace utimport {

namespace {

// A VARCHAR's value comes after its length, an unsigned 16-bit number.
constexpr std::size_t kVaryingLengthBytes = sizeof(ISC_USHORT);

// Room that every variable's buffer has beyond its value: a variable of
// length 0 (a '' in a select list) still gets a buffer, which the client
// library insists on ("empty pointer to data").
constexpr std::size_t kSpareBytes = 8;

// ISC_TIME counts ISC_TIME_SECONDS_PRECISION units a second (ten-thousandths);
// the program's times go to the millisecond.
constexpr ISC_TIME kTimeUnitsPerMillisecond = ISC_TIME_SECONDS_PRECISION / 1000;

// A value of type T from a column's buffer, which need not be aligned for it.
template <typename T>
T Load(const char* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

}  // namespace

bool IsTextType(short type) { return type == SQL_TEXT || type == SQL_VARYING; }

void SqlDa::Resize(short n) {
  short count = n < 1 ? 1 : n;
  storage_.assign((XSQLDA_LENGTH(count) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t), std::max_align_t{});
  get()->version = SQLDA_VERSION1;
  get()->sqln = count;
  get()->sqld = 0;
}

void SqlDa::Reserve(short n) {
  if (n > get()->sqln) Resize(n);
  get()->sqld = n;
}

void SqlDa::Bind() {
  XSQLDA* da = get();
  data_.assign(da->sqld, {});
  nulls_.assign(da->sqld, 0);
  for (short i = 0; i < da->sqld; ++i) {
    XSQLVAR& v = da->sqlvar[i];
    const std::size_t size = v.sqllen + (TypeOf(v) == SQL_VARYING ? kVaryingLengthBytes : 0);
    data_[i].assign(size + kSpareBytes, 0);
    v.sqldata = data_[i].data();
    v.sqlind = &nulls_[i];
  }
}

DbValue ReadValue(const XSQLVAR& v) {
  if (IsNullable(v) && v.sqlind && *v.sqlind < 0) return {};
  const short type = TypeOf(v);
  const char* data = v.sqldata;
  // A whole number with a scale is an exact decimal, read as a number.
  auto scaled = [&](std::int64_t raw) -> DbValue {
    if (v.sqlscale == 0) return raw;
    return static_cast<double>(raw) * std::pow(10.0, v.sqlscale);
  };
  switch (type) {
    case SQL_TEXT:
      return std::string(data, v.sqllen);
    case SQL_VARYING:
      return std::string(data + kVaryingLengthBytes, Load<ISC_USHORT>(data));
    case SQL_SHORT:
      return scaled(Load<short>(data));
    case SQL_LONG:
      return scaled(Load<ISC_LONG>(data));
    case SQL_INT64:
      return scaled(Load<ISC_INT64>(data));
    case SQL_FLOAT:
      return static_cast<double>(Load<float>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return Load<double>(data);
    case SQL_BOOLEAN:
      return std::int64_t{*data ? 1 : 0};
    case SQL_TIMESTAMP: {
      ISC_TIMESTAMP ts;
      std::memcpy(&ts, data, sizeof ts);
      std::tm t{};
      Fb().decode_timestamp(&ts, &t);
      return FromTm(t, static_cast<int>((ts.timestamp_time % ISC_TIME_SECONDS_PRECISION) / kTimeUnitsPerMillisecond));
    }
    case SQL_TYPE_DATE: {
      ISC_TIMESTAMP ts{};
      std::memcpy(&ts.timestamp_date, data, sizeof ts.timestamp_date);
      std::tm t{};
      Fb().decode_timestamp(&ts, &t);
      return FromTm(t, 0);
    }
    case newer_types::kInt128:
      if (auto small = newer_types::Int128AsInt64(data)) return scaled(*small);
      return newer_types::Int128AsDouble(data, v.sqlscale);
    case newer_types::kDecFloat16:
    case newer_types::kDecFloat34:
      return newer_types::DecFloatAsDouble(data, type == newer_types::kDecFloat16 ? 8 : 16);
    default:
      return UnreadableValue{type};
  }
}

void SqlInput::Reserve(std::size_t n) {
  da_.Reserve(static_cast<short>(n));
  if (nulls_.size() >= n) return;
  stamps_.resize(n);
  integers_.resize(n);
  reals_.resize(n);
  nulls_.resize(n);
}

XSQLVAR& SqlInput::Start(std::size_t i) {
  XSQLVAR& v = da_.get()->sqlvar[i];
  nulls_[i] = 0;
  v.sqlind = &nulls_[i];
  v.sqlscale = 0;
  v.sqlsubtype = 0;
  return v;
}

void SqlInput::SetText(std::size_t i, const std::string& text, const InputShape& shape) {
  XSQLVAR& v = Start(i);
  v.sqltype = SQL_TEXT;
  v.sqllen = static_cast<short>(text.size());
  v.sqldata = const_cast<char*>(text.data());
  if (IsTextType(shape.type)) v.sqlsubtype = shape.subtype;
}

void SqlInput::SetValue(std::size_t i, const DbValue& value) {
  XSQLVAR& v = Start(i);
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    // Dialect 1 knows no 64-bit integers; the system's integers are 32-bit.
    integers_[i] = static_cast<ISC_LONG>(*integer);
    v.sqltype = Nullable(SQL_LONG);
    v.sqllen = sizeof(ISC_LONG);
    v.sqldata = reinterpret_cast<char*>(&integers_[i]);
  } else if (const auto* real = std::get_if<double>(&value)) {
    v.sqltype = Nullable(SQL_DOUBLE);
    v.sqllen = sizeof(double);
    reals_[i] = *real;
    v.sqldata = reinterpret_cast<char*>(&reals_[i]);
  } else if (const auto* stamp = std::get_if<LocalDateTime>(&value)) {
    std::tm tm = ToTm(*stamp);
    Fb().encode_timestamp(&tm, &stamps_[i]);
    stamps_[i].timestamp_time += static_cast<ISC_TIME>(stamp->millisecond) * kTimeUnitsPerMillisecond;
    v.sqltype = Nullable(SQL_TIMESTAMP);
    v.sqllen = sizeof(ISC_TIMESTAMP);
    v.sqldata = reinterpret_cast<char*>(&stamps_[i]);
  } else {
    v.sqltype = Nullable(SQL_LONG);
    v.sqllen = sizeof(ISC_LONG);
    v.sqldata = reinterpret_cast<char*>(&integers_[i]);  // unused, the value is NULL
    nulls_[i] = -1;
  }
}

}  // namespace utimport
