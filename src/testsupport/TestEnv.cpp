#include "testsupport/TestEnv.h"

#include <fcntl.h>
#include <iconv.h>
#include <linux/capability.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

// The watchdog. Everything its signal handler uses is made beforehand: in the handler only
// async-signal-safe calls are allowed (write, readlink, open, read, close, unlink, prctl, _Fork,
// execv, waitpid, _exit).
char g_hangMessage[768] = "";
char g_pidText[24] = "";
// Lists the threads of the process given as $1 with their state and where in the kernel they
// wait, then has gdb write every thread's innermost calls and the main thread's outermost ones
// (held to 60 s, so a gdb that cannot attach does not outlast the test's time).
constexpr char kStackScript[] = R"sh(
echo "[watchdog] threads: id, name, state, waiting in"
for t in /proc/$1/task/*; do
  echo "  ${t##*/} $(cat "$t/comm") $(sed 's/.*) \([A-Za-z]\).*/\1/' "$t/stat") $(cat "$t/wchan")"
done
if [ "$2" = limited ]; then
  echo "[watchdog] the process is held to an address-space limit: no debugger is started under it"
elif command -v gdb >/dev/null 2>&1; then
  timeout -s KILL 60 gdb -p "$1" --batch -nx -q -ex 'set pagination off' -ex 'thread apply all bt 40' \
    -ex 'echo [watchdog] where the first thread came from, outermost first\n' -ex 'thread 1' -ex 'bt -80' 2>&1
else
  echo "[watchdog] gdb is not installed: no stacks"
fi
echo "[watchdog] the test ends here"
)sh";
char g_limited[] = "limited";
char g_free[] = "free";
char* g_stackArgv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(kStackScript),
                       const_cast<char*>("watchdog"), g_pidText, g_free, nullptr};

// Where the watchdog writes: the standard error the program started with. GoogleTest points
// descriptor 2 at a file of its own while a death test's child runs (and the child inherits it),
// and a program ended by its watchdog never reads that file back into the log.
int g_logFd = 2;
// Names the program's own standard error to a death test's child (a new process that started the
// program again): the path through which the child opens it too.
constexpr char kLogEnv[] = "CORVANE_TEST_LOG";
// A death test's child leaves GoogleTest's capture to the program that started it, which reads
// it back when the child ends.
bool g_inDeathTestChild = false;
// Read in the handler: the path descriptor 2 names then.
char g_capturedPath[4096];
char g_copyBuffer[4096];
// What the death test's child wrote before the hang is copied up to this size.
constexpr size_t kCapturedMost = size_t{1} << 20;

void WriteAllTo(int fd, const char* text, size_t left) {
  while (left > 0) {
    const ssize_t n = ::write(fd, text, left);
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) {
      text += n;
      left -= static_cast<size_t>(n);
    }
  }
}

void WriteAll(const char* text) { WriteAllTo(g_logFd, text, std::strlen(text)); }

