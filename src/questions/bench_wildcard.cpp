// Wildcard answers on long inputs: a pattern of 10 tokens, nearly all of them behind a `*`, on
// inputs of 1 KB to 100 KB, beside one memchr pass over the same input for a byte it does not
// hold. The matcher's time over that pass should stay the same as the input grows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "questions/WildcardPattern.h"

namespace {

const char* const kPatterns[] = {"ST*AB*CD*EF*GH*IJ*KL*MN*OP*QR", "ST*A?B*CD*E?F*GH*IJ*K?L*MN*OP*QR"};
// The texts between the stars spread evenly over filler that holds none of their first letters,
// so the whole input is searched; the input starts and ends as the pattern demands, and a `?`
// takes an X.
std::string Input(const std::string& pattern, size_t length) {
  std::string s(length, ' ');
  static const char kFiller[] = "SUVWXYZ TS";
  for (size_t i = 0; i < length; ++i) s[i] = kFiller[(i * 7 + i / 13) % (sizeof kFiller - 1)];
  std::vector<std::string> texts;
  size_t from = 0;
  for (size_t star = pattern.find('*'); star != std::string::npos; star = pattern.find('*', from)) {
    texts.push_back(pattern.substr(from, star - from));
    from = star + 1;
  }
  texts.push_back(pattern.substr(from));
  for (std::string& t : texts)
    for (char& c : t)
      if (c == '?') c = 'X';
  s.replace(0, texts.front().size(), texts.front());
  s.replace(length - texts.back().size(), texts.back().size(), texts.back());
  const size_t middle = texts.size() - 2;
  for (size_t k = 0; k < middle; ++k) {
    const std::string& t = texts[k + 1];
    s.replace(8 + (k + 1) * (length - 16) / (middle + 1), t.size(), t);
  }
  return s;
}

void BM_Wildcard(benchmark::State& state) {
  const std::string pattern = kPatterns[state.range(0)];
  const std::string input = Input(pattern, static_cast<size_t>(state.range(1)));
  if (questions::MatchWildcardPattern(pattern, input) != 1) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(questions::MatchWildcardPattern(pattern, input));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(1));
}

void BM_Memchr(benchmark::State& state) {
  const std::string input = Input(kPatterns[state.range(0)], static_cast<size_t>(state.range(1)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memchr(input.data(), '#', input.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(1));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int pattern = 0; pattern < 2; ++pattern)
    for (int length : {1 << 10, 10 << 10, 100 << 10}) b->Args({pattern, length});
}
BENCHMARK(BM_Wildcard)->Apply(Sizes);
BENCHMARK(BM_Memchr)->Apply(Sizes);

}  // namespace
