/*
 * Keeps one process-wide, replaceable finder behind a mutex and passes title queries to it.
 */
#include "platform/TopLevelWindows.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {
std::mutex& Mu() {
  static std::mutex mu;
  return mu;
}
TopLevelTitleFinder& Finder() {
  static TopLevelTitleFinder finder;
  return finder;
}
}  // namespace

void SetTopLevelTitleFinder(TopLevelTitleFinder finder) {
  std::lock_guard<std::mutex> lock(Mu());
  Finder() = std::move(finder);
}

bool TopLevelWindowTitled(const std::string& title) {
  TopLevelTitleFinder finder;
  {
    // Only the copy is made under the lock, so a finder may itself call SetTopLevelTitleFinder
    // without deadlock.
    std::lock_guard<std::mutex> lock(Mu());
    finder = Finder();
  }
  // False while no finder is set.
  return finder && finder(title);
}

}  // namespace platform
