#include "db/NewerTypes.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string>

#include "db/SqlDa.h"

namespace utimport {

namespace newer_types {

namespace {

// Up to 128 bits, low half first. No __int128: the 32-bit Windows build has
// none.
struct Bits128 {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  static Bits128 From(const char* data, int bytes) {
    Bits128 b;
    std::memcpy(&b.low, data, 8);
    if (bytes == 16) std::memcpy(&b.high, data + 8, 8);
    return b;
  }

  // `count` (at most 32) bits from bit `from` on (bit 0 is the lowest).
  unsigned Field(int from, int count) const {
    unsigned result = 0;
    for (int i = count - 1; i >= 0; --i) {
      const int bit = from + i;
      const std::uint64_t word = bit >= 64 ? high : low;
      result = (result << 1) | static_cast<unsigned>((word >> (bit % 64)) & 1);
    }
    return result;
  }
};

// The three decimal digits of one declet (10 bits of densely packed
// decimal), bits named b9..b0. Small digits (0-7) take three bits, large
// ones (8, 9) one; b3, b2 b1 and b6 b5 tell which digits are large.
void AppendDeclet(unsigned b, std::string& digits) {
  auto bit = [b](int i) { return (b >> i) & 1u; };
  const unsigned high3 = (b >> 7) & 7u;                // b9 b8 b7
  const unsigned middle3 = (b >> 4) & 7u;              // b6 b5 b4
  const unsigned low3 = b & 7u;                        // b2 b1 b0
  const unsigned b98 = (bit(9) << 2) | (bit(8) << 1);  // b9 b8, shifted for a digit
  unsigned d2 = high3, d1 = middle3, d0 = low3;
  if (bit(3)) {
    switch ((b >> 1) & 3u) {  // b2 b1
      case 0:
        d0 = 8 + bit(0);
        break;
      case 1:
        d1 = 8 + bit(4);
        d0 = (bit(6) << 2) | (bit(5) << 1) | bit(0);
        break;
      case 2:
        d2 = 8 + bit(7);
        d0 = b98 | bit(0);
        break;
      default:
        switch ((b >> 5) & 3u) {  // b6 b5
          case 0:
            d2 = 8 + bit(7);
            d1 = 8 + bit(4);
            d0 = b98 | bit(0);
            break;
          case 1:
            d2 = 8 + bit(7);
            d1 = b98 | bit(4);
            d0 = 8 + bit(0);
            break;
          case 2:
            d1 = 8 + bit(4);
            d0 = 8 + bit(0);
            break;
          default:
            d2 = 8 + bit(7);
            d1 = 8 + bit(4);
            d0 = 8 + bit(0);
            break;
        }
    }
  }
  digits += static_cast<char>('0' + d2);
  digits += static_cast<char>('0' + d1);
  digits += static_cast<char>('0' + d0);
}

double FromText(const std::string& text) {
  // from_chars, not strtod: no locale's decimal separator can interfere.
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

std::optional<std::int64_t> Int128AsInt64(const char* data) {
  const Bits128 b = Bits128::From(data, 16);
  const std::uint64_t sign_fill = (b.low >> 63) ? ~std::uint64_t{0} : 0;
  if (b.high != sign_fill) return std::nullopt;
  std::int64_t value;
  std::memcpy(&value, &b.low, sizeof value);
  return value;
}

double Int128AsDouble(const char* data, int scale) {
  Bits128 b = Bits128::From(data, 16);
  const bool negative = (b.high >> 63) != 0;
  if (negative) {  // the magnitude, by two's complement
    b.low = ~b.low;
    b.high = ~b.high;
    if (++b.low == 0) ++b.high;
  }
  // Decimal digits by long division in 32-bit pieces, then one correctly
  // rounded conversion of "digits e scale".
  std::uint32_t pieces[4] = {static_cast<std::uint32_t>(b.high >> 32), static_cast<std::uint32_t>(b.high),
                             static_cast<std::uint32_t>(b.low >> 32), static_cast<std::uint32_t>(b.low)};
  std::string digits;
  bool rest = true;
  while (rest) {
    std::uint64_t remainder = 0;
    rest = false;
    for (std::uint32_t& piece : pieces) {
      const std::uint64_t current = (remainder << 32) | piece;
      piece = static_cast<std::uint32_t>(current / 10);
      remainder = current % 10;
      rest = rest || piece != 0;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + remainder));
  }
  return FromText((negative ? "-" : "") + digits + "e" + std::to_string(scale));
}

double DecFloatAsDouble(const char* data, int bytes) {
  // decimal64: sign, 5 bits of combination, 8 of exponent continuation, 5
  // declets; decimal128: 12 bits of exponent continuation, 11 declets.
  const Bits128 b = Bits128::From(data, bytes);
  const int width = bytes * 8;
  const int exponent_bits = bytes == 8 ? 8 : 12;
  const int declets = bytes == 8 ? 5 : 11;
  const int bias = bytes == 8 ? 398 : 6176;
  const bool negative = b.Field(width - 1, 1) != 0;
  const unsigned combination = b.Field(width - 6, 5);
  if ((combination >> 1) == 0xF) {
    if (combination & 1) return std::numeric_limits<double>::quiet_NaN();
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  // The combination holds the exponent's two high bits and the leading
  // digit: 0-7 in three bits, or 8 and 9 in one after a leading 11.
  unsigned exponent_high, leading_digit;
  if ((combination >> 3) == 3) {
    exponent_high = (combination >> 1) & 3u;
    leading_digit = 8 + (combination & 1u);
  } else {
    exponent_high = combination >> 3;
    leading_digit = combination & 7u;
  }
  const int exponent =
      static_cast<int>((exponent_high << exponent_bits) | b.Field(width - 6 - exponent_bits, exponent_bits)) - bias;
  std::string text = negative ? "-" : "";
  text += static_cast<char>('0' + leading_digit);
  for (int d = declets - 1; d >= 0; --d) AppendDeclet(b.Field(d * 10, 10), text);
  text += 'e';
  text += std::to_string(exponent);
  return FromText(text);
}

void AskForLocalTimestamp(XSQLVAR& v) {
  const short type = TypeOf(v);
  if (type != kTimestampTz && type != kTimestampTzEx) return;
  v.sqltype = IsNullable(v) ? Nullable(SQL_TIMESTAMP) : static_cast<short>(SQL_TIMESTAMP);
  v.sqllen = sizeof(ISC_TIMESTAMP);
}

}  // namespace newer_types

}  // namespace utimport
