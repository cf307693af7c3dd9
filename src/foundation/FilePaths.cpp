/*
 * Splits and joins paths, finds files by wildcard or without regard to case, copies byte ranges
 * and switches the working folder. The functions that replace or extract parts of a path build on
 * SplitPath, and those that ask whether a file exists, its time or its size go through Find, so
 * they accept a pattern and use its first match. Splitting accepts both slash kinds, while Find
 * separates folders at '/' alone. ChangeDirectory and RestoreDirectory share one saved folder for
 * the whole process and must be called in that order. Failures are reported through return values,
 * in some cases with a message box as well.
 */
#include "foundation/FilePaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/Ascii.h"
#include "platform/MessageBox.h"

namespace fs = std::filesystem;

namespace {

// Message numbers of this file's call sites.
constexpr uint32_t kMsgChangeDir = 211801;
constexpr uint32_t kMsgRestoreDir = 211802;

// This is both the buffer size and the largest single read in CopyFileRange, so a chunk must not
// exceed it.
constexpr size_t kCopyChunk = 32700;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// '*' any run of characters, '?' any one character, letters compared without case.
bool MatchWildcard(const char* p, const char* n) {
  // star is the last '*' seen and resume the place in the name where its run ends for now. On a
  // mismatch the run grows by one character and matching restarts after the star. For "a*bc" and
  // "abbc" the empty run fails at the second 'b'; with a run of one 'b' the rest matches. Going
  // back to the last star is enough, as earlier ones need no other length.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p == '?' || (*p && ascii::ToLower(*p) == ascii::ToLower(*n))) {
      ++p;
      ++n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  // The name is used up, so nothing but stars may be left: "ab*" matches "ab", but "ab?" does not.
  return *p == '\0';
}

// For "read*.*" and "readme" the plain match fails for want of a dot, and the second try with
// "read*" succeeds.
bool MatchName(const std::string& pattern, const std::string& name) {
  if (MatchWildcard(pattern.c_str(), name.c_str())) return true;
  // A trailing ".*" also matches names without an extension ("*.*" matches every name).
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos)
    return MatchWildcard(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  return false;
}

// Names equal but for case keep one order: the plain byte order decides between them.
bool LessNoCase(const std::string& a, const std::string& b) {
  // Without the tie break, "A" and "a" would count as equal and could come out of the sort in
  // either order, so the first match could vary.
  const int order = ascii::CompareNoCase(a, b);
  return order != 0 ? order < 0 : a < b;
}

struct Match {
  std::string path;  // folder of the pattern + name
  std::string name;
};

// The finder: every entry that the pattern names, sorted by name; at most one when firstOnly.
std::vector<Match> Find(const std::string& pattern, bool firstOnly) {
  // Wildcards work in the last component alone; the folder part is used as written and keeps its
  // slash, so "a/b*.txt" gives "a/" and "b*.txt".
  std::vector<Match> out;
  if (pattern.empty()) return out;
  size_t slash = pattern.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  std::string last = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  // A pattern ending in '/' names no entry and finds nothing.
  if (last.empty()) return out;
  // A plain name is looked up directly, so the file system's own rules on case apply. stat follows
  // links, so a link to nothing is not found here, whereas the wildcard scan goes by directory
  // entries.
  if (!HasWildcards(last)) {
    struct stat st{};
    if (::stat(pattern.c_str(), &st) == 0) out.push_back({pattern, last});
    return out;
  }
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return out;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (MatchName(last, name)) out.push_back({folder + name, name});
  }
  ::closedir(dir);
  // readdir returns entries in no fixed order, so the cut to one match has to come after the sort.
  std::sort(out.begin(), out.end(), [](const Match& a, const Match& b) { return LessNoCase(a.name, b.name); });
  if (firstOnly && out.size() > 1) out.resize(1);
  return out;
}

