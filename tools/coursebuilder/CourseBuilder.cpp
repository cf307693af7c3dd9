#include "coursebuilder/CourseBuilder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "storage/PmtFile.h"

namespace coursebuilder {

namespace {

bool ParseEpoch(const char* text, int64_t& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (errno || *end || v < 0 || v > INT32_MAX) return false;
  out = v;
  return true;
}

}  // namespace

bool CourseBuilder::Fail(const std::string& reason) {
  m_error = reason;
  return false;
}

bool CourseBuilder::CheckName(const std::string& name) {
  if (name.empty()) return Fail("a sub-file needs a name");
  if (name.size() > kMaxSubfileName)
    return Fail("the sub-file name \"" + name.substr(0, 40) + "...\" is longer than " +
                std::to_string(kMaxSubfileName) + " bytes");
  if (name.find('\0') != std::string::npos) return Fail("a sub-file name holds a NUL byte");
  for (const Subfile& s : m_subfiles)
    if (s.name == name) return Fail("the sub-file \"" + name + "\" is given twice");
  return true;
}

bool CourseBuilder::AddSubfile(const std::string& name, std::string bytes) {
  if (!CheckName(name)) return false;
  m_subfiles.push_back({name, std::move(bytes)});
  return true;
}

bool CourseBuilder::AddChunkStream(const std::string& name, const std::vector<CDataChunk>& chunks) {
  std::string bytes, error;
  if (!ChunkStreamBytes(chunks, bytes, &error)) return Fail(error + " in \"" + name + "\"");
  return AddSubfile(name, std::move(bytes));
}

bool CourseBuilder::AddCourseSettings(const CourseSettingsDef& settings) {
  return AddChunkStream(kCourseSettingsName, {MakeCourseSettingsChunk(settings)});
}

bool CourseBuilder::AddPage(const PageDef& page, int32_t bookId) {
  std::string bytes, error;
  std::string name = PageFileName(bookId, page.guid);
  if (!PageFileBytes(page, bookId, bytes, &error)) return Fail(error + " in \"" + name + "\"");
  return AddSubfile(name, std::move(bytes));
}

bool CourseBuilder::AddBook(const BookDef& book) {
  if (!AddChunkStream(book.fileName, {MakeBookChunk(book)})) return false;
  m_bookFiles.push_back(book.fileName);
  for (const PageDef& page : book.pages)
    if (page.writeFile && !AddPage(page, page.bookId ? *page.bookId : book.bookId)) return false;
  return true;
}

std::vector<Subfile> CourseBuilder::Subfiles() const {
  std::vector<Subfile> all = m_subfiles;
  bool listed = std::any_of(all.begin(), all.end(), [](const Subfile& s) { return s.name == kBookListName; });
  if (m_autoBookList && !listed && !m_bookFiles.empty()) all.push_back({kBookListName, BookListText(m_bookFiles)});
  return all;
}

bool CourseBuilder::Write(const std::string& path, std::string& error) const {
  auto fail = [&](const std::string& reason) {
    error = reason;
    ::unlink(path.c_str());
    return false;
  };
  const Geometry& g = m_geometry;
  if (g.slots <= 0 || g.sectors <= 0 || g.sectorSize <= 0)
    return fail("the geometry needs positive slot and sector counts and a positive sector size");
  std::vector<Subfile> subfiles = Subfiles();
  // One slot is the directory's.
  if (subfiles.size() >= static_cast<size_t>(g.slots))
    return fail(std::to_string(subfiles.size()) + " sub-files do not fit " + std::to_string(g.slots) + " slots");

  // A build that must come out byte for byte the same stamps every sub-file with the time the
  // environment gives, as reproducible builds do.
  int64_t stamp = 0;
  bool stampTime = ParseEpoch(std::getenv("SOURCE_DATE_EPOCH"), stamp);

  CPmtFile file;
  if (!file.Create(path, g.slots, g.sectors, g.sectorSize)) return fail("cannot create " + path);
  if (!file.OpenFile(path, 1) || !file.LoadTables()) return fail("cannot open " + path + " after creating it");
  for (const Subfile& s : subfiles) {
    CPmtSubfile sub(&file);
    if (!sub.Create(s.name)) return fail("cannot create the sub-file \"" + s.name + "\" (is the file full?)");
    if (s.bytes.size() > UINT32_MAX) return fail("the sub-file \"" + s.name + "\" is too large");
    uint32_t n = static_cast<uint32_t>(s.bytes.size());
    if (n && sub.Write(s.bytes.data(), n) != n)
      return fail("cannot write the sub-file \"" + s.name + "\" (is the file full?)");
    if (stampTime) sub.SetTime(stamp);
    sub.Close();
  }
  if (!file.Close()) return fail("cannot close " + path);
  return true;
}

}  // namespace coursebuilder
