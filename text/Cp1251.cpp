#include "text/Cp1251.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace utimport {

namespace {

// Unicode code points of the bytes 0x80..0xFF; 0 marks the one unused byte.
constexpr std::array<std::uint16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443,
    0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

std::uint32_t CodePoint(unsigned char b) { return b < 0x80 ? b : kHighHalf[b - 0x80]; }

int ByteOf(std::uint32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (int i = 0; i < 128; ++i)
    if (kHighHalf[i] == cp && cp != 0) return 0x80 + i;
  return -1;
}

struct CaseTables {
  std::array<char, 256> upper{};
  std::array<char, 256> lower{};
  CaseTables() {
    for (int b = 0; b < 256; ++b) upper[b] = lower[b] = static_cast<char>(b);
    for (int b = 0; b < 256; ++b) {
      std::uint32_t cp = CodePoint(static_cast<unsigned char>(b));
      std::uint32_t up = 0;
      if (cp >= 'a' && cp <= 'z')
        up = cp - 32;
      else if (cp >= 0x0430 && cp <= 0x044F)
        up = cp - 0x20;
      else if (cp >= 0x0450 && cp <= 0x045F)
        up = cp - 0x50;
      else if (cp == 0x0491)
        up = 0x0490;
      if (up == 0) continue;
      int ub = ByteOf(up);
      if (ub < 0) continue;
      upper[b] = static_cast<char>(ub);
      lower[ub] = static_cast<char>(b);
    }
  }
};

const CaseTables& Tables() {
  static const CaseTables tables;
  return tables;
}

bool IsContinuation(unsigned char b, unsigned char low = 0x80, unsigned char high = 0xBF) {
  return b >= low && b <= high;
}

// The length of the well-formed UTF-8 sequence at text[i] (RFC 3629,
// table 3-7 of Unicode), 0 when there is none, and its code point.
std::size_t WellFormedSequence(std::string_view text, std::size_t i, char32_t& cp) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const std::size_t left = text.size() - i;
  const unsigned char b = at(0);
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  std::size_t len = 0;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (b >= 0xC2 && b <= 0xDF)
    len = 2;
  else if (b >= 0xE0 && b <= 0xEF)
    len = 3, low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
  else if (b >= 0xF0 && b <= 0xF4)
    len = 4, low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
  if (len == 0 || left < len || !IsContinuation(at(1), low, high)) return 0;
  for (std::size_t k = 2; k < len; ++k)
    if (!IsContinuation(at(k))) return 0;
  cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (at(k) & 0x3F);
  return len;
}

}  // namespace

Utf8Reading ReadUtf8(std::string_view text) {
  Utf8Reading reading;
  bool multibyte = false;
  std::string converted;
  converted.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t len = WellFormedSequence(text, i, cp);
    if (len == 0) return {};
    multibyte = multibyte || len > 1;
    const int b = ByteOf(cp);
    if (b < 0 && reading.unmappable == 0) reading.unmappable = cp;
    converted += static_cast<char>(b);
    i += len;
  }
  if (!multibyte) return {};
  if (reading.unmappable != 0) {
    reading.kind = Utf8Reading::Kind::kUnmappable;
  } else {
    reading.kind = Utf8Reading::Kind::kConverted;
    reading.text = std::move(converted);
  }
  return reading;
}

std::string CodePointName(char32_t cp) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  return name;
}

std::string Win1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    if (i + len > utf8.size()) {
      out += '?';
      break;
    }
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    int b = ByteOf(cp);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::string Utf8(std::string_view cp1251) {
  std::string out;
  out.reserve(cp1251.size() * 2);
  for (char ch : cp1251) {
    std::uint32_t cp = CodePoint(static_cast<unsigned char>(ch));
    if (cp == 0) cp = 0xFFFD;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

char UpperChar(char c) { return Tables().upper[static_cast<unsigned char>(c)]; }
char LowerChar(char c) { return Tables().lower[static_cast<unsigned char>(c)]; }

std::string UpperCase(std::string_view text) {
  const std::array<char, 256>& upper = Tables().upper;
  std::string out(text);
  for (char& c : out) c = upper[static_cast<unsigned char>(c)];
  return out;
}

std::string LowerCase(std::string_view text) {
  const std::array<char, 256>& lower = Tables().lower;
  std::string out(text);
  for (char& c : out) c = lower[static_cast<unsigned char>(c)];
  return out;
}

}  // namespace utimport
