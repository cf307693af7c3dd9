#pragma once
// The per-user profile: a small hierarchical key/value store that stands where the system
// registry's user profile would. Key paths use backslashes ("Software\\HalvenWorks\\...");
// key and value names compare without regard to letter case and keep the case they were first
// written with. Every change is written through to one file (mode 0600, replaced atomically):
// under an exclusive lock on the file the change is applied to what the file holds then, so other
// running copies of the program keep what they wrote.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class RegType : uint32_t { None = 0, Sz = 1, Binary = 3, Dword = 4, MultiSz = 7 };

struct RegValue {
  RegType type = RegType::None;
  std::string data;  // the raw bytes (Sz holds the text without its terminating zero)
};

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

class ProfileStore {
 public:
  using Values = std::map<std::string, RegValue, CaseLess>;
  using KeyMap = std::map<std::string, Values, CaseLess>;

  explicit ProfileStore(std::string path);

  // The store of this user; its file is $CORVANE_PROFILE, else HalvenWorks/Halvenworks.conf in
  // the user's configuration folder (platform::UserConfigDir); "" (kept in memory only) when no
  // home folder is known.
  static ProfileStore& Instance();
  static std::string DefaultPath();

  const std::string& Path() const { return path_; }
  // Points the store at another file and loads it (tests; a missing file is an empty store).
  void Reopen(const std::string& path);

  bool KeyExists(const std::string& key) const;
  bool CreateKey(const std::string& key);
  // Removes the key with all keys below it.
  bool DeleteKey(const std::string& key);
  std::vector<std::string> SubKeys(const std::string& key) const;
  std::vector<std::string> ValueNames(const std::string& key) const;

  std::optional<RegValue> GetValue(const std::string& key, const std::string& name) const;
  bool SetValue(const std::string& key, const std::string& name, const RegValue& value);
  bool DeleteValue(const std::string& key, const std::string& name);
  // Changes the values of one key as the file holds them at this moment, under the file's lock,
  // so that what another copy wrote since this one last read stays in view (a list kept in
  // several values stays whole). edit is called once on this process's values and once on the
  // file's, and again on a later write when this one failed: it must keep nothing by reference.
  // edit returns true when it changed something.
  bool UpdateValues(const std::string& key, std::function<bool(Values&)> edit);

  // Typed helpers. GetInt yields the default unless a DWORD value of 4 bytes is stored.
  int32_t GetInt(const std::string& key, const std::string& name, int32_t def) const;
  std::string GetString(const std::string& key, const std::string& name, const std::string& def) const;
  bool WriteInt(const std::string& key, const std::string& name, int32_t value);
  bool WriteString(const std::string& key, const std::string& name, const std::string& value);

  // Last error of a failed write, for messages ("" after success).
  std::string LastError() const;

 private:
  // One change of this process to the keys; true when it changed something.
  using Change = std::function<bool(KeyMap&)>;
  static std::string Normalize(const std::string& key);
  bool LoadLocked();
  // Applies the change here, then, holding the file's lock, re-reads the file and writes it back
  // with every change of this process not yet written. applied: whether the change found
  // something to change.
  bool ChangeLocked(Change change, bool* applied = nullptr);
  // Tells standard error, once, that a change could not be written and why.
  void SayFailedWrite();

  mutable std::mutex mu_;
  std::string path_;
  KeyMap keys_;  // the file as last read or written, with this process's changes
  std::string lastError_;
  std::vector<Change> pending_;  // changes the file does not hold yet: the next write retries them
  bool failureSaid_ = false;
};

// The application's own profile: section <s> lives at
// Software\HalvenWorks\Halvenworks\<s>, as the framework's profile functions place it.
extern const char* const kRegistryKey;     // "HalvenWorks"
extern const char* const kApplicationName; // "Halvenworks"
std::string AppProfileKey(const std::string& section);
int32_t GetProfileInt(const std::string& section, const std::string& key, int32_t def);
std::string GetProfileString(const std::string& section, const std::string& key, const std::string& def);
bool WriteProfileInt(const std::string& section, const std::string& key, int32_t value);
bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);

}  // namespace platform
