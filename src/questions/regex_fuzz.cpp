// Compiles the bytes before the first zero byte as an answer expression and searches the bytes
// behind it (up to the next zero) in both letter-case modes. Every search must end within its
// budget (give or take the one node it was running), and a match must lie inside the subject and
// be what the found text copies.
#include <cstdlib>
#include <cstring>
#include <string>

#include "questions/RegexMatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t cut = bytes.find('\0');
  const std::string expression = bytes.substr(0, cut);
  const std::string subject = cut == std::string::npos ? std::string() : std::string(bytes.c_str() + cut + 1);
  questions::CRegexMatcher m;
  // Small enough that a hostile input costs milliseconds, large enough for real searches.
  m.SetStepBudget(100000);
  for (int sensitive = 0; sensitive < 2; ++sensitive) {
    m.SetCaseSensitive(sensitive);
    if (m.Compile(expression.c_str()) == nullptr) return 0;
    const int at = m.Find(subject.c_str());
    const int64_t slack = static_cast<int64_t>(m.GetProgram().size() + subject.size()) + 1;
    if (m.GetStepsTaken() > m.GetStepBudget() + slack) std::abort();
    if (at < 0) {
      if (m.GetFoundLength() != 0 || m.GetFoundText() != nullptr) std::abort();
      continue;
    }
    const int length = m.GetFoundLength();
    if (m.RanOutOfSteps() || length < 0 || static_cast<size_t>(at) + static_cast<size_t>(length) > subject.size())
      std::abort();
    if (m.GetFoundText() == nullptr || subject.compare(static_cast<size_t>(at), static_cast<size_t>(length), m.GetFoundText()) != 0)
      std::abort();
    for (int k = 1; k < questions::CRegexMatcher::kGroupSlots; ++k) {
      const int s = m.GetGroupStart(k);
      const int e = m.GetGroupEnd(k);
      if ((s >= 0 && (s < at || s > at + length)) || (e >= 0 && (e < at || e > at + length))) std::abort();
    }
    const std::optional<std::string> out = m.Substitute("&\\1\\9\\\\\\&\\");
    if (!out) std::abort();
  }
  return 0;
}
