#include "platform/ProfileStore.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Ascii.h"
#include "platform/ReplaceFile.h"
#include "platform/UserData.h"

namespace fs = std::filesystem;

namespace platform {

const char* const kRegistryKey = "HalvenWorks";
const char* const kApplicationName = "Halvenworks";

namespace {

bool NeedsEscape(unsigned char c, bool isName) {
  if (c < 0x20 || c == 0x7f || c == '%') return true;
  // ';' and '#' open comment lines, so a name must never start with them as they stand.
  if (isName && (c == '=' || c == ' ' || c == '[' || c == ']' || c == ';' || c == '#')) return true;
  return false;
}

std::string Escape(const std::string& s, bool isName) {
  return ascii::PercentEscape(s, [isName](unsigned char c) { return NeedsEscape(c, isName); });
}

bool Unescape(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return false;
    int hi = ascii::HexValue(s[i + 1]);
    int lo = ascii::HexValue(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::string ToHex(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) ascii::AppendHex(out, c, ascii::kHexLower);
  return out;
}

bool FromHex(const std::string& s, std::string& out) {
  if (s.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    int hi = ascii::HexValue(s[i]), lo = ascii::HexValue(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// Doubled and outer backslashes collapse, so "A\\B\\" and "A\\B" name one key.
std::string NormalizeKey(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

std::string Dword(int32_t v) {
  std::string d(4, '\0');
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) d[i] = static_cast<char>((u >> (8 * i)) & 0xff);
  return d;
}

}  // namespace

bool CaseLess::operator()(const std::string& a, const std::string& b) const { return ascii::CompareNoCase(a, b) < 0; }

ProfileStore::ProfileStore(std::string path) : path_(std::move(path)) {
  std::lock_guard<std::mutex> lock(mu_);
  LoadLocked();
}

std::string ProfileStore::DefaultPath() {
  if (const char* p = std::getenv("CORVANE_PROFILE"); p && *p) return p;
  // No home folder known: the profile lives in memory only, never in a folder other users share.
  const std::string base = UserConfigDir();
  if (base.empty()) return std::string();
  return (fs::path(base) / kRegistryKey / (std::string(kApplicationName) + ".conf")).string();
}

ProfileStore& ProfileStore::Instance() {
  // Never destroyed: settings written at the end of the run (from static destructors) must
  // still find it.
  static ProfileStore* store = new ProfileStore(DefaultPath());
  return *store;
}

void ProfileStore::Reopen(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  path_ = path;
  keys_.clear();
  pending_.clear();
  LoadLocked();
}

std::string ProfileStore::Normalize(const std::string& key) { return NormalizeKey(key); }

namespace {

bool SameName(const std::string& a, const std::string& b) { return !CaseLess()(a, b) && !CaseLess()(b, a); }

// True when name is prefix followed by more, compared without case.
bool Below(const std::string& name, const std::string& prefix) {
  return name.size() > prefix.size() && SameName(name.substr(0, prefix.size()), prefix);
}

void Parse(const std::string& text, ProfileStore::KeyMap& keys) {
  std::istringstream in(text);
  std::string line;
  ProfileStore::Values* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      current = nullptr;
      if (line.back() != ']') continue;
      std::string key;
      if (!Unescape(line.substr(1, line.size() - 2), key)) continue;
      current = &keys[NormalizeKey(key)];
      continue;
    }
    if (!current) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string rawName = line.substr(0, eq);
    while (!rawName.empty() && rawName.back() == ' ') rawName.pop_back();
    size_t vs = eq + 1;
    if (vs < line.size() && line[vs] == ' ') ++vs;
    std::string rest = line.substr(vs);
    std::string name;
    if (!Unescape(rawName, name)) continue;
    RegValue v;
    if (rest.rfind("dword:", 0) == 0) {
      char* end = nullptr;
      errno = 0;
      long long n = std::strtoll(rest.c_str() + 6, &end, 10);
      if (errno || end == rest.c_str() + 6 || *end || n < INT32_MIN || n > UINT32_MAX) continue;
      v.type = RegType::Dword;
      v.data = Dword(static_cast<int32_t>(static_cast<uint32_t>(n)));
    } else if (rest.rfind("sz:", 0) == 0) {
      v.type = RegType::Sz;
      if (!Unescape(rest.substr(3), v.data)) continue;
    } else if (rest.rfind("hex(", 0) == 0) {
      size_t close = rest.find("):");
      if (close == std::string::npos) continue;
      char* end = nullptr;
      unsigned long t = std::strtoul(rest.c_str() + 4, &end, 10);
      if (end != rest.c_str() + close || t > 0xffff) continue;
      v.type = static_cast<RegType>(t);
      if (!FromHex(rest.substr(close + 2), v.data)) continue;
    } else {
      continue;
    }
    (*current)[name] = std::move(v);
  }
}

std::string Serialize(const ProfileStore::KeyMap& keys) {
  std::ostringstream out;
  out << "; per-user profile of the course player; written by the program\n";
  for (const auto& [key, values] : keys) {
    out << '[' << Escape(key, false) << "]\n";
    for (const auto& [name, v] : values) {
      out << Escape(name, true) << " = ";
      if (v.type == RegType::Dword && v.data.size() == 4) {
        uint32_t u = 0;
        for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(v.data[i]);
        out << "dword:" << static_cast<int32_t>(u);
      } else if (v.type == RegType::Sz) {
        out << "sz:" << Escape(v.data, false);
      } else {
        out << "hex(" << static_cast<uint32_t>(v.type) << "):" << ToHex(v.data);
      }
      out << '\n';
    }
  }
  return out.str();
}

std::string Reason(const char* what, const std::string& name) {
  return std::string(what) + " " + name + ": " + std::strerror(errno);
}

// Makes the missing folders above the profile. Those it makes are private to the user; a folder
// that was already there keeps its mode (it may be shared, or chosen so by its owner).
bool MakeProfileFolder(const fs::path& dir, std::string& error) {
  std::vector<fs::path> missing;
  for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) break;
    if (errno != ENOENT) {
      error = Reason("cannot reach", p.string());
      return false;
    }
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;  // another copy made it meanwhile: not ours to change
      error = Reason("cannot create", it->string());
      return false;
    }
    // The user's file-creation mask may have taken bits from the owner; give them back.
    ::chmod(it->c_str(), 0700);
  }
  return true;
}

// The profile file open and exclusively locked, so that writers of other processes (other copies
// of the program) take turns. The lock sits on the file that is at the path now: a writer that
// waited while another replaced the file locks again on the new one.
class ProfileLock {
 public:
  ~ProfileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Acquire(const std::string& path, std::string& error) {
    const fs::path target(path);
    if (target.has_parent_path() && !MakeProfileFolder(target.parent_path(), error)) return false;
    for (;;) {
      fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
      if (fd_ < 0) {
        error = Reason("cannot open", path);
        return false;
      }
      int r;
      while ((r = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
      }
      if (r != 0) {
        error = Reason("cannot lock", path);
        return false;
      }
      struct stat held {}, now {};
      if (::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
          held.st_ino == now.st_ino)
        return true;
      ::close(fd_);
      fd_ = -1;
    }
  }
  // The locked file's bytes.
  bool ReadAll(std::string& text) const {
    text.clear();
    char buffer[8192];
    off_t at = 0;
    for (;;) {
      const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      text.append(buffer, static_cast<size_t>(n));
      at += n;
    }
  }

 private:
  int fd_ = -1;
};

}  // namespace

void ProfileStore::SayFailedWrite() {
  // Once a run: the values stay in this process, and every later change would fail the same way.
  if (failureSaid_ || path_.empty()) return;
  failureSaid_ = true;
  std::fprintf(stderr, "The settings could not be saved in %s: %s\n", path_.c_str(), lastError_.c_str());
  std::fflush(stderr);
}

bool ProfileStore::LoadLocked() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  Parse(text.str(), keys_);
  return true;
}