// While a death test's child runs, descriptor 2 is GoogleTest's capture of what the child writes:
// that goes into the log before the stacks, and the file, which nobody would read or remove any
// more, goes.
void CopyCapturedOutput() {
  if (g_logFd == 2 || g_inDeathTestChild) return;
  const ssize_t length = ::readlink("/proc/self/fd/2", g_capturedPath, sizeof g_capturedPath - 1);
  if (length <= 0) return;
  g_capturedPath[length] = '\0';
  if (std::strstr(g_capturedPath, "/gtest_captured_stream.") == nullptr) return;
  const int fd = ::open(g_capturedPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  WriteAll("[watchdog] what the test wrote to standard error while its death test's child ran:\n");
  for (size_t copied = 0; copied < kCapturedMost;) {
    const ssize_t n = ::read(fd, g_copyBuffer, sizeof g_copyBuffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    WriteAllTo(g_logFd, g_copyBuffer, static_cast<size_t>(n));
    copied += static_cast<size_t>(n);
  }
  ::close(fd);
  ::unlink(g_capturedPath);
  WriteAll("[watchdog] (end of what was captured)\n");
}

void OnHang(int) {
  WriteAll(g_hangMessage);
  CopyCapturedOutput();
  // A debugger started under the test's own address-space limit fails with pages of errors.
  rlimit space{};
  if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) g_stackArgv[5] = g_limited;
  // gdb, a child of this process, may then attach to it where the kernel holds ptrace to
  // ancestors only.
  ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  const pid_t child = ::_Fork();
  if (child == 0) {
    ::dup2(g_logFd, 1);
    ::dup2(g_logFd, 2);
    ::execv("/bin/sh", g_stackArgv);
    ::_exit(127);
  }
  if (child > 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::_exit(kHangExitStatus);
}

// Keeps the message naming the running test up to date.
class HangMessage : public ::testing::EmptyTestEventListener {
 public:
  explicit HangMessage(unsigned seconds) : m_seconds(seconds) { Set("outside any test"); }
  // The child of a death test runs one test and is told of no test's start: its test is the one
  // its filter names.
  void InDeathTestChild(const std::string& test) { Set(test + ", in the child process of a death test"); }
  void OnTestStart(const ::testing::TestInfo& info) override {
    Set(std::string(info.test_suite_name()) + "." + info.name());
  }
  void OnTestEnd(const ::testing::TestInfo&) override { Set("outside any test"); }

 private:
  void Set(const std::string& running) {
    std::snprintf(g_hangMessage, sizeof g_hangMessage,
                  "\n[watchdog] the test program is still running after %u s, in %s: taken to hang\n", m_seconds,
                  running.c_str());
  }
  unsigned m_seconds;
};
}  // namespace

void StartWatchdog() {
  unsigned seconds = 240;
  if (const char* set = std::getenv("CORVANE_TEST_STACKS_AFTER")) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(set, &end, 10);
    if (end == set || *end != '\0' || value > UINT_MAX) return;  // unreadable: no watchdog
    seconds = static_cast<unsigned>(value);
  }
  if (seconds == 0) return;
  std::snprintf(g_pidText, sizeof g_pidText, "%ld", static_cast<long>(::getpid()));
  auto* message = new HangMessage(seconds);
  ::testing::UnitTest::GetInstance()->listeners().Append(message);
  const bool deathTestChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
  g_inDeathTestChild = deathTestChild;
  if (deathTestChild) message->InDeathTestChild(GTEST_FLAG_GET(filter));
  // Opened now, while the program that started this child is there to open it through.
  const char* log = std::getenv(kLogEnv);
  if (deathTestChild && log != nullptr) {
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) g_logFd = fd;
  } else if (!deathTestChild) {
    // A child writes through a description of its own: a log file is written at its end by
    // everyone, or this program would write over the child's lines from its own place.
    struct stat logFile {};
    const int flags = ::fcntl(2, F_GETFL);
    if (::fstat(2, &logFile) == 0 && S_ISREG(logFile.st_mode) && flags >= 0 && (flags & O_APPEND) == 0)
      ::fcntl(2, F_SETFL, flags | O_APPEND);
    const int fd = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (fd >= 0) {
      g_logFd = fd;
      ::setenv(kLogEnv, ("/proc/" + std::string(g_pidText) + "/fd/" + std::to_string(fd)).c_str(), 1);
    }
  }
  struct sigaction action {};
  action.sa_handler = OnHang;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  ::alarm(seconds);
}

namespace {
bool ThreadCapabilities(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capget, &header, data) == 0;
}
bool SetThreadCapabilities(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capset, &header, data) == 0;
}
constexpr unsigned kFileOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
}  // namespace

