/*
 * Holds one process-wide builder of test books behind a mutex; BuildTestBook forwards to it and
 * returns null while none is installed.
 */
#include "tests/TestBook.h"

#include <mutex>

namespace {

std::mutex& BuilderMutex() {
  static std::mutex m;
  return m;
}
TestBookBuilder& BuilderHook() {
  static TestBookBuilder b;
  return b;
}

}  // namespace

bool IsTestBookTitle(const std::string& title) {
  const std::string end = kTestBookTitleEnd;
  return title.size() >= end.size() && title.compare(title.size() - end.size(), end.size(), end) == 0;
}

void SetTestBookBuilder(TestBookBuilder builder) {
  std::lock_guard<std::mutex> lock(BuilderMutex());
  BuilderHook() = std::move(builder);
}

std::unique_ptr<CTestBook> BuildTestBook(CNavObjArray& books, const std::string& configName, CPmtFile* pmt,
                                         std::string& title) {
  TestBookBuilder builder;
  {
    // Copied under the lock but called after its release, so a builder may itself call
    // SetTestBookBuilder without deadlocking.
    std::lock_guard<std::mutex> lock(BuilderMutex());
    builder = BuilderHook();
  }
  if (!builder) return nullptr;
  return builder(books, configName, pmt, title);
}
