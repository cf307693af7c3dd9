/*
 * Converts numbers, times and rates to text and back, and holds a few integer helpers. Unusable
 * input is answered with a value instead of an exception: an empty text, "?", 0 or -1, depending
 * on the function. Where a result could outgrow its type, the work is done in 64-bit integers or
 * doubles and checked before narrowing. The functions share no changing state; the one lasting
 * object is a C locale created on first use.
 */
#include "foundation/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include <locale.h>

#include "foundation/TextUtil.h"
#include "platform/Ascii.h"

namespace {

const char* const kUnits[] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six",
                              "Seven", "Eight", "Nine", "Ten", "Eleven", "Twelve"};
// Indexed by n - 13; AppendSmall adds "teen".
const char* const kTeenStems[] = {"Thir", "Four", "Fif", "Six", "Seven", "Eigh", "Nine"};
// Indexed by tens digit minus 2. The blank is part of the word, so 42 joins without a separator
// and a plain 40 ends in a blank.
const char* const kTens[] = {"Twenty ", "Thirty ", "Fourty ", "Fifty ", "Sixty ", "Seventy ", "Eighty ", "Ninety "};

// n is 0 to 19.
void AppendSmall(int32_t n, std::string& out) {
  if (n <= 12) {
    out += kUnits[n];
  } else {
    out += kTeenStems[n - 13];
    out += "teen";
  }
}

// Reads the digits of [p, end) into *value; false when a digit is missing or the value runs past
// what a time code can hold.
bool ReadField(const char* p, const char* end, int64_t* value) {
  int64_t v = 0;
  for (; p < end; ++p) {
    v = v * 10 + (*p - '0');
    // Checked after each digit, so v stays far below the 64-bit limit however long the field is.
    if (v > std::numeric_limits<int32_t>::max()) return false;
  }
  *value = v;
  return true;
}

}  // namespace

void NumberToWords(int32_t n, std::string& out) {
  out.clear();
  if (n < 0 || n > 10000) return;
  if (n < 20) {
    AppendSmall(n, out);
    return;
  }
  if (n >= 1000) {
    // The upper bound of 10000 keeps this quotient at 10 or less, within AppendSmall's range.
    AppendSmall(n / 1000, out);
    out += " Thousand ";
    n %= 1000;
  }
  if (n >= 100) {
    AppendSmall(n / 100, out);
    out += " Hundred ";
    n %= 100;
  }
  // A remainder of 0 adds nothing, so 2000 does not end in "Zero".
  if (n >= 20) {
    out += kTens[n / 10 - 2];
    if (n % 10 != 0) AppendSmall(n % 10, out);
  } else if (n >= 1) {
    AppendSmall(n, out);
  }
}

std::string NumberToWordsString(int32_t number) {
  std::string s;
  NumberToWords(number, s);
  return s;
}

std::string NumberToCode32(int32_t value, int symbols) {
  const uint32_t bits = static_cast<uint32_t>(value);
  auto group = [&](int k) -> uint32_t {
    // Only two value bits are left for the top group, and the signed shift fills the other three
    // with the sign. -1 therefore gives 31 (Z) and the smallest value gives 30 (Y), where an
    // unsigned shift would give 3 and 2.
    if (k == 6) return static_cast<uint32_t>(value >> 30) & 31u;
    return (bits >> (5 * k)) & 31u;
  };
  std::string out;
  if (symbols >= 1 && symbols <= 7) {
    for (int k = symbols - 1; k >= 0; --k) out += kCode32Symbols[group(k)];
  } else {
    out += '0';
    for (int k = 6; k >= 0; --k) out += kCode32Symbols[group(k)];
  }
  return out;
}

int32_t CodeToNumber(std::string& text) {
  uint32_t value = 0;  // wraps like the stored 32-bit value for over-long texts
  for (char& c : text) {
    c = ascii::ToUpper(c);
    const char* hit = c != '\0' ? std::strchr(kCode32Symbols, c) : nullptr;
    uint32_t index = hit ? static_cast<uint32_t>(hit - kCode32Symbols) : 32u;
    // "59Y" folds as 5, then 5 * 32 + 9 = 169, then 169 * 32 + 30 = 5438.
    value = value * 32u + index;
  }
  return static_cast<int32_t>(value);
}

std::string FormatTimeSpan(int64_t seconds) {
  if (seconds < 0) return "?";
  // Days appear only above one whole day; exactly one day shows as the clock 24:00:00 rather
  // than a span of nothing.
  const long long days = seconds > 86400 ? seconds / 86400 : 0;
  // Without days the hours are not reduced, so 86400 gives 24; with days, 90061 seconds are 25
  // hours, shown as 1 day and 1 hour.
  const int h = static_cast<int>(days > 0 ? seconds / 3600 % 24 : seconds / 3600);
  const int m = static_cast<int>(seconds / 60 % 60), s = static_cast<int>(seconds % 60);
  if (days > 0) return FormatText("%lld Days, %02d:%02d:%02d", days, h, m, s);
  return FormatText("%02d:%02d:%02d", h, m, s);
}

