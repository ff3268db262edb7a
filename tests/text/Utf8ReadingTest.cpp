// Outside text read as UTF-8 for a program that speaks Windows-1251: which
// texts count as UTF-8 at all, what they become, and which character a
// text that cannot be converted names.
#include <gtest/gtest.h>

#include <string>

#include "text/Cp1251.h"

namespace utimport {

namespace {

using Kind = Utf8Reading::Kind;

struct Utf8Case {
  const char* name;
  std::string text;
  Kind kind;
  std::string converted;  // kConverted: the Windows-1251 bytes
  char32_t unmappable;    // kUnmappable
};

TEST(ReadUtf8, TakesOnlyWellFormedUtf8WithMultiByteCharacters) {
  const Utf8Case cases[] = {
      {"plain ASCII stays as it is", "4951234567;1", Kind::kNotUtf8, "", 0},
      {"empty text", "", Kind::kNotUtf8, "", 0},
      {"Cyrillic in UTF-8 is converted", "Москва;Тверская 1", Kind::kConverted,
       "\xCC\xEE\xF1\xEA\xE2\xE0;\xD2\xE2\xE5\xF0\xF1\xEA\xE0\xFF 1", 0},
      {"the byte of number sign, euro and NBSP", "№ €\xC2\xA0", Kind::kConverted, "\xB9 \x88\xA0", 0},
      {"Windows-1251 Cyrillic is no UTF-8", "\xCC\xEE\xF1\xEA\xE2\xE0", Kind::kNotUtf8, "", 0},
      {"a two-byte pair that UTF-8 also has, inside 1251 text", "\xD0\xB8\xEC\xFF", Kind::kNotUtf8, "", 0},
      {"a snowman has no Windows-1251 form", "дом ☃ снег", Kind::kUnmappable, "", 0x2603},
      {"the first missing character is named", "😀 ☃", Kind::kUnmappable, "", 0x1F600},
      {"U+0098, the one byte 1251 leaves unused", "\xC2\x98x", Kind::kUnmappable, "", 0x98},
      {"overlong form of '/'", "\xC0\xAF", Kind::kNotUtf8, "", 0},
      {"overlong three-byte form", "\xE0\x80\xAF", Kind::kNotUtf8, "", 0},
      {"UTF-16 surrogate", "\xED\xA0\x80", Kind::kNotUtf8, "", 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", Kind::kNotUtf8, "", 0},
      {"sequence cut at the end", "ab\xD0", Kind::kNotUtf8, "", 0},
      {"stray continuation byte",
       "\x80"
       "abc",
       Kind::kNotUtf8, "", 0},
      {"UTF-8 then a 1251 byte", "д\xE4", Kind::kNotUtf8, "", 0},
  };
  for (const Utf8Case& c : cases) {
    const Utf8Reading r = ReadUtf8(c.text);
    EXPECT_EQ(r.kind, c.kind) << c.name;
    EXPECT_EQ(r.text, c.converted) << c.name;
    EXPECT_EQ(static_cast<std::uint32_t>(r.unmappable), static_cast<std::uint32_t>(c.unmappable)) << c.name;
  }
}

// Every character that Windows-1251 has comes back as its byte.
TEST(ReadUtf8, ConvertsEveryWindows1251CharacterBack) {
  std::string all;
  for (int b = 0x80; b <= 0xFF; ++b)
    if (b != 0x98) all += static_cast<char>(b);
  const Utf8Reading r = ReadUtf8(Utf8(all));
  ASSERT_EQ(r.kind, Kind::kConverted);
  EXPECT_EQ(r.text, all);
}

}  // namespace

}  // namespace utimport