FileRightsBindThisThread::FileRightsBindThisThread() {
  __user_cap_data_struct data[2]{};
  if (!ThreadCapabilities(data)) return;
  m_effective[0] = data[0].effective;
  m_effective[1] = data[1].effective;
  bool any = false;
  for (unsigned cap : kFileOverrides) {
    any = any || (data[cap / 32].effective & (1u << (cap % 32))) != 0;
    data[cap / 32].effective &= ~(1u << (cap % 32));
  }
  if (!any) {
    m_held = true;  // nothing overrides the rights: they bind already
    return;
  }
  m_dropped = m_held = SetThreadCapabilities(data);
}

FileRightsBindThisThread::~FileRightsBindThisThread() {
  if (!m_dropped) return;
  __user_cap_data_struct data[2]{};
  if (!ThreadCapabilities(data)) return;
  data[0].effective = m_effective[0];
  data[1].effective = m_effective[1];
  SetThreadCapabilities(data);
}

bool InCi() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  const std::string value = ci;
  return !value.empty() && value != "0" && value != "false";
}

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

std::string IconvCp1252ToUtf8(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = bytes;
  std::string out(bytes.size() * 3 + 4, '\0');
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1) || inLeft != 0) return {};
  out.resize(out.size() - outLeft);
  return out;
}

std::string IconvUtf8ToCp1252Translit(const std::string& utf8) {
  const std::string dir = MakeTempDir("translit");
  if (!WriteFileBytes(dir + "/in", utf8)) return {};
  if (RunProgram("/usr/bin/iconv", {"-f", "UTF-8", "-t", "WINDOWS-1252//TRANSLIT", "-o", dir + "/out", dir + "/in"},
                 dir + "/log", {"LC_ALL=C.UTF-8"}) != 0)
    return {};
  return ReadFileBytes(dir + "/out");
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

ScopedLocale::ScopedLocale(int category, const char* name, const char* definition, const char* charmap)
    : m_category(category) {
  if (std::setlocale(category, name) == nullptr) {
    // glibc looks in LOCPATH first; a locale compiled there serves every later switch too.
    static std::map<std::string, std::string> compiled;
    auto found = compiled.find(name);
    if (found == compiled.end()) {
      const std::string dir = MakeTempDir("locale");
      const int status =
          RunProgram("/usr/bin/localedef", {"-i", definition, "-f", charmap, dir + "/" + name}, dir + "/localedef.log");
      found = compiled.emplace(name, status == 0 || status == 1 ? dir : std::string()).first;  // 1: with warnings
    }
    if (found->second.empty()) {
      m_why = std::string("localedef could not compile ") + definition + " in " + charmap +
              " (the locales package is missing)";
      return;
    }
    setenv("LOCPATH", found->second.c_str(), 1);
    const bool switched = std::setlocale(category, name) != nullptr;
    unsetenv("LOCPATH");
    if (!switched) {
      m_why = std::string("the compiled ") + name + " locale does not load";
      return;
    }
  }
  m_active = true;
}

ScopedLocale::~ScopedLocale() {
  if (m_active) std::setlocale(m_category, "C");
}

TurkishLocale::TurkishLocale() : ScopedLocale(LC_CTYPE, "tr_TR.ISO-8859-9", "tr_TR", "ISO-8859-9") {}

CommaDecimalLocale::CommaDecimalLocale() : ScopedLocale(LC_NUMERIC, "de_DE.UTF-8", "de_DE", "UTF-8") {}

DesktopLocale::DesktopLocale(const std::string& language)
    : ScopedLocale(LC_ALL, (language == "fr" ? "fr_FR.UTF-8" : "de_DE.UTF-8"), (language == "fr" ? "fr_FR" : "de_DE"),
                   "UTF-8") {}

std::string DateCommandText(int64_t t, const std::string& format, const std::string& tz) {
  const std::string out = MakeTempDir("date") + "/out.txt";
  if (RunProgram("/usr/bin/date", {"-d", "@" + std::to_string(t), "+" + format}, out,
                 {"LC_ALL=C", "TZ=" + tz}) != 0)
    return {};
  std::string text = ReadFileBytes(out);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace testenv
