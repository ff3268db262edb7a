#include "text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/CaseName.h"

namespace utimport {

namespace {

struct IntegerCase {
  const char* text;
  std::optional<std::int32_t> value;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

const IntegerCase kIntegerCases[] = {
    {"0", 0},
    {"42", 42},
    {"+42", 42},
    {"-42", -42},
    {"007", 7},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"12a", std::nullopt},
    {" 12", std::nullopt},
    {"12 ", std::nullopt},
    {"0x1A", std::nullopt},
    {"$1A", std::nullopt},
    {"1.0", std::nullopt},
    {"--1", std::nullopt},
    {"1e3", std::nullopt},
};

class ParseIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIntegerTest, ReadsDecimalWholeNumbersOnly) { EXPECT_EQ(ParseInteger(GetParam().text), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Texts, ParseIntegerTest, ::testing::ValuesIn(kIntegerCases),
                         [](const auto& info) { return "Text" + SpelledName(info.param.text); });

struct DecimalCase {
  const char* text;
  char separator;
  std::optional<double> value;
};

void PrintTo(const DecimalCase& c, std::ostream* os) { *os << '"' << c.text << "\" with '" << c.separator << "'"; }

const DecimalCase kDecimalCases[] = {
    {"1,5", ',', 1.5},
    {"1.5", ',', std::nullopt},
    {"1.5", '.', 1.5},
    {"1,5", '.', std::nullopt},
    {"-0,25", ',', -0.25},
    {"+2,5", ',', 2.5},
    {"3", ',', 3.0},
    {",5", ',', 0.5},
    {"5,", ',', 5.0},
    {"1,5E2", ',', 150.0},
    {"1,5e-1", ',', 0.15},
    {"2E+3", ',', 2000.0},
    {"", ',', std::nullopt},
    {",", ',', std::nullopt},
    {"-", ',', std::nullopt},
    {"1,2,3", ',', std::nullopt},
    {"1E", ',', std::nullopt},
    {"1E+", ',', std::nullopt},
    {"E5", ',', std::nullopt},
    {"1,5 ", ',', std::nullopt},
    {" 1,5", ',', std::nullopt},
    {"1 000,5", ',', std::nullopt},
    {"abc", ',', std::nullopt},
    {"inf", '.', std::nullopt},
    {"nan", '.', std::nullopt},
    {"0x10", '.', std::nullopt},
    {"1e999", '.', std::nullopt},
};

class ParseDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(ParseDecimalTest, ReadsTheSeparatorOfTheSettings) {
  const DecimalCase& c = GetParam();
  const std::optional<double> value = ParseDecimal(c.text, c.separator);
  ASSERT_EQ(value.has_value(), c.value.has_value());
  if (value) {
    EXPECT_DOUBLE_EQ(*value, *c.value);
  }
}

// The same text is read with either separator: the separator ends the name.
INSTANTIATE_TEST_SUITE_P(Texts, ParseDecimalTest, ::testing::ValuesIn(kDecimalCases), [](const auto& info) {
  return "Text" + SpelledName(info.param.text) + "_With" + SpelledName(std::string(1, info.param.separator));
});

}  // namespace

}  // namespace utimport
