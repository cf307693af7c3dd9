#include "storage/BookMark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "foundation/FilePaths.h"
#include "foundation/TraceChannel.h"
#include "platform/PrivateTemp.h"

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

std::string CBookMarkList::Encode(const std::vector<std::unique_ptr<CBookMark>>& marks) {
  corvane::ByteWriter out;
  const size_t n = marks.size() < 0xFFFF ? marks.size() : 0xFFFF;
  out.u16le(static_cast<uint16_t>(n));
  for (size_t i = 0; i < n; ++i) marks[i]->Store(out);
  return out.str();
}

BOOL CBookMarkList::LoadBookmarks() {
  if (m_strFileName.empty()) return 0;
  std::ifstream file(m_strFileName, std::ios::binary);
  if (!file) return 0;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  corvane::ByteReader in(bytes);
  // The marks before the damage are kept; the trace says where it is.
  const auto damaged = [&] {
    Trace("Bookmarks: %s damaged at %s", m_strFileName.c_str(), corvane::DamageWhere(in).c_str());
    return 0;
  };
  const uint16_t count = in.u16le();
  if (!in.ok()) return damaged();
  for (uint16_t i = 0; i < count; ++i) {
    auto mark = std::make_unique<CBookMark>();
    if (!mark->Load(in)) return damaged();
    m_bookmarks.push_back(std::move(mark));
  }
  return 1;
}

BOOL CBookMarkList::SaveBookmarks() const {
  if (m_strFileName.empty()) return 0;
  std::ofstream file(m_strFileName, std::ios::binary | std::ios::trunc);
  if (!file) return 0;
  const std::string bytes = Encode(m_bookmarks);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return file ? 1 : 0;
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
  const size_t slash = beside.find_last_of('/');
  const std::string name = slash == std::string::npos ? beside : beside.substr(slash + 1);
  return platform::PrivateTempPath(name);
}