int64_t EstimateRemainingTime(int64_t total, int64_t done, int64_t elapsedSeconds) {
  // Zero total or zero done would make the divisions below meaningless.
  if (total == 0 || elapsedSeconds < 3 || done == 0) return -1;
  const double elapsed = static_cast<double>(elapsedSeconds);
  const double remaining = elapsed / (static_cast<double>(done) / static_cast<double>(total)) - elapsed;
  // Written as a negated comparison so that NaN is refused too; converting a double outside the
  // 64-bit range would be undefined.
  if (!(std::fabs(remaining) < 9.0e18)) return -1;
  return static_cast<int64_t>(remaining);
}

int32_t ParseTimeCode(const char* text) {
  if (text == nullptr || *text == '\0') return -1;
  const char* colons[2] = {nullptr, nullptr};
  const char* point = nullptr;
  int colonCount = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == ':') {
      // A colon after the point is refused, which fixes the order of the three separators that the
      // field reads below rely on.
      if (point != nullptr || colonCount == 2) return -1;
      colons[colonCount++] = p;
    } else if (*p == '.') {
      if (point != nullptr) return -1;
      point = p;
    } else if (*p < '0' || *p > '9') {
      return -1;
    }
  }
  if (colonCount != 2 || point == nullptr) return -1;
  int64_t h = 0, m = 0, s = 0;
  // Only digits can lie between the separators by now. An empty field reads as 0, so "::." is time
  // zero.
  if (!ReadField(text, colons[0], &h) || !ReadField(colons[0] + 1, colons[1], &m) ||
      !ReadField(colons[1] + 1, point, &s))
    return -1;
  const char* frac = point + 1;
  const char* fracEnd = frac;
  while (*fracEnd != '\0' && fracEnd < frac + 2) ++fracEnd;
  int64_t ff = 0;
  ReadField(frac, fracEnd, &ff);
  // The fraction is taken as a count of hundredths, not as a decimal: "1.5" seconds adds 5 * 10 =
  // 50 ms. Each field fits 32 bits, so the 64-bit sum cannot overflow.
  const int64_t ms = (h * 3600 + m * 60 + s) * 1000 + ff * 10;
  if (ms > std::numeric_limits<int32_t>::max()) return -1;
  return static_cast<int32_t>(ms);
}

int32_t RateToPeriod(const char* text) {
  if (text == nullptr) return 0;
  const double x = std::strtod(text, nullptr);
  // The negated test also turns away NaN, which strtod accepts as text.
  if (!(x >= 0.0001)) return 0;
  const double period = std::floor(1000000.0 / x + 0.5);
  // 0.0001 gives 10,000,000,000, which is held at the limit here before the cast.
  if (period >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(period);
}

std::string PeriodToRateText(int32_t microseconds) {
  const double rate = microseconds == 0 ? 0.0 : 1000000.0 / microseconds;
  return FormatText("%.3f", rate);
}

std::string FixedPointText(double value, int decimals) {
  // The longest fixed text of a double: 309 digits, a sign, a point and 17 decimals.
  char text[340];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                          std::clamp(decimals, 0, 17));
  if (error != std::errc()) return "0";
  return std::string(text, end);
}

std::string CLocaleTimeText(int64_t t, const char* format) {
  // One C locale for the whole run, made at the first call.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm local{};
  // If the locale could not be created, c stays null for the whole run and each call returns an
  // empty text.
  if (c == locale_t{} || !localtime_r(&tt, &local)) return {};
  char text[256];
  const size_t n = strftime_l(text, sizeof text, format, &local, c);
  // strftime_l returns 0 when the result does not fit, which makes the text empty rather than cut
  // off.
  return std::string(text, n);
}

std::string LongTimeText(int64_t t) { return CLocaleTimeText(t, kLongTimeFormat); }

double ParsePointDecimal(const char* text) {
  if (text == nullptr) return 0.0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  // from_chars takes a minus sign but not a plus.
  if (*text == '+' && text[1] != '-') ++text;
  double value = 0.0;
  const std::from_chars_result read = std::from_chars(text, text + std::strlen(text), value);
  // A number outside the range of a double, such as 1e400, also comes back as 0.
  return read.ec == std::errc() ? value : 0.0;
}

int32_t RoundDown(int32_t value, int32_t step) {
  if (step == 0 || step == -1) return value;  // -1 would overflow for the smallest value
  // Integer division truncates, so negative values move towards zero: -17 with step 5 gives -15.
  return step * (value / step);
}

int InRange(int32_t value, int32_t low, int32_t high) { return low <= value && value <= high ? 1 : 0; }

void RemoveIntFromArray(int32_t* values, int32_t value, int count) {
  if (values == nullptr || count <= 0) return;
  for (int i = 0; i < count; ++i) {
    if (values[i] == value) {
      for (int j = i; j + 1 < count; ++j) values[j] = values[j + 1];
      // Stops at the first match; later duplicates stay, one place lower.
      break;
    }
  }
  values[count - 1] = -1;
}
