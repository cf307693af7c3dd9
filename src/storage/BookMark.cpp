#include "storage/BookMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/FilePaths.h"
#include "foundation/TraceChannel.h"
#include "platform/ReplaceFile.h"
#include "platform/UserData.h"

CBookMark::CBookMark() { m_guid.Create(); }

void WriteArchiveString(corvane::ByteWriter& out, const std::string& text) {
  const size_t n = text.size();
  if (n < 0xFF) {
    out.u8(static_cast<uint8_t>(n));
  } else if (n < 0xFFFE) {
    out.u8(0xFF);
    out.u16le(static_cast<uint16_t>(n));
  } else {
    out.u8(0xFF);
    out.u16le(0xFFFF);
    out.u32le(static_cast<uint32_t>(n));
  }
  out.bytes(text);
}

bool ReadArchiveString(corvane::ByteReader& in, std::string& text) {
  const size_t start = in.offset();
  uint64_t n = in.u8();
  if (n == 0xFF) {
    n = in.u16le();
    // A wide-character marker: not a form this file holds.
    if (n == 0xFFFE) return in.seek(start + 1) && in.invalid("wide-character text");
    if (n == 0xFFFF) n = in.u32le();
  }
  // Failing here keeps where the text would have started.
  if (!in.has(static_cast<size_t>(n))) return in.skip(static_cast<size_t>(n));
  text = std::string(in.bytes(static_cast<size_t>(n)));
  return in.ok();
}

void CBookMark::Store(corvane::ByteWriter& out) const {
  WriteArchiveString(out, m_strBookTitle);
  WriteArchiveString(out, m_strPageTitle);
  out.u32le(m_dwBookId);
  int32_t a, b, c, d;
  m_guid.GetAsInts(a, b, c, d);
  out.i32le(a);
  out.i32le(b);
  out.i32le(c);
  out.i32le(d);
}

bool CBookMark::Load(corvane::ByteReader& in) {
  std::string book, page;
  if (!ReadArchiveString(in, book) || !ReadArchiveString(in, page)) return false;
  uint32_t id = in.u32le();
  int32_t a = in.i32le(), b = in.i32le(), c = in.i32le(), d = in.i32le();
  if (!in.ok()) return false;
  m_strBookTitle = std::move(book);
  m_strPageTitle = std::move(page);
  m_dwBookId = id;
  m_guid.SetFromInts(a, b, c, d);
  return true;
}

namespace {

// A bookmark list holds at most 65,535 records of a few hundred bytes each; a file far larger is
// something else.
constexpr size_t kMostListBytes = size_t{16} << 20;
constexpr size_t kMostMarks = 0xFFFF;

// The bytes of the file: 1 when read, 0 when there is none, -1 when it cannot be read, is no
// plain file, or is too large to be a bookmark list.
int ReadListFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  struct stat st {};
  int result = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= kMostListBytes ? 1 : -1;
  char buffer[65536];
  while (result == 1) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || bytes.size() + static_cast<size_t>(n) > kMostListBytes) result = -1;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return result;
}

// Reads the marks of a list from its bytes (appended to marks when given, each also in its bytes
// to records); true when the bytes are one whole list and nothing after it.
bool ReadList(corvane::ByteReader& in, std::vector<std::unique_ptr<CBookMark>>* marks,
              std::vector<std::string>& records) {
  const uint16_t count = in.u16le();
  if (!in.ok()) return false;
  for (uint16_t i = 0; i < count; ++i) {
    auto mark = std::make_unique<CBookMark>();
    if (!mark->Load(in)) return false;
    corvane::ByteWriter record;
    mark->Store(record);
    records.push_back(record.str());
    if (marks) marks->push_back(std::move(mark));
  }
  return in.remaining() == 0;
}

// The bytes each mark is stored as, for as many as a file can count.
std::vector<std::string> Records(const std::vector<std::unique_ptr<CBookMark>>& marks) {
  std::vector<std::string> records;
  for (size_t i = 0; i < marks.size() && i < kMostMarks; ++i) {
    corvane::ByteWriter record;
    marks[i]->Store(record);
    records.push_back(record.str());
  }
  return records;
}

// What `from` holds beyond `than`, one for one, in the order of `from`.
std::vector<std::string> Beyond(const std::vector<std::string>& from, std::vector<std::string> than) {
  std::vector<std::string> extra;
  for (const std::string& record : from) {
    const auto match = std::find(than.begin(), than.end(), record);
    if (match == than.end())
      extra.push_back(record);
    else
      than.erase(match);
  }
  return extra;
}