bool ProfileStore::ChangeLocked(Change change, bool* applied) {
  // Seen at once by this process, whatever becomes of the file.
  const bool inMemory = change(keys_);
  if (applied) *applied = inMemory;
  pending_.push_back(std::move(change));

  ProfileLock lock;
  std::string text;
  if (!lock.Acquire(path_, lastError_)) {
    SayFailedWrite();
    return false;
  }
  if (!lock.ReadAll(text)) {
    lastError_ = Reason("cannot read", path_);
    SayFailedWrite();
    return false;
  }
  // Another copy of the program (or another program) may have written since this one last read
  // the file: its values stay, and only this process's own changes go on top of them.
  KeyMap merged;
  Parse(text, merged);
  bool last = false;
  for (const Change& c : pending_) last = c(merged);
  if (applied) *applied = inMemory || last;
  // A writer killed while it wrote left its temporary file; under the lock no living one has one.
  RemoveLeftTemporaryFiles(path_);
  if (last || pending_.size() > 1) {
    if (!ReplaceFileContents(path_, Serialize(merged), 0600, lastError_)) {
      SayFailedWrite();
      return false;
    }
  }
  lastError_.clear();
  keys_ = std::move(merged);
  pending_.clear();
  return true;
}

bool ProfileStore::KeyExists(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mu_);
  std::string k = Normalize(key);
  if (keys_.count(k)) return true;
  // A key exists too when some key lies below it.
  std::string prefix = k + "\\";
  auto it = keys_.lower_bound(prefix);
  return it != keys_.end() && Below(it->first, prefix);
}

bool ProfileStore::CreateKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string k = Normalize(key);
  if (k.empty()) return false;
  if (keys_.count(k) && pending_.empty()) return true;
  return ChangeLocked([k](KeyMap& keys) {
    keys[k];
    return true;
  });
}