bool StatOf(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

// Owns one descriptor. Copying is disabled because two owners would close the same number twice.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes and reports whether the last writes reached the file.
  bool close() {
    // The member is cleared first so that the destructor does not close the number again, even
    // when close fails. With nothing open the result is true.
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_ = -1;
};

// Repeats a read that a signal interrupted; otherwise returns the count, 0 at end of file or a
// negative value on error.
ssize_t ReadSome(int fd, char* buffer, size_t n) {
  for (;;) {
    ssize_t got = ::read(fd, buffer, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// write may take just part of the data, so the rest is offered again. A length of 0 succeeds
// without a call, which the last round of CopyFileRange relies on.
bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t done = ::write(fd, data, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

// The folder ChangeDirectory left, for RestoreDirectory.
std::string& SavedDirectory() {
  // There is one saved folder, just as the working folder belongs to the whole process. Access is
  // not locked.
  static std::string saved;
  return saved;
}

}  // namespace

// ---- the running program --------------------------------------------------------------------

std::string GetProgramPath() {
  // The link leads to the running executable; an empty string means it could not be read.
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

// The result keeps its trailing slash, so a file name can be appended directly. It is empty when
// the program path is unknown.
std::string GetProgramDirectory() {
  std::string path = GetProgramPath();
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// ---- splitting and joining ------------------------------------------------------------------

PathParts SplitPath(const std::string& path) {
  // The dot is searched for after the last separator, so dots in folder names do not count.
  // "/x/a.tar.gz" gives dir "/x/", name "a.tar" and ext ".gz"; ".profile" gives an empty name and
  // ext ".profile". The drive is not set here.
  PathParts parts;
  size_t sep = path.find_last_of("/\\");
  std::string rest = path;
  if (sep != std::string::npos) {
    parts.dir = path.substr(0, sep + 1);
    rest = path.substr(sep + 1);
  }
  size_t dot = rest.rfind('.');
  if (dot == std::string::npos) {
    parts.name = rest;
  } else {
    parts.name = rest.substr(0, dot);
    parts.ext = rest.substr(dot);
  }
  return parts;
}

// A slash or dot is added just where it is missing, so "/x" and "/x/" give the same result, as do
// "txt" and ".txt". An empty dir gets no slash, which keeps a bare name relative.
std::string MakePath(const std::string& drive, const std::string& dir, const std::string& name,
                     const std::string& ext) {
  std::string out = drive + dir;
  if (!dir.empty() && !IsSeparator(dir.back())) out += '/';
  out += name;
  if (!ext.empty()) {
    if (ext.front() != '.') out += '.';
    out += ext;
  }
  return out;
}

// A null part keeps what the path has, while an empty string removes it: ext "" turns "/x/a.txt"
// into "/x/a". With out null the path itself is rewritten.
void ReplacePathParts(std::string& path, std::string* out, const char* drive, const char* dir, const char* name,
                      const char* ext) {
  PathParts p = SplitPath(path);
  if (drive) p.drive = drive;
  if (dir) p.dir = dir;
  if (name) p.name = name;
  if (ext) p.ext = ext;
  (out ? *out : path) = MakePath(p.drive, p.dir, p.name, p.ext);
}

std::string GetPathExtension(const std::string& path) { return SplitPath(path).ext; }

void GetPathExtension(const std::string& path, std::string& ext) { ext = SplitPath(path).ext; }

// An empty folder yields "/name", a path from the root; FindParts tests for that case before it
// calls this.
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

void GetPathFileName(std::string& path) {
  PathParts p = SplitPath(path);
  path = p.name + p.ext;
}

void GetPathTitle(std::string& path) { path = SplitPath(path).name; }

// The trailing separator is dropped unless it is the whole folder: "/a/b" becomes "/a", but "/a"
// becomes "/". A bare name becomes empty.
void GetPathDirectory(std::string& path) {
  PathParts p = SplitPath(path);
  std::string dir = p.drive + p.dir;
  if (dir.size() > 1 && IsSeparator(dir.back())) dir.pop_back();
  path = dir;
}

// out1 is assigned before the second join, so it must not be the same string as prefix2 or suffix.
void JoinWithSuffix(std::string& out1, const std::string& prefix1, std::string& out2, const std::string& prefix2,
                    const std::string& suffix) {
  out1 = prefix1 + suffix;
  out2 = prefix2 + suffix;
}

// out1 must not be the same string as c or d, which are read after it is assigned.
void JoinPairs(std::string& out1, const std::string& a, const std::string& b, std::string& out2,
               const std::string& c, const std::string& d) {
  out1 = a + b;
  out2 = c + d;
}

// ---- finding files --------------------------------------------------------------------------

namespace {

// The entry the parts from i on name below at ("" for the working folder); see FindPathAnyCase.
std::string FindParts(const std::string& at, const std::vector<std::string>& parts, size_t i, bool folders) {
  // Each level of recursion settles one part, trying the exact spelling first and then the others
  // in byte order. A choice that leads nowhere is given up: if both "Data" and "data" exist and
  // just the second holds x.txt, "Data/x.txt" finds "data/x.txt". parts must not be empty.
  const bool last = i + 1 == parts.size();
  auto follow = [&](const std::string& name) -> std::string {
    const std::string path = at.empty() ? name : JoinPath(at, name);
    struct stat st{};
    if (!StatOf(path, st)) return std::string();
    // The last part may be a folder when folders is set; an earlier part must be one, or the
    // search cannot go on below it.
    if (last) return folders || !S_ISDIR(st.st_mode) ? path : std::string();
    return S_ISDIR(st.st_mode) ? FindParts(path, parts, i + 1, folders) : std::string();
  };
  std::string found = follow(parts[i]);
  if (!found.empty() || parts[i] == "." || parts[i] == "..") return found;
  DIR* dir = ::opendir(at.empty() ? "." : at.c_str());
  if (!dir) return std::string();
  // Names are collected and the directory closed before going deeper, so the recursion holds no
  // directory open.
  std::vector<std::string> alike;
  while (const dirent* e = ::readdir(dir))
    if (parts[i] != e->d_name && ascii::EqualNoCase(e->d_name, parts[i])) alike.push_back(e->d_name);
  ::closedir(dir);
  std::sort(alike.begin(), alike.end());
  for (const std::string& other : alike)
    if (!(found = follow(other)).empty()) return found;
  return std::string();
}

}  // namespace

std::string FindPathAnyCase(const std::string& folder, const std::string& relative, bool folders) {
  std::vector<std::string> parts;
  size_t from = 0;
  // At the end sep is set to the length, so from becomes length + 1 and the loop stops. Empty
  // parts are dropped: "/a//b" gives "a" and "b", still looked up below folder.
  while (from <= relative.size()) {
    size_t sep = relative.find_first_of("/\\", from);
    if (sep == std::string::npos) sep = relative.size();
    if (sep > from) parts.push_back(relative.substr(from, sep - from));
    from = sep + 1;
  }
  if (parts.empty()) return std::string();
  return FindParts(folder, parts, 0, folders);
}

// Any folder in name is cut off first, so "sub/a.txt" looks for "a.txt" directly in folder.
std::string FindFileBeside(const std::string& folder, const std::string& name) {
  std::string file = name;
  GetPathFileName(file);
  if (file.empty() || file == "." || file == "..") return std::string();
  return FindPathAnyCase(folder, file, false);
}

// Folders count as well, and a pattern exists when at least one entry matches it.
BOOL FileExists(const std::string& path) { return Find(path, true).empty() ? 0 : 1; }

BOOL GetFileCreationTime(const std::string& path, int64_t& time) {
  std::vector<Match> m = Find(path, true);
  if (m.empty()) return 0;
  struct statx stx{};
  if (::statx(AT_FDCWD, m[0].path.c_str(), 0, STATX_BTIME | STATX_MTIME, &stx) != 0) return 0;
  // Not every file system records a creation time. The returned mask says whether it is there;
  // otherwise the modification time is used.
  time = (stx.stx_mask & STATX_BTIME) ? stx.stx_btime.tv_sec : stx.stx_mtime.tv_sec;
  return 1;
}

// Returns -1 when nothing is found, as 0 is the size of an empty file.
int64_t GetFindFileSize(const std::string& path) {
  std::vector<Match> m = Find(path, true);
  struct stat st{};
  if (m.empty() || !StatOf(m[0].path, st)) return -1;
  return static_cast<int64_t>(st.st_size);
}

// No match gives a null pointer, not an empty list, so callers must test it before use.
std::unique_ptr<std::vector<std::string>> ListFiles(const std::string& pattern) {
  std::vector<Match> m = Find(pattern, false);
  if (m.empty()) return nullptr;
  auto list = std::make_unique<std::vector<std::string>>();
  for (Match& e : m) list->push_back(std::move(e.path));
  return list;
}

// Results are added to files without clearing it, so several patterns can be gathered in one list.
void ListPlainFiles(const std::string& pattern, std::vector<std::string>& files) {
  for (Match& e : Find(pattern, false)) {
    struct stat st{};
    // Dropping names with a leading dot also removes "." and "..", which the wildcard scan can
    // return. Find never yields an empty name, so front() is valid.
    if (e.name.front() == '.' || !StatOf(e.path, st) || S_ISDIR(st.st_mode)) continue;
    files.push_back(std::move(e.path));
  }
}

// ---- long and short names -------------------------------------------------------------------

BOOL MakeShortPath(std::string& path) {
  // Takes paths from the root alone. Each component must exist and is replaced by the name Find
  // reports; path changes just when the whole walk succeeds. "//usr//lib/" becomes "/usr/lib/".
  if (path.empty() || path.front() != '/') return 0;
  std::string result = "/";
  size_t pos = 1;
  while (pos < path.size()) {
    size_t next = path.find('/', pos);
    std::string component = path.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    pos = next == std::string::npos ? path.size() : next + 1;
    if (component.empty()) continue;  // doubled separator
    std::vector<Match> m = Find(result + component, true);
    if (m.empty()) return 0;
    result += m[0].name;
    if (next != std::string::npos) result += '/';
  }
  path = result;
  return 1;
}

// There are no short names to expand: the long form is found the same way.
BOOL MakeLongPath(std::string& path) { return MakeShortPath(path); }

// Works on a copy, so shortPath keeps its value on failure.
BOOL GetShortPath(const std::string& path, std::string& shortPath) {
  std::string p = path;
  if (!MakeShortPath(p)) return 0;
  shortPath = p;
  return 1;
}

// Always returns 1; a path that cannot be resolved is handed back as given.
BOOL GetLongPath(const std::string& path, std::string& longPath) {
  std::string p = path;
  longPath = MakeLongPath(p) ? p : path;
  return 1;
}

// ---- copying and seeking --------------------------------------------------------------------

BOOL CopyFileRange(const std::string& source, int64_t sourceOffset, int64_t count, const std::string& dest,
                   int64_t destOffset) {
  // Copying a file onto itself would destroy it; the same file may hide behind two names.
  if (source == dest) return 0;
  // Equal device and inode numbers mean one file, whether reached by a hard link or a symbolic
  // one. This has to run before the open below, which may empty the destination.
  struct stat s1{}, s2{};
  if (StatOf(source, s1) && StatOf(dest, s2) && s1.st_dev == s2.st_dev && s1.st_ino == s2.st_ino) return 0;

  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.ok()) return 0;
  // Offset 0 creates the destination or empties it. Any other offset writes into an existing file
  // and keeps the rest of its content; a missing file is then an error.
  int flags = destOffset != 0 ? O_RDWR : (O_RDWR | O_CREAT | O_TRUNC);
  Fd out(::open(dest.c_str(), flags | O_CLOEXEC, 0666));
  if (!out.ok()) {
    platform::ShowMessageBox({"Copy File", FormatMessageText("Can't create %s.", dest.c_str()), platform::kMbIconStop});
    return 0;
  }
  if (::lseek(in.get(), sourceOffset, SEEK_SET) < 0 || ::lseek(out.get(), destOffset, SEEK_SET) < 0) return 0;

  std::vector<char> buffer(kCopyChunk);
  int64_t chunk = kCopyChunk;
  ssize_t got = 1;
  // A count of 70000 is read in chunks of 32700, 32700 and 4600; the next round sets chunk to 0
  // and ends the loop. A negative count copies up to the end of the source.
  while (got > 0 && chunk != 0) {
    if (count < chunk) chunk = count;
    // This must follow the line above, which makes chunk negative for a negative count; here it
    // becomes a full chunk again.
    if (count < 0 || count > static_cast<int64_t>(kCopyChunk)) chunk = kCopyChunk;
    got = chunk > 0 ? ReadSome(in.get(), buffer.data(), static_cast<size_t>(chunk)) : 0;
    if (got < 0) return 0;
    if (!WriteAll(out.get(), buffer.data(), static_cast<size_t>(got))) return 0;
    count -= chunk;
  }
  // Closing explicitly lets a late write error reach the caller; the destructor would drop it.
  return out.close() ? 1 : 0;
}

// method is 0 for the start, 1 for the current position and 2 for the end; other values return -1.
int64_t SeekFileDescriptor(int fd, int64_t distance, int method) {
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (fd < 0 || method < 0 || method > 2) return -1;
  off_t pos = ::lseek(fd, static_cast<off_t>(distance), kWhence[method]);
  return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

// ---- current folder -------------------------------------------------------------------------

BOOL ChangeDirectory(const std::string& path) {
  // The current folder is saved before the change, even if the change then fails, and an empty
  // path just saves it. A second call overwrites the first, so there is one level to go back.
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  SavedDirectory() = ec ? std::string() : here.string();
  if (path.empty()) return 1;
  if (::chdir(path.c_str()) == 0) return 1;
  AppMessageBoxF(kMsgChangeDir, platform::kMbIconStop, "Can't change directory to %s:", path.c_str());
  return 0;
}

void RestoreDirectory() {
  // The saved folder is not cleared, so a repeated call goes there again. It is empty before the
  // first ChangeDirectory or when the folder could not be determined, and then nothing happens.
  const std::string& saved = SavedDirectory();
  if (saved.empty()) return;
  if (::chdir(saved.c_str()) != 0)
    AppMessageBoxF(kMsgRestoreDir, platform::kMbIconStop, "Can't change directory to %s:", saved.c_str());
}
