#pragma once
// Figures of `sox FILE -n stats`, the tests' measure of a sound's level.
#include <charconv>
#include <cmath>
#include <string>

namespace audiotest {

// The first figure of one line of sox's stats (the whole input's, over all channels); NaN when
// there is none. Read with the C locale's decimal point, as sox writes it, whatever the locale.
inline double SoxStat(const std::string& stats, const std::string& label) {
  size_t at = stats.find(label);
  if (at == std::string::npos) return NAN;
  at = stats.find_first_not_of(' ', at + label.size());
  if (at == std::string::npos) return NAN;
  double value = NAN;
  const auto [end, error] = std::from_chars(stats.data() + at, stats.data() + stats.size(), value);
  return error == std::errc() ? value : NAN;
}

}  // namespace audiotest