bool ProfileStore::DeleteKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string k = Normalize(key);
  if (k.empty()) return false;
  auto erase = [k](KeyMap& keys) {
    const std::string prefix = k + "\\";
    bool found = false;
    for (auto it = keys.begin(); it != keys.end();) {
      if (SameName(it->first, k) || Below(it->first, prefix)) {
        it = keys.erase(it);
        found = true;
      } else {
        ++it;
      }
    }
    return found;
  };
  // Keys written by others since the last read go too: the caller meant the whole key.
  bool found = false;
  return ChangeLocked(erase, &found) && found;
}

std::vector<std::string> ProfileStore::SubKeys(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mu_);
  std::string k = Normalize(key);
  std::string prefix = k.empty() ? "" : k + "\\";
  std::vector<std::string> out;
  std::map<std::string, int, CaseLess> seen;
  for (const auto& [name, values] : keys_) {
    (void)values;
    if (name.size() <= prefix.size()) continue;
    std::string head = name.substr(0, prefix.size());
    if (CaseLess()(head, prefix) || CaseLess()(prefix, head)) continue;
    std::string rest = name.substr(prefix.size());
    std::string child = rest.substr(0, rest.find('\\'));
    if (!seen.count(child)) {
      seen[child] = 1;
      out.push_back(child);
    }
  }
  return out;
}

std::vector<std::string> ProfileStore::ValueNames(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::string> out;
  auto it = keys_.find(Normalize(key));
  if (it == keys_.end()) return out;
  for (const auto& [name, v] : it->second) {
    (void)v;
    out.push_back(name);
  }
  return out;
}

std::optional<RegValue> ProfileStore::GetValue(const std::string& key, const std::string& name) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = keys_.find(Normalize(key));
  if (it == keys_.end()) return std::nullopt;
  auto v = it->second.find(name);
  if (v == it->second.end()) return std::nullopt;
  return v->second;
}

bool ProfileStore::SetValue(const std::string& key, const std::string& name, const RegValue& value) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string k = Normalize(key);
  if (k.empty()) return false;
  auto found = keys_.find(k);
  if (found != keys_.end() && pending_.empty()) {
    auto it = found->second.find(name);
    // Rewriting what is stored costs a file replacement and changes nothing.
    if (it != found->second.end() && it->second.type == value.type && it->second.data == value.data) return true;
  }
  return ChangeLocked([k, name, value](KeyMap& keys) {
    Values& values = keys[k];
    auto it = values.find(name);
    if (it != values.end())
      it->second = value;  // keeps the name's first spelling, as the registry does
    else
      values.emplace(name, value);
    return true;
  });
}

bool ProfileStore::DeleteValue(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> lock(mu_);
  const std::string k = Normalize(key);
  bool found = false;
  const bool written = ChangeLocked(
      [k, name](KeyMap& keys) {
        auto at = keys.find(k);
        return at != keys.end() && at->second.erase(name) > 0;
      },
      &found);
  return written && found;
}

bool ProfileStore::UpdateValues(const std::string& key, std::function<bool(Values&)> edit) {
  std::lock_guard<std::mutex> lock(mu_);
  const std::string k = Normalize(key);
  if (k.empty() || !edit) return false;
  return ChangeLocked([k, edit](KeyMap& keys) {
    auto at = keys.find(k);
    Values values = at != keys.end() ? at->second : Values();
    if (!edit(values)) return false;
    keys[k] = std::move(values);
    return true;
  });
}

int32_t ProfileStore::GetInt(const std::string& key, const std::string& name, int32_t def) const {
  auto v = GetValue(key, name);
  if (!v || v->type != RegType::Dword || v->data.size() != 4) return def;
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(v->data[i]);
  return static_cast<int32_t>(u);
}

std::string ProfileStore::GetString(const std::string& key, const std::string& name,
                                    const std::string& def) const {
  auto v = GetValue(key, name);
  if (!v || v->type != RegType::Sz) return def;
  return v->data;
}

bool ProfileStore::WriteInt(const std::string& key, const std::string& name, int32_t value) {
  return SetValue(key, name, RegValue{RegType::Dword, Dword(value)});
}

bool ProfileStore::WriteString(const std::string& key, const std::string& name, const std::string& value) {
  return SetValue(key, name, RegValue{RegType::Sz, value});
}

std::string ProfileStore::LastError() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lastError_;
}

std::string AppProfileKey(const std::string& section) {
  return std::string("Software\\") + kRegistryKey + "\\" + kApplicationName + "\\" + section;
}

int32_t GetProfileInt(const std::string& section, const std::string& key, int32_t def) {
  return ProfileStore::Instance().GetInt(AppProfileKey(section), key, def);
}

std::string GetProfileString(const std::string& section, const std::string& key, const std::string& def) {
  return ProfileStore::Instance().GetString(AppProfileKey(section), key, def);
}

bool WriteProfileInt(const std::string& section, const std::string& key, int32_t value) {
  return ProfileStore::Instance().WriteInt(AppProfileKey(section), key, value);
}

bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value) {
  return ProfileStore::Instance().WriteString(AppProfileKey(section), key, value);
}

}  // namespace platform
