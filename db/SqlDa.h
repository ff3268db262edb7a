// SqlDa: an XSQLDA, the client library's description of a statement's input
// or output variables, together with the buffers its variables point to.
// Reading an output variable gives a DbValue; SqlInput fills the input
// variables of a run from literal texts and parameter values.
#pragma once

#include <ibase.h>

#include <cstddef>
#include <string>
#include <vector>

#include "db/DbValue.h"

namespace utimport {

// The low bit of a variable's sqltype: set, the variable may be NULL, and
// its sqlind says whether it is. The types themselves (SQL_TEXT, SQL_LONG,
// ...) are even numbers.
inline constexpr short kNullableBit = 1;

// The type of a variable without the nullable bit.
inline short TypeOf(const XSQLVAR& v) { return static_cast<short>(v.sqltype & ~kNullableBit); }
inline bool IsNullable(const XSQLVAR& v) { return (v.sqltype & kNullableBit) != 0; }
// A type with the nullable bit set.
constexpr short Nullable(short type) { return static_cast<short>(type | kNullableBit); }

// Whether a variable's type (without the nullable bit) holds text.
bool IsTextType(short type);

// What the server expects at one "?" of a prepared statement.
struct InputShape {
  short type = 0;  // without the nullable bit
  short length = 0;
  short subtype = 0;
  short scale = 0;
};

// An XSQLDA with room for n variables, and the buffers its variables use.
class SqlDa {
 public:
  explicit SqlDa(short n) { Resize(n); }
  XSQLDA* get() { return reinterpret_cast<XSQLDA*>(storage_.data()); }
  void Resize(short n);
  // Room for n variables, keeping the storage when it is large enough: the
  // input of every statement goes through the same one.
  void Reserve(short n);
  // Gives each variable a data buffer of its declared length and a null
  // indicator.
  void Bind();

 private:
  // XSQLDA_LENGTH bytes, aligned for the structure's pointers and integers.
  std::vector<std::max_align_t> storage_;
  std::vector<std::vector<char>> data_;
  std::vector<short> nulls_;
};

// The value an output variable holds after a fetch. A type the system never
// reads (a BLOB memo in a "Select *") gives an UnreadableValue, so that the
// row is still read and only reading that column fails.
DbValue ReadValue(const XSQLVAR& v);

// The input variables of the statement being run, kept from one run to the
// next so that running a statement allocates nothing here.
class SqlInput {
 public:
  // Room for n variables; each is set before the run (SetText, SetValue).
  void Reserve(std::size_t n);
  // Variable i is the literal's own text: the server converts it as it
  // would have read it in the statement. A text keeps the character set of
  // the column it meets (shape); digits need none. `text` must stay as it is
  // until the statement has run.
  void SetText(std::size_t i, const std::string& text, const InputShape& shape);
  // Variable i is a parameter's value; anything but an integer, a number or
  // a timestamp goes as NULL.
  void SetValue(std::size_t i, const DbValue& value);
  XSQLDA* get() { return da_.get(); }

 private:
  XSQLVAR& Start(std::size_t i);

  SqlDa da_{1};
  std::vector<ISC_TIMESTAMP> stamps_;
  std::vector<ISC_LONG> integers_;
  std::vector<double> reals_;
  std::vector<short> nulls_;
};

}  // namespace utimport
