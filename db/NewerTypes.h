// NewerTypes: the column types that Firebird 4 added (INT128, DECFLOAT and
// the time-zone types), for a Firebird 4 client that meets them. The
// connection asks the server for their legacy forms (BIGINT, DOUBLE
// PRECISION, TIMESTAMP); a session that set another binding for itself still
// gets numbers and timestamps from these readers. Firebird 3's ibase.h does
// not know these types, so their codes are defined here.
#pragma once

#include <ibase.h>

#include <cstdint>
#include <optional>

namespace utimport {

namespace newer_types {

// sqltype codes of Firebird 4's ibase.h.
constexpr short kInt128 = 32752;
constexpr short kDecFloat16 = 32760;
constexpr short kDecFloat34 = 32762;
constexpr short kTimestampTz = 32754;
constexpr short kTimeTz = 32756;
constexpr short kTimestampTzEx = 32748;
constexpr short kTimeTzEx = 32750;

// An INT128 as the client hands it over: 16 bytes, two's complement, low
// half first (the byte order of the machine, which is little-endian on every
// system the program is built for).
// The value when it fits in 64 bits.
std::optional<std::int64_t> Int128AsInt64(const char* data);
// The value times 10^scale, rounded to the nearest double.
double Int128AsDouble(const char* data, int scale);

// A DECFLOAT(16) (8 bytes) or DECFLOAT(34) (16 bytes): IEEE 754 decimal64 or
// decimal128 with densely packed digits, as one integer in the machine's byte
// order. Rounded to the nearest double; infinities and NaN stay what they are.
double DecFloatAsDouble(const char* data, int bytes);

// For an output variable of a time-zone type: asks for it as a timestamp
// without zone, which the server gives in the session's time zone, the same
// value that the legacy binding gives. Turning a zone's name into its offset
// takes the time-zone database, which the server has and the program has not.
// Other variables are left as they are.
void AskForLocalTimestamp(XSQLVAR& v);

}  // namespace newer_types

}  // namespace utimport
