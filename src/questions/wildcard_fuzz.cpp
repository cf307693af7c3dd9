// Matches the bytes behind the first zero byte (up to the next zero) against the bytes before it
// as a wildcard pattern. Patterns of `*`, `?` and ordinary characters, on short inputs, must give
// what fnmatch(3) gives (which backtracks, hence the limits on its side of the comparison).
#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "questions/WildcardPattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t cut = bytes.find('\0');
  const std::string pattern = bytes.substr(0, cut);
  const std::string input = cut == std::string::npos ? std::string() : std::string(bytes.c_str() + cut + 1);
  const BOOL match = questions::MatchWildcardPattern(pattern, input);
  questions::IsValidWildcardPattern(pattern);
  if (match != 0 && match != 1) std::abort();
  const bool plain = pattern.find_first_of("~[\\") == std::string::npos;
  if (plain && input.size() <= 64 && std::count(pattern.begin(), pattern.end(), '*') <= 4) {
    const BOOL expected = fnmatch(pattern.c_str(), input.c_str(), FNM_CASEFOLD) == 0 ? 1 : 0;
    if (match != expected) std::abort();
  }
  return 0;
}
