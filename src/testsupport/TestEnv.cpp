#include "testsupport/TestEnv.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testenv {
namespace {
// The scratch folder and its removal at exit live in one object, so nothing outlives the other.
struct Scratch {
  std::string root;
  ~Scratch() {
    if (!root.empty() && std::getenv("CORVANE_KEEP_TEST_FILES") == nullptr) {
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  }
};
std::string& Root() {
  static Scratch scratch;
  return scratch.root;
}
std::atomic<int> counter{0};
}  // namespace

void Prepare() {
  if (!Root().empty()) return;
  std::string tmpl = (fs::temp_directory_path() / "corvane-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
  Root() = tmpl;
  ::setenv("CORVANE_AUTO_ANSWER", "default", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("CORVANE_TEST_SOURCE_DIR", CORVANE_SOURCE_DIR, 0);
  ::setenv("CORVANE_TEST_BINARY_DIR", CORVANE_BINARY_DIR, 0);
  ::setenv("CORVANE_PROFILE", (fs::path(tmpl) / "profile.conf").c_str(), 1);
  ::setenv("CORVANE_PRIVATE_TMP", (fs::path(tmpl) / "private-tmp").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (fs::path(tmpl) / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (fs::path(tmpl) / "data").c_str(), 1);  // the trash lives below it
}

std::string MakeTempDir(const std::string& hint) {
  Prepare();
  fs::path p = fs::path(Root()) / (hint + "-" + std::to_string(counter++));
  fs::create_directories(p);
  return p.string();
}

std::string SourceDir() {
  const char* s = std::getenv("CORVANE_TEST_SOURCE_DIR");
  return s ? s : fs::current_path().string();
}

std::string BinaryDir() {
  const char* s = std::getenv("CORVANE_TEST_BINARY_DIR");
  return s ? s : fs::current_path().string();
}

}  // namespace testenv