// The folder of the bookmark file held exclusively, so that copies of the program write in turn.
class FolderLock {
 public:
  explicit FolderLock(const std::string& file) {
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

std::string CBookMarkList::Encode(const std::vector<std::unique_ptr<CBookMark>>& marks) {
  corvane::ByteWriter out;
  const size_t n = marks.size() < kMostMarks ? marks.size() : kMostMarks;
  out.u16le(static_cast<uint16_t>(n));
  for (size_t i = 0; i < n; ++i) marks[i]->Store(out);
  return out.str();
}

BOOL CBookMarkList::LoadBookmarks() {
  if (m_strFileName.empty()) return 0;
  m_loaded.clear();
  std::string bytes;
  const int got = ReadListFile(m_strFileName, bytes);
  m_read = got == 0 ? Read::noFile : Read::other;
  if (got <= 0) return 0;
  corvane::ByteReader in(bytes);
  const bool whole = ReadList(in, &m_bookmarks, m_loaded);
  if (whole) {
    m_read = Read::list;
    return 1;
  }
  // The marks before the damage are kept; the trace says where it is.
  if (!in.ok()) {
    Trace("Bookmarks: %s damaged at %s", m_strFileName.c_str(), corvane::DamageWhere(in).c_str());
    return 0;
  }
  // Whole marks with more behind them: read, but not the list this program would write.
  return 1;
}

BOOL CBookMarkList::SaveBookmarks() {
  if (m_strFileName.empty()) return 0;
  const std::vector<std::string> current = Records(m_bookmarks);
  const std::vector<std::string> added = Beyond(current, m_loaded);
  const std::vector<std::string> deleted = Beyond(m_loaded, current);
  if (m_read != Read::notYet && added.empty() && deleted.empty()) return 1;
  if (m_read == Read::other) return 0;

  FolderLock lock(m_strFileName);
  std::string bytes;
  const int got = ReadListFile(m_strFileName, bytes);
  std::vector<std::string> now;
  if (got < 0) return 0;
  if (got > 0) {
    corvane::ByteReader in(bytes);
    if (!ReadList(in, nullptr, now)) {
      Trace("Bookmarks: %s is no bookmark list; left as it is", m_strFileName.c_str());
      return 0;
    }
  }
  std::vector<std::string> result = current;
  if (m_read != Read::notYet) {
    // What another copy wrote since this one read the file stays.
    result = Beyond(now, deleted);
    result.insert(result.end(), added.begin(), added.end());
    if (result.size() > kMostMarks) result.resize(kMostMarks);
  }
  corvane::ByteWriter out;
  out.u16le(static_cast<uint16_t>(result.size()));
  for (const std::string& record : result) out.bytes(record);
  std::string error;
  if (!platform::ReplaceFileContents(m_strFileName, out.str(), platform::UmaskedMode(0666), error)) {
    Trace("Bookmarks: %s", error.c_str());
    return 0;
  }
  m_read = Read::list;
  m_loaded = std::move(result);
  return 1;
}

std::string BookMarkFileName(const std::string& coursePath) {
  if (coursePath.empty()) return "";
  // The extension gives way to BMK; a packaged copy's program has none and keeps its whole name,
  // so that two copies beside each other never share their bookmarks.
  std::string beside = coursePath;
  ReplacePathParts(beside, nullptr, nullptr, nullptr, nullptr, ".BMK");
  struct stat st;
  if (::stat(beside.c_str(), &st) == 0) return beside;
  // Probe whether the course folder takes a new file; the empty probe is removed again, since
  // the list is written only when the dialog closes.
  int fd = ::open(beside.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(beside.c_str());
    return beside;
  }
  return PrivateBookMarkFileName(coursePath);
}

std::string PrivateBookMarkFileName(const std::string& coursePath) {
  // The course as the file system knows it, so that another spelling of its path finds the same
  // list; a folder that is not there (any more) is taken as written.
  std::error_code ec;
  std::filesystem::path where = std::filesystem::absolute(coursePath, ec);
  if (ec) return "";
  const std::filesystem::path real = std::filesystem::weakly_canonical(where, ec);
  where = ec ? where.lexically_normal() : real;
  const std::string whole = where.string();
  const std::string name = where.filename().string();
  if (name.empty() || name == "." || name == "..") return "";
  // A list lives as long as the course: never in the runtime folder, which is emptied at logout.
  const std::string data = platform::UserDataDir();
  if (data.empty()) return "";
  std::string folder = data + "/HalvenWorks";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    std::filesystem::create_directories(data, ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
  }
  folder += "/bookmarks";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
  // Only a real folder of this user, shut to everyone else, holds the lists.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "";
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  if (!ok) return "";
  // Two courses of one name in two folders keep their lists apart: the whole file name, then a
  // hash of the whole path.
  uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
  for (unsigned char c : whole) hash = (hash ^ c) * 1099511628211ull;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  // A name the file system takes: a long course name is cut, the hash keeps it apart.
  constexpr size_t kMaxKeptName = 200;
  std::string kept = name.substr(0, kMaxKeptName);
  return folder + "/" + kept + "-" + digits + ".BMK";
}
