#include "testsupport/TestEnv.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

extern char** environ;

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

int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& log,
               const std::vector<std::string>& addedEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& a : addedEnv)
      if (entry.compare(0, a.find('=') + 1, a, 0, a.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), addedEnv.begin(), addedEnv.end());

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

TurkishLocale::TurkishLocale() {
  static const char kName[] = "tr_TR.ISO-8859-9";
  if (std::setlocale(LC_CTYPE, kName) == nullptr) {
    // glibc looks in LOCPATH first; a locale compiled there serves every later switch too.
    static const std::string folder = [] {
      const std::string dir = MakeTempDir("locale");
      const int status = RunProgram("/usr/bin/localedef", {"-i", "tr_TR", "-f", "ISO-8859-9", dir + "/" + kName},
                                    dir + "/localedef.log");
      return status == 0 || status == 1 ? dir : std::string();  // 1: compiled with warnings
    }();
    if (folder.empty()) {
      m_why = "localedef could not compile tr_TR in ISO-8859-9 (the locales package is missing)";
      return;
    }
    setenv("LOCPATH", folder.c_str(), 1);
    const bool switched = std::setlocale(LC_CTYPE, kName) != nullptr;
    unsetenv("LOCPATH");
    if (!switched) {
      m_why = "the compiled tr_TR.ISO-8859-9 locale does not load";
      return;
    }
  }
  m_active = true;
}

TurkishLocale::~TurkishLocale() {
  if (m_active) std::setlocale(LC_CTYPE, "C");
}

}  // namespace testenv
