/*
 * Checks the number text helpers against tables of expected results and a seeded random sweep.
 * NumberText writes a double as plain decimal text. CheckNumberText returns 0 or -1 for typed
 * text, given the extra characters that are allowed. CheckNumberRange also checks bounds and the
 * count of decimals. CaseName builds each case's name from its index and its texts.
 */
#include "format/number_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "support/case_name.h"

namespace zem {
namespace {

struct TextCase {
  double value;
  std::string expected;
};

class NumberTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(NumberTextTest, WritesPlainDecimal) {
  EXPECT_EQ(NumberText(GetParam().value), GetParam().expected) << GetParam().value;
}

// Zero, negative zero, NaN and infinity all give an empty string. Values below one lose their
// leading zero, as 0.5 giving ".5". 1e20 is written digit by digit with no exponent.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberTextTest,
    ::testing::Values(TextCase{12, "12"}, TextCase{12.5, "12.5"}, TextCase{0.5, ".5"},
                      TextCase{-0.5, "-.5"}, TextCase{0, ""}, TextCase{-0.0, ""},
                      TextCase{0.3, ".3"}, TextCase{0.1, ".1"}, TextCase{1.1, "1.1"},
                      TextCase{-1234.25, "-1234.25"}, TextCase{2000000000, "2000000000"},
                      TextCase{99.99, "99.99"}, TextCase{1e20, "100000000000000000000"},
                      TextCase{std::numeric_limits<double>::quiet_NaN(), ""},
                      TextCase{std::numeric_limits<double>::infinity(), ""}),
    [](const auto& info) { return zem::testing::CaseName(info.index, {info.param.expected}); });

// Amounts in hundredths come back as the person typed them.
TEST(NumberTextProperty, HundredthsReadBackExactly) {
  // The fixed seed makes the 5000 draws the same on every run, so a failure can be repeated.
  std::mt19937 random(99);
  for (int i = 0; i < 5000; ++i) {
    long long cents = std::uniform_int_distribution<long long>(-99999999, 99999999)(random);
    // Cents of -99999999 to 99999999 cover amounts up to 999999.99 either way; 1234 cents gives
    // 12.34.
    double value = static_cast<double>(cents) / 100;
    std::string text = NumberText(value);
    // Zero has no text to read back, so only the empty result is checked.
    if (cents == 0) {
      EXPECT_EQ(text, "");
      continue;
    }
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    size_t point = text.find('.');
    if (point != std::string::npos) {
      // At most two digits may follow the point, and never a trailing zero: 12.50 must come out as
      // "12.5".
      ASSERT_LE(text.size() - point - 1, 2u) << text;
      ASSERT_NE(text.back(), '0') << text;
    }
  }
}

struct CheckCase {
  std::string text;
  std::string allowed;
  int16_t expected;
};

class CheckNumberTextTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckNumberTextTest, AcceptsOnlyNumbers) {
  const CheckCase& c = GetParam();
  EXPECT_EQ(CheckNumberText(c.text, c.allowed), c.expected)
      << "\"" << c.text << "\" allowed \"" << c.allowed << "\"";
}

// Blanks pass around and between digits, and an empty text passes. A point needs "." in the
// allowed set and may appear once. A minus needs an allowed sign and must lead, after any blanks
// and before the point, so ".-5" fails. With "-" allowed "+12" passes, and with "+" allowed "-1"
// passes. A comma and letters fail.
INSTANTIATE_TEST_SUITE_P(
    Rules, CheckNumberTextTest,
    ::testing::Values(CheckCase{" 12 ", "", 0}, CheckCase{"-12", "", -1}, CheckCase{"1.5", "", -1},
                      CheckCase{"1.5", ".", 0}, CheckCase{"1.5.2", ".", -1},
                      CheckCase{"-12", "-", 0}, CheckCase{" -12", "-", 0}, CheckCase{"+12", "-", 0},
                      CheckCase{"1-2", "-", -1}, CheckCase{"--1", "-", -1},
                      CheckCase{"x-1", "-", -1}, CheckCase{"", "", 0}, CheckCase{"1 2", "", 0},
                      CheckCase{"-.5", ".-", 0}, CheckCase{".-5", ".-", -1},
                      CheckCase{"1,5", ".", -1}, CheckCase{"12a", "", -1}, CheckCase{"-1", "+", 0}),
    [](const auto& info) {
      return zem::testing::CaseName(info.index, {info.param.text, info.param.allowed});
    });

struct RangeCase {
  std::string text;
  double min;
  double max;
  int16_t decimals;
  int16_t expected;
};

class CheckNumberRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(CheckNumberRangeTest, ChecksBoundsAndForm) {
  const RangeCase& c = GetParam();
  EXPECT_EQ(CheckNumberRange(c.text, c.min, c.max, c.decimals), c.expected)
      << "\"" << c.text << "\" in " << c.min << ".." << c.max << " decimals " << c.decimals;
}

// Both bounds are inclusive: 1 and 99 pass in 1..99, while 0 and 100 fail. With 0 decimals "5.0"
// fails. Decimals of 17 or -1, a minimum above the maximum, or an empty text all fail. "1 5"
// passes in 1..20 but not in 1..10, so it is judged as 15. A lone "-" or "." passes.
INSTANTIATE_TEST_SUITE_P(
    Rules, CheckNumberRangeTest,
    ::testing::Values(RangeCase{"0", 1, 99, 0, -1}, RangeCase{"100", 1, 99, 0, -1},
                      RangeCase{"1", 1, 99, 0, 0}, RangeCase{"99", 1, 99, 0, 0},
                      RangeCase{" 50 ", 1, 99, 0, 0}, RangeCase{"5.0", 1, 99, 0, -1},
                      RangeCase{"-5", 1, 99, 0, -1}, RangeCase{"5", 1, 99, 17, -1},
                      RangeCase{"5", 99, 1, 0, -1}, RangeCase{"5", 1, 99, -1, -1},
                      RangeCase{"", 1, 99, 0, -1}, RangeCase{"2000000000", 1, 2000000000, 0, 0},
                      RangeCase{"2000000001", 1, 2000000000, 0, -1},
                      RangeCase{"12.34", 0, 20, 2, 0}, RangeCase{"-3.5", -5, 5, 1, 0},
                      RangeCase{"-5.5", -5, 5, 1, -1}, RangeCase{"1 5", 1, 20, 0, 0},
                      RangeCase{"1 5", 1, 10, 0, -1}, RangeCase{"-", -5, 5, 0, 0},
                      RangeCase{".", 0, 5, 2, 0}),
    [](const auto& info) {
      return zem::testing::CaseName(info.index,
                                    {info.param.text, std::to_string(info.param.decimals)});
    });

}  // namespace
}  // namespace zem
