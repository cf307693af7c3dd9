#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testenv {

// A fresh folder below the test run's private temporary folder; removed at exit.
std::string MakeTempDir(const std::string& hint = "t");

// Source and build folders of the project (set by CTest; fall back to the working folder).
std::string SourceDir();
std::string BinaryDir();

// Runs program with the arguments and the environment variables added or replaced (NAME=value),
// its standard output and error going to log; the exit status, 128 + the signal, or -1.
int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& log,
               const std::vector<std::string>& addedEnv = {});

// The whole file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Replaces the file's contents with the bytes (the folder must exist); false when it cannot.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// Windows-1252 bytes as UTF-8, converted by the C library's iconv (not the program's own table);
// empty when iconv cannot convert them (a byte the code page leaves undefined).
std::string IconvCp1252ToUtf8(const std::string& bytes);
// UTF-8 as Windows-1252 by the iconv program's transliteration (under C.UTF-8): a letter without
// a byte of its own becomes the letter without its mark, one with nothing near '?'; empty when
// iconv cannot be run.
std::string IconvUtf8ToCp1252Translit(const std::string& utf8);

// Switches one part of the process's locale to a locale for the lifetime of the object, then
// back to "C". When the system has no such locale it is compiled with localedef (from the
// definition and character map named) into a private folder, once a run. Active() tells
// whether the switch worked; Why() says why not.
class ScopedLocale {
 public:
  ScopedLocale(int category, const char* name, const char* definition, const char* charmap);
  ~ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool Active() const { return m_active; }
  const std::string& Why() const { return m_why; }

 private:
  int m_category;
  bool m_active = false;
  std::string m_why;
};

// The character classes (LC_CTYPE) in Turkish ISO-8859-9, where the case of 'i' and 'I' is not
// ASCII's and bytes above 127 are letters.
class TurkishLocale : public ScopedLocale {
 public:
  TurkishLocale();
};

// Numbers (LC_NUMERIC) in German UTF-8, whose decimal mark is a comma, as a learner's desktop
// may set it: what the program writes for other programs to read must not follow it.
class CommaDecimalLocale : public ScopedLocale {
 public:
  CommaDecimalLocale();
};

// For the lifetime of the object the calling thread is held to the file rights of its user, also
// when that user is root: a root thread gives up overriding file modes and ownership
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER) from its effective capabilities and takes
// them back at the end. Held() says whether the rights now bind the thread.
class FileRightsBindThisThread {
 public:
  FileRightsBindThisThread();
  ~FileRightsBindThisThread();
  FileRightsBindThisThread(const FileRightsBindThisThread&) = delete;
  FileRightsBindThisThread& operator=(const FileRightsBindThisThread&) = delete;
  bool Held() const { return m_held; }

 private:
  bool m_held = false;
  bool m_dropped = false;
  unsigned m_effective[2] = {0, 0};
};

// The whole LC_ALL of the process in a learner's desktop language, UTF-8: German ("de") or French
// ("fr"), whose day and month names are not ASCII's and whose clocks have no AM/PM.
class DesktopLocale : public ScopedLocale {
 public:
  explicit DesktopLocale(const std::string& language);
};

// What the system's date command writes for the time t (seconds since 1970) with that strftime
// format, in the C locale and the time zone tz (a TZ value); empty when date fails.
std::string DateCommandText(int64_t t, const std::string& format, const std::string& tz);

// Called by the test mains before any test: points the profile and the private temporary
// folder at a scratch folder of this process.
void Prepare();

// A test program still running `CORVANE_TEST_STACKS_AFTER` seconds after it started (240 unless
// set; 0 turns the watchdog off) is taken to hang. The watchdog writes to the standard error the
// program started with (also from the child of a death test, and while GoogleTest captures
// descriptor 2: then what was captured comes first) which test was running, the state of every
// thread and, through gdb attached to the process, every thread's stack; then it ends the program
// with status 124. CTest's own timeout (300 s) would end
// it without a word, and a hang seen once on a machine nobody watches would leave nothing behind.
// Called by the test mains.
constexpr int kHangExitStatus = 124;
void StartWatchdog();

// Whether this is CI's run (CI set, and not "0" or "false"). There a test whose screen, sound
// server, mail or file server or tool is missing fails instead of skipping: CI must not pass on
// what it did not run.
bool InCi();

}  // namespace testenv

// Skips the test on a developer's machine and fails it in CI, with the message streamed in
// (`CORVANE_SKIP_UNLESS_CI("no server: " << why);`).
#define CORVANE_SKIP_UNLESS_CI(message)                                 \
  do {                                                                  \
    if (::testenv::InCi())                                              \
      GTEST_FAIL() << message << " (CI must run this, not skip it)";   \
    else                                                                \
      GTEST_SKIP() << message;                                          \
  } while (0)
