#pragma once
// Numbers in words and in the 32-symbol code, time spans and time codes, and small arithmetic.
#include <cstdint>
#include <string>

// The number in English words ("Fourty Two", "Two Thousand "); out is emptied first. Numbers
// above 10000, and negative numbers, give an empty text.
void NumberToWords(int32_t number, std::string& out);
std::string NumberToWordsString(int32_t number);

// The symbols of the code, digits then the letters without A, I, O and U; symbol i stands for
// the 5-bit value i.
inline constexpr char kCode32Symbols[] = "0123456789BCDEFGHJKLMNPQRSTVWXYZ";
// The value as 1 to 7 symbols (the lowest 5 x symbols bits, most significant group first);
// any other count gives "0" and all seven groups (8 symbols).
std::string NumberToCode32(int32_t value, int symbols);
// The reverse: upper-cases text in place and folds value * 32 + symbol index over it; a
// character outside the alphabet counts as 32.
int32_t CodeToNumber(std::string& text);

// "?" for an unknown (negative) span; above one day "%D Days, %H:%M:%S", else "%H:%M:%S" (exactly
// one day is "24:00:00").
std::string FormatTimeSpan(int64_t seconds);
// Seconds still needed at the pace so far: elapsed / (done / total) - elapsed, truncated; -1
// when total is 0, nothing is done yet, or fewer than 3 seconds have elapsed.
int64_t EstimateRemainingTime(int64_t total, int64_t done, int64_t elapsedSeconds);
// Milliseconds of "h:m:s.ff" ((h * 3600 + m * 60 + s) * 1000 + ff * 10, ff at most two
// digits); -1 for an empty or malformed text or one past the 32-bit range.
int32_t ParseTimeCode(const char* text);
// 1,000,000 / x rounded, for a decimal text x of at least 0.0001 (at most the 32-bit limit);
// else 0.
int32_t RateToPeriod(const char* text);
// "%.3f" of 1,000,000 / microseconds (0 for 0).
std::string PeriodToRateText(int32_t microseconds);
// The value with that many digits (0 to 17) after a decimal point, as "%.*f" writes it in the C
// locale, whatever locale the process runs in: texts other programs read (score files, mail)
// must not take the desktop's decimal comma.
std::string FixedPointText(double value, int decimals);
// The local time t (seconds since 1970) as strftime writes format in the C locale, whatever
// locale the process runs in: English day and month names, and "AM"/"PM" for "%p". Empty when t
// has no local time.
std::string CLocaleTimeText(int64_t t, const char* format);
// How the learner is told when a test started: kLongTimeFormat of the local time t in the C
// locale ("Wednesday, December 16, 2026, 03:47:19PM").
inline constexpr char kLongTimeFormat[] = "%A, %B %d, %Y, %I:%M:%S%p";
std::string LongTimeText(int64_t t);
// The decimal number at the start of text (blanks and a "+" or "-" may come first) with a point
// as its decimal mark, whatever the process's locale; 0 without one.
double ParsePointDecimal(const char* text);
// step * (value / step), or the value itself for step 0.
int32_t RoundDown(int32_t value, int32_t step);
// 1 when low <= value <= high.
int InRange(int32_t value, int32_t low, int32_t high);
// Removes the first entry equal to value, moving the later ones down, and sets the last entry
// to -1 (also when value is absent).
void RemoveIntFromArray(int32_t* values, int32_t value, int count);
