/*
 * Reads and writes the profile's text form as maps, and runs a forked copy of the test program
 * step by step, so that a test can change the file between two steps. Parent and child talk over
 * two pipes in single bytes: the child sends 'r' once start has run, 's' asks for a step and 'd'
 * answers it, and 'x' ends the child. The parent blocks on each answer, so the two never work at
 * the same time between calls. A closed pipe tells either side that the other is gone.
 */
#include "testsupport/ProfileCopies.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Ascii.h"

namespace testenv {

namespace {

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A '%' without two hex digits after it stays as it is: "%41" becomes 'A' (4 * 16 + 1 = 65),
    // while "100%" is unchanged.
    if (s[i] == '%' && i + 2 < s.size() && ascii::HexValue(s[i + 1]) >= 0 && ascii::HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(ascii::HexValue(s[i + 1]) * 16 + ascii::HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Control bytes and '%' are written as escapes; in a name also what would end it or start a
// comment.
std::string Escape(const std::string& s, bool name) {
  std::string out;
  // Unsigned, since a byte such as 0xE9 would be negative as a signed char and pass for a control
  // byte.
  for (unsigned char c : s) {
    const bool escaped = c < 0x20 || c == 0x7f || c == '%' ||
                         (name && (c == '=' || c == ' ' || c == '[' || c == ']' || c == ';' || c == '#'));
    if (escaped) {
      out += '%';
      ascii::AppendHex(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool WriteAll(int fd, char c) {
  for (;;) {
    const ssize_t n = ::write(fd, &c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool ReadOne(int fd, char& c) {
  for (;;) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace

std::string ProfileSectionKey(const std::string& section) { return "Software\\HalvenWorks\\Halvenworks\\" + section; }

ProfileText ReadProfileFile(const std::string& path) {
  ProfileText profile;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  // Points into profile; map nodes do not move, so it stays valid as keys are added. A key that
  // appears twice goes on filling the same map.
  std::map<std::string, std::string>* values = nullptr;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[' && line.back() == ']') {
      values = &profile[Unescape(line.substr(1, line.size() - 2))];
      continue;
    }
    // The first " = " divides the line. Escaped names hold neither a space nor '=', so a value may
    // contain the separator: "a = b = c" gives "a" and "b = c".
    const size_t eq = line.find(" = ");
    if (!values || eq == std::string::npos) continue;
    (*values)[Unescape(line.substr(0, eq))] = Unescape(line.substr(eq + 3));
  }
  return profile;
}

bool WriteProfileFile(const std::string& path, const ProfileText& profile) {
  std::ostringstream text;
  text << "; edited by hand\n";
  for (const auto& [key, values] : profile) {
    text << '[' << Escape(key, false) << "]\n";
    for (const auto& [name, value] : values) text << Escape(name, true) << " = " << Escape(value, false) << '\n';
  }
  // Saved beside the file and moved over it, as editors do.
  const std::string temp = path + ".edit";
  {
    // The block closes the stream, so the whole text is in the file before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text.str();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

std::string ProfileValue(const ProfileText& profile, const std::string& section, const std::string& name) {
  auto key = profile.find(ProfileSectionKey(section));
  if (key == profile.end()) return {};
  auto value = key->second.find(name);
  return value == key->second.end() ? std::string() : value->second;
}

ChildCopy::ChildCopy(std::function<void()> start, std::vector<std::function<void()>> steps) {
  // down carries requests to the child, up its answers; index 0 is the reading end. If a pipe
  // cannot be made, m_pid stays -1 and Step and Finish report failure.
  int down[2], up[2];
  if (::pipe(down) != 0) return;
  if (::pipe(up) != 0) {
    ::close(down[0]);
    ::close(down[1]);
    return;
  }
  // What the test wrote so far must not be written a second time by the child's end.
  std::fflush(nullptr);
  m_pid = ::fork();
  // The child closes the parent's ends; if it kept down[1] open, its read would never see the end
  // of the pipe when the test goes away.
  if (m_pid == 0) {
    ::close(down[1]);
    ::close(up[0]);
    ::setenv("CORVANE_KEEP_TEST_FILES", "1", 1);  // the scratch folder is the test's
    if (start) start();
    if (!WriteAll(up[1], 'r')) ::_exit(3);
    size_t next = 0;
    for (char c; ReadOne(down[0], c);) {
      if (c == 'x') std::exit(0);
      // A request beyond the last step, or for an empty one, does nothing and is still answered.
      if (next < steps.size() && steps[next]) steps[next]();
      ++next;
      if (!WriteAll(up[1], 'd')) ::_exit(3);
    }
    ::_exit(4);  // the test went away
  }
  ::close(down[0]);
  ::close(up[1]);
  m_toChild = down[1];
  m_fromChild = up[0];
  // The descriptors are stored before this return, so the destructor closes them even when the
  // fork failed.
  if (m_pid < 0) return;
  char c = 0;
  m_started = ReadOne(m_fromChild, c) && c == 'r';
}

ChildCopy::~ChildCopy() {
  if (m_pid > 0) Finish();
  if (m_toChild >= 0) ::close(m_toChild);
  if (m_fromChild >= 0) ::close(m_fromChild);
}

bool ChildCopy::Step() {
  char c = 0;
  return m_pid > 0 && WriteAll(m_toChild, 's') && ReadOne(m_fromChild, c) && c == 'd';
}

int ChildCopy::Finish() {
  if (m_pid <= 0) return -1;
  // The result is ignored: a child that has already ended must still be waited for.
  WriteAll(m_toChild, 'x');
  int status = 0;
  pid_t got;
  while ((got = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // The status can be collected only once; a second Finish returns -1, and the destructor does not
  // wait again.
  m_pid = -1;
  if (got < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testenv
