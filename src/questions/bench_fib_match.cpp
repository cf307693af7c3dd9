// Judging a typed answer by a regular expression: each check compiles the answer afresh and
// searches the learner's text once. Our matcher beside PCRE2's interpreter (no JIT), both
// ignoring case, on typical answers and subjects of 20 to 200 bytes; and a hostile expression
// that both give up on, PCRE2 under a match limit that buys as much search as our step budget.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <cstdlib>
#include <string>

#include "questions/RegexMatcher.h"

namespace {

const char* const kAnswers[] = {"^(THE )?COLOU?R$", ".*DOG", "[A-Z ]+"};
const char* const kHostile = "^(A|AA)*C";

// Upper-case words as the window hands them over, ending in the word the second answer wants.
std::string TypedText(size_t length) {
  static const char kWords[] = "THE QUICK BROWN FOX JUMPS OVER THE LAZY ";
  std::string s;
  while (s.size() + 3 < length) s += kWords[s.size() % (sizeof kWords - 1)];
  return s + "DOG";
}

void BM_Ours(benchmark::State& state) {
  const char* answer = kAnswers[state.range(0)];
  const std::string subject = TypedText(static_cast<size_t>(state.range(1)));
  for (auto _ : state) {
    questions::CRegexMatcher m;
    m.Compile(answer);
    benchmark::DoNotOptimize(m.Find(subject.c_str()));
  }
}

int Pcre2Find(const char* answer, const std::string& subject, uint32_t options, pcre2_match_context* context) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(answer), PCRE2_ZERO_TERMINATED,
                                   PCRE2_CASELESS | options, &error, &offset, nullptr);
  if (code == nullptr) std::abort();
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  const int rc =
      pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data, context);
  pcre2_match_data_free(data);
  pcre2_code_free(code);
  return rc;
}

void BM_Pcre2(benchmark::State& state) {
  const char* answer = kAnswers[state.range(0)];
  const std::string subject = TypedText(static_cast<size_t>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(Pcre2Find(answer, subject, 0, nullptr));
}

void Answers(benchmark::internal::Benchmark* b) {
  for (int answer = 0; answer < 3; ++answer)
    for (int length : {20, 200}) b->Args({answer, length});
}
BENCHMARK(BM_Ours)->Apply(Answers);
BENCHMARK(BM_Pcre2)->Apply(Answers);

// The hostile case. PCRE2 would see at once that the subject holds no C; without its start
// optimisations it searches as we do. Its match limit counts backtracking frames, ours counts
// steps: the two are set to the same amount of work by searching a short subject to the end
// with each and comparing what each had to spend.
std::string HostileSubject(int as) { return std::string(static_cast<size_t>(as), 'A') + "B"; }

int64_t Pcre2FramesToExhaust(const std::string& subject) {
  pcre2_match_context* context = pcre2_match_context_create(nullptr);
  uint32_t low = 1, high = 1u << 30;
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    pcre2_set_match_limit(context, mid);
    if (Pcre2Find(kHostile, subject, PCRE2_NO_START_OPTIMIZE, context) == PCRE2_ERROR_MATCHLIMIT) low = mid + 1;
    else high = mid;
  }
  pcre2_match_context_free(context);
  return low;
}

uint32_t ComparablePcre2Limit(int64_t budget) {
  const std::string shortSubject = HostileSubject(18);
  questions::CRegexMatcher m;
  m.SetStepBudget(INT64_MAX);
  m.Compile(kHostile);
  m.Find(shortSubject.c_str());
  const double stepsPerFrame =
      static_cast<double>(m.GetStepsTaken()) / static_cast<double>(Pcre2FramesToExhaust(shortSubject));
  return static_cast<uint32_t>(static_cast<double>(budget) / stepsPerFrame);
}

void BM_OursHostile(benchmark::State& state) {
  const std::string subject = HostileSubject(40);
  for (auto _ : state) {
    questions::CRegexMatcher m;
    m.Compile(kHostile);
    if (m.Find(subject.c_str()) != -1 || !m.RanOutOfSteps()) std::abort();
  }
  state.counters["steps"] = static_cast<double>(questions::CRegexMatcher::kDefaultStepBudget);
}

void BM_Pcre2Hostile(benchmark::State& state) {
  const std::string subject = HostileSubject(40);
  const uint32_t limit = ComparablePcre2Limit(questions::CRegexMatcher::kDefaultStepBudget);
  pcre2_match_context* context = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(context, limit);
  for (auto _ : state) {
    if (Pcre2Find(kHostile, subject, PCRE2_NO_START_OPTIMIZE, context) != PCRE2_ERROR_MATCHLIMIT) std::abort();
  }
  pcre2_match_context_free(context);
  state.counters["match_limit"] = limit;
}
BENCHMARK(BM_OursHostile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcre2Hostile)->Unit(benchmark::kMillisecond);

}  // namespace
