#pragma once
// Two running copies of the program and a person editing the profile between them, for the tests
// of what the profile keeps. The profile file is read and written here from its plain format
// (README: one "[key]" line opens a key, "name = dword:N" and "name = sz:TEXT" lines hold its
// values, "%XX" stands for a byte), never through the program's own store.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testenv {

// key -> value name -> the value's text after "= " ("dword:9", "sz:/a/b.vcc"), escapes undone.
using ProfileText = std::map<std::string, std::map<std::string, std::string>>;

// The key of an application section: "Software\HalvenWorks\Halvenworks\<section>".
std::string ProfileSectionKey(const std::string& section);
// The file as it stands; empty when it cannot be read.
ProfileText ReadProfileFile(const std::string& path);
// Replaces the file with these keys, as an editor saving it would; false when it cannot.
bool WriteProfileFile(const std::string& path, const ProfileText& profile);
// The value's text, or "" when the file holds none.
std::string ProfileValue(const ProfileText& profile, const std::string& section, const std::string& name);

// A copy of the program in a child process (forked from the test): it runs start, then each step
// when the test calls Step(), and ends through std::exit(0) when the test calls Finish(), so
// everything the program does at its end (static destructors included) happens as in a real run.
// The child keeps the test's scratch folder.
class ChildCopy {
 public:
  ChildCopy(std::function<void()> start, std::vector<std::function<void()>> steps);
  ~ChildCopy();
  ChildCopy(const ChildCopy&) = delete;
  ChildCopy& operator=(const ChildCopy&) = delete;

  // True once the child said it had started.
  bool Started() const { return m_started; }
  // Runs the child's next step and waits for it; false when the child is gone.
  bool Step();
  // Ends the child and waits for it: its exit status, or -1 when it did not end normally.
  int Finish();

 private:
  int m_pid = -1;
  int m_toChild = -1;
  int m_fromChild = -1;
  bool m_started = false;
};

}  // namespace testenv
