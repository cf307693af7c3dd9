/*
 * Checks the number, time and small array helpers, mostly through tables of input and expected
 * result whose failure message names the input. The rows sit at the edges where a formula changes:
 * the last value accepted, the first refused, and the step between two output forms. The decimal
 * test works differently: it takes its expected texts and values from the C library, then compares
 * again under another locale. Its steps must stay in that order.
 */
#include "foundation/Numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/TestEnv.h"

namespace {

// The rows cross each change of form: 12 to 13 leaves the plain words, 19 to 20 starts the tens,
// and round numbers keep their trailing blank.
TEST(NumberToWords, WordsUpToTenThousand) {
  struct Case {
    int32_t n;
    const char* words;
  } cases[] = {
      {0, "Zero"},
      {7, "Seven"},
      {12, "Twelve"},
      {13, "Thirteen"},
      {14, "Fourteen"},
      {15, "Fifteen"},
      {18, "Eighteen"},
      {19, "Nineteen"},
      {20, "Twenty "},
      {40, "Fourty "},
      {42, "Fourty Two"},
      {99, "Ninety Nine"},
      {100, "One Hundred "},
      {105, "One Hundred Five"},
      {110, "One Hundred Ten"},
      {999, "Nine Hundred Ninety Nine"},
      {1013, "One Thousand Thirteen"},
      {2000, "Two Thousand "},
      {2300, "Two Thousand Three Hundred "},
      {9999, "Nine Thousand Nine Hundred Ninety Nine"},
      {10000, "Ten Thousand "},
      {10001, ""},
      {INT_MAX, ""},
      {-1, ""},  // no word below zero
      {INT_MIN, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberToWordsString(c.n), c.words) << c.n;
  // A refused number must still empty the caller's string, or the old text would pass for the
  // answer.
  std::string out = "left over";
  NumberToWords(10001, out);
  EXPECT_EQ(out, "");
}

// Counts outside 1 to 7 share one form, a leading 0 and seven groups. 33 is 1 * 32 + 1, hence "11"
// with two symbols and just "1" with one.
TEST(NumberToCode32, SymbolCountsAndTheEightSymbolForm) {
  struct Case {
    int32_t value;
    int symbols;
    const char* code;
  } cases[] = {
      {33, 2, "11"},
      {33, 4, "0011"},
      {33, 0, "00000011"},
      {33, 8, "00000011"},
      {33, -1, "00000011"},
      {33, 1, "1"},  // only the lowest group
      {10, 3, "00B"},
      {24, 3, "00R"},
      {31, 1, "Z"},
      {32 * 32 * 5 + 32 * 9 + 30, 3, "59Y"},
      {INT32_MAX, 7, "1ZZZZZZ"},
      {INT32_MAX, 0, "01ZZZZZZ"},
      {-1, 0, "0ZZZZZZZ"},  // the top group is taken from the arithmetic shift
      {INT32_MIN, 0, "0Y000000"},
      {-1, 3, "ZZZ"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberToCode32(c.value, c.symbols), c.code) << c.value << "/" << c.symbols;
}

TEST(CodeToNumber, ReversesShortCodesAndUpperCasesInPlace) {
  // All of these are non-negative and fit in 30 bits, so the top group is 0 and seven symbols
  // carry the whole value.
  for (int32_t v : {0, 1, 33, 1000, 123456, 0x3FFFFFFF}) {
    std::string code = NumberToCode32(v, 7);
    EXPECT_EQ(CodeToNumber(code), v) << code;
  }
  std::string lower = "59y";
  EXPECT_EQ(CodeToNumber(lower), 32 * 32 * 5 + 32 * 9 + 30);
  EXPECT_EQ(lower, "59Y");
  std::string bad = "1A";  // A is not a symbol and counts as 32
  // The unknown symbol carries into the next place: 32 + 32 = 64, the value that "20" has.
  EXPECT_EQ(CodeToNumber(bad), 1 * 32 + 32);
  std::string empty;
  EXPECT_EQ(CodeToNumber(empty), 0);
}

// 86399, 86400 and 86401 surround the change from clock to days.
TEST(FormatTimeSpan, UnknownClockAndDays) {
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {
      {-1, "?"},
      {-5, "?"},
      {0, "00:00:00"},
      {59, "00:00:59"},
      {3661, "01:01:01"},
      {86399, "23:59:59"},
      {86400, "24:00:00"},  // days only above a whole day; the clock does not wrap to zero
      {86401, "1 Days, 00:00:01"},
      {90061, "1 Days, 01:01:01"},
      {10 * 86400 + 5, "10 Days, 00:00:05"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTimeSpan(c.seconds), c.text) << c.seconds;
}

// For 25 of 100 done in 10 seconds the whole job takes 10 / 0.25 = 40, so 30 remain. Finished work
// gives 0, which differs from the -1 of an unknown time.
TEST(EstimateRemainingTime, PaceSoFar) {
  struct Case {
    int64_t total, done, elapsed, remaining;
  } cases[] = {
      {100, 50, 2, -1},    // fewer than 3 seconds: unknown whatever the progress
      {100, 100, 2, -1},
      {0, 0, 10, -1},      // nothing to do
      {100, 0, 10, -1},    // nothing done yet: no pace to go by
      {100, 50, 10, 10},
      {100, 25, 10, 30},
      {300, 100, 10, 20},
      {3, 2, 10, 5},       // 10 / (2/3) - 10 = 5
      {7, 3, 4, 5},        // 9.33 - 4 truncated
      {100, 100, 30, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EstimateRemainingTime(c.total, c.done, c.elapsed), c.remaining)
        << c.total << " " << c.done << " " << c.elapsed;
}

// The largest accepted text is 2147483 seconds and 64 hundredths, or 2147483640 ms. One hundredth
// more makes 2147483650, just above the limit of 2147483647.
TEST(ParseTimeCode, HoursMinutesSecondsAndHundredths) {
  struct Case {
    const char* text;
    int32_t ms;
  } cases[] = {
      {"0:0:0.0", 0},
      {"1:02:03.45", 3723450},
      {"0:0:1.456", 1450},  // digits after the second are ignored
      {"0:0:1.5", 1050},    // the fraction counts as hundredths as written
      {"0:0:1.", 1000},
      {"::.", 0},
      {"0:1:0.00", 60000},
      {"", -1},
      {nullptr, -1},
      {"1:2:3", -1},        // no point
      {"1:2.3", -1},        // one colon
      {"1:2:3:4.5", -1},
      {"1:2:3.4.5", -1},
      {"1:2:3.4:5", -1},
      {"1:2:3,4", -1},
      {"-1:2:3.4", -1},
      {" 1:2:3.4", -1},
      {"596:31:23.64", 2147483640},
      {"596:31:23.65", -1},  // past the 32-bit range
      {"99999999999999999999:0:0.0", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTimeCode(c.text), c.ms) << (c.text ? c.text : "(null)");
}

// Rounding decides the small periods: 2000000 gives 0.5, which rounds up to 1, while 1e9 gives
// 0.001 and rounds to 0. A rate of 0.0001 is still accepted, but its period is capped.
TEST(RatesAndPeriods, RoundTripAndLimits) {
  struct Case {
    const char* text;
    int32_t period;
  } cases[] = {{"25", 40000},     {"29.97", 33367}, {"3", 333333},    {"0.0001", INT32_MAX},
               {"0.00009", 0},    {"0", 0},         {"-5", 0},        {"abc", 0},
               {"nan", 0},        {"1e9", 0},       {"2000000", 1},   {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(RateToPeriod(c.text), c.period) << (c.text ? c.text : "(null)");
  EXPECT_EQ(PeriodToRateText(40000), "25.000");
  // The period was rounded, so the way back gives 29.9697, which three decimals show as 29.970.
  EXPECT_EQ(PeriodToRateText(33367), "29.970");
  EXPECT_EQ(PeriodToRateText(0), "0.000");
}

// The C library's own "%.*f" and strtod in the C locale are the reference; under a locale
// whose decimal mark is a comma the texts stay the same.
TEST(PointDecimals, WriteAndReadAsTheCLocaleDoesWhateverTheLocale) {
  const struct {
    double value;
    int decimals;
  } values[] = {{0.0, 6}, {50.0, 6}, {200.0 / 3, 6}, {200.0 / 3, 2}, {-2.5, 1}, {0.125, 2}, {99.995, 2},
                {1e21, 3}, {-0.0, 2}, {123456789.987654321, 9}, {7.0, 0}};
  // Covers leading blanks, a plus sign, trailing letters, a missing leading digit, no number at
  // all and a value too large for a double. "1,5" must read as 1, since the comma ends the number.
  const char* texts[] = {"62.75", " \t+3.5e2xyz", "-0.001", "12", ".5", "1,5", "abc", "", "1e400", "-7.25e-3"};
  char expected[400];
  std::vector<std::string> written;
  std::vector<double> read;
  for (const auto& v : values) {
    std::snprintf(expected, sizeof expected, "%.*f", v.decimals, v.value);
    EXPECT_EQ(FixedPointText(v.value, v.decimals), expected) << v.value;
    // Kept for the second round: once the comma locale is in force, snprintf can no longer supply
    // the reference.
    written.push_back(expected);
  }
  for (const char* text : texts) {
    const double reference = std::strtod(text, nullptr);
    // Past the range the C library gives infinity; a score file has no such number to read.
    read.push_back(std::abs(reference) == HUGE_VAL ? 0.0 : reference);
    EXPECT_EQ(ParsePointDecimal(text), read.back()) << text;
  }
  // Has to come after the reference loops and live until the end of the test, so that the last two
  // loops run under the comma.
  const testenv::CommaDecimalLocale comma;
  if (!comma.Active()) CORVANE_SKIP_UNLESS_CI(comma.Why());
  // Proves that the locale really changes the C library's output; otherwise the loops below would
  // pass without testing anything.
  std::snprintf(expected, sizeof expected, "%.1f", 0.5);
  ASSERT_STREQ(expected, "0,5") << "the locale does not write a decimal comma";
  for (size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(FixedPointText(values[i].value, values[i].decimals), written[i]) << values[i].value;
  for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(ParsePointDecimal(texts[i]), read[i]) << texts[i];
}

TEST(SmallArithmetic, RoundDownAndInRange) {
  // The last row would overflow if it were divided, and step 0 would divide by zero; both return
  // the value unchanged.
  struct Case {
    int32_t value, step, out;
  } cases[] = {{17, 5, 15}, {15, 5, 15}, {-17, 5, -15}, {17, 0, 17}, {17, -5, 15}, {INT32_MIN, -1, INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(RoundDown(c.value, c.step), c.out) << c.value << "/" << c.step;
  EXPECT_EQ(InRange(5, 5, 10), 1);
  EXPECT_EQ(InRange(10, 5, 10), 1);
  EXPECT_EQ(InRange(4, 5, 10), 0);
  EXPECT_EQ(InRange(11, 5, 10), 0);
  // With the limits swapped nothing is in range.
  EXPECT_EQ(InRange(5, 10, 5), 0);
}

TEST(RemoveIntFromArray, ShiftsDownAndMarksTheEnd) {
  struct Case {
    std::vector<int32_t> in;
    int32_t value;
    std::vector<int32_t> out;
  } cases[] = {
      {{1, 2, 3, 2}, 2, {1, 3, 2, -1}},
      {{1, 2, 3}, 3, {1, 2, -1}},
      {{1, 2, 3}, 9, {1, 2, -1}},  // absent: the last entry is still marked
      {{7}, 7, {-1}},
  };
  // Copied by value because the function edits the array in place.
  for (Case c : cases) {
    RemoveIntFromArray(c.in.data(), c.value, static_cast<int>(c.in.size()));
    EXPECT_EQ(c.in, c.out);
  }
  // Neither call may touch memory: the first has no array, and with count 0 the final marker would
  // land before the first element.
  RemoveIntFromArray(nullptr, 1, 3);
  int32_t one = 5;
  RemoveIntFromArray(&one, 5, 0);
  EXPECT_EQ(one, 5);
}

}  // namespace
