/*
 * Gathers the sub-files of a course and writes them into one compound file. The Add methods turn
 * pages, books and settings into bytes, check name and size, and append to m_subfiles; on failure
 * they leave the reason in m_error and return false. Write then takes the list from Subfiles(),
 * which may add the book list, fixes the geometry, and creates and fills the sub-files one after
 * another. Large files are not held in memory: their path and size are kept, and their content is
 * copied during Write.
 */
#include "coursebuilder/CourseBuilder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "storage/PmtFile.h"

namespace coursebuilder {

namespace {

// Accepts a decimal number from 0 to INT32_MAX with nothing behind it. An unset or empty variable
// gives false and leaves out alone. errno is cleared first because strtoll reports overflow
// through it and does not reset it on success.
bool ParseEpoch(const char* text, int64_t& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (errno || *end || v < 0 || v > INT32_MAX) return false;
  out = v;
  return true;
}

// Copies a streamed sub-file's file into sub a piece at a time; why it could not ("" when done),
// errno holding the system's reason where there is one.
std::string CopyFileInto(const Subfile& s, CPmtSubfile& sub, const std::string& path) {
  const std::string what = "the sub-file \"" + s.name + "\" from " + s.source;
  errno = 0;
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the fstat
  // check below then refuses whatever is not a regular file.
  const int fd = ::open(s.source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "cannot read " + what;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // The refusal is not a system error, so errno is cleared lest the caller add an unrelated
    // reason to the message.
    errno = 0;
    return "cannot read " + what + ": it is not a file";
  }
  std::vector<char> piece(1u << 20);
  // Copies exactly the size recorded when the sub-file was added, the size the geometry was worked
  // out from. Bytes appended to the file since then are left out, and a file that has shrunk is an
  // error.
  uint64_t left = s.sourceSize;
  std::string why;
  while (left > 0 && why.empty()) {
    errno = 0;
    const ssize_t got = ::read(fd, piece.data(), static_cast<size_t>(std::min<uint64_t>(left, piece.size())));
    // A read interrupted by a signal has delivered nothing, so it is repeated with left unchanged.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = 0;
      why = "cannot read " + what + (got == 0 ? " (it became shorter while the course was built)" : "");
      break;
    }
    errno = 0;
    if (sub.Write(piece.data(), static_cast<uint32_t>(got)) != static_cast<uint32_t>(got))
      why = "cannot write " + what + " into " + path;
    left -= static_cast<uint64_t>(got);
  }
  // Saved across close, which may change errno; the caller puts the system's reason for it behind
  // the text returned here.
  const int err = errno;
  ::close(fd);
  errno = err;
  return why;
}

}  // namespace

// Rounds each sub-file up to whole sectors, as sectors are not shared: with 512-byte sectors, 513
// bytes take 2 and an empty sub-file takes none. A sector size that is not positive gives
// INT64_MAX instead of a division by zero.
int64_t SectorsNeeded(const std::vector<Subfile>& subfiles, int32_t sectorSize) {
  if (sectorSize <= 0) return INT64_MAX;
  const auto sectors = [sectorSize](uint64_t bytes) {
    return static_cast<int64_t>((bytes + static_cast<uint64_t>(sectorSize) - 1) / static_cast<uint64_t>(sectorSize));
  };
  // The directory holds its first record, one a sub-file and the end record behind them.
  int64_t need = sectors((static_cast<uint64_t>(subfiles.size()) + 2) * kPmtDirRecordSize);
  for (const Subfile& s : subfiles) need += sectors(s.Size());
  return need;
}

// Adds the header, a 4-byte entry for each slot and sector of the geometry, and the sectors the
// content needs. Spare sectors count through their table entries, not their data. Negative values
// are raised to 0 before the casts, which would otherwise make them huge.
uint64_t CourseFileSize(const std::vector<Subfile>& subfiles, const Geometry& g) {
  const int64_t sectors = std::max<int64_t>(SectorsNeeded(subfiles, g.sectorSize), 0);
  return kPmtHeaderSize + 4 * (static_cast<uint64_t>(std::max(g.slots, 0)) + static_cast<uint64_t>(std::max(g.sectors, 0))) +
         static_cast<uint64_t>(sectors) * static_cast<uint64_t>(std::max(g.sectorSize, 0));
}

std::string SubfileSizeRefusal(const std::string& name, uint64_t size) {
  if (size <= kMaxSubfileSize) return {};
  return "the sub-file \"" + name + "\" of " + std::to_string(size) + " bytes is too large: a sub-file holds at most " +
         std::to_string(kMaxSubfileSize) + " bytes (2 GiB less one byte)";
}

// Keeps the two constants equal at build time, since the refusal below names the builder's limit
// as the one the player opens.
static_assert(kMaxGeometrySectorSize == kPmtMaxSectorSize, "the largest sector the player opens");

// Checks upper limits only; whether the sub-files fit is GeometryShortfall's part. The first limit
// exceeded is reported, together with the whole largest geometry, so that one correction can cover
// all three numbers.
std::string GeometryTooLarge(const Geometry& g) {
  const std::string largest = " (the largest geometry is " + std::to_string(kMaxGeometrySlots) + " " +
                              std::to_string(kMaxGeometrySectors) + " " + std::to_string(kMaxGeometrySectorSize) + ")";
  if (g.sectorSize > kMaxGeometrySectorSize)
    return "a sector size of " + std::to_string(g.sectorSize) + " bytes is more than the " +
           std::to_string(kMaxGeometrySectorSize) + " (16 MiB) the player opens" + largest;
  if (g.slots > kMaxGeometrySlots)
    return std::to_string(g.slots) + " slots are more than any course needs, at most " +
           std::to_string(kMaxGeometrySlots) + largest;
  if (g.sectors > kMaxGeometrySectors)
    return std::to_string(g.sectors) + " sectors are more than any course needs (their table alone takes " +
           std::to_string(4 * static_cast<int64_t>(g.sectors)) + " bytes of the file), at most " +
           std::to_string(kMaxGeometrySectors) + largest;
  return {};
}

// Raises the given counts to what the sub-files need; if neither rises, they fit and the result is
// empty. Five sub-files in a geometry of 4 slots need 6, one of them for the directory.
std::string GeometryShortfall(const std::vector<Subfile>& subfiles, const Geometry& g) {
  // One slot is the directory's.
  const int64_t slots = std::max<int64_t>(g.slots, static_cast<int64_t>(subfiles.size()) + 1);
  const int64_t sectors = std::max<int64_t>(g.sectors, SectorsNeeded(subfiles, g.sectorSize));
  if (slots == g.slots && sectors == g.sectors) return {};
  // The counts are compared as 64-bit numbers, so a need beyond the 32-bit fields of the geometry
  // shows up here instead of wrapping.
  if (slots > INT32_MAX || sectors > INT32_MAX) return "the sub-files are too large for one course file";
  if (slots > kMaxGeometrySlots)
    return std::to_string(subfiles.size()) + " sub-files and the directory need " + std::to_string(slots) +
           " slots, more than the " + std::to_string(kMaxGeometrySlots) + " of the largest geometry";
  if (sectors > kMaxGeometrySectors)
    return "the sub-files need " + std::to_string(sectors) + " sectors of " + std::to_string(g.sectorSize) +
           " bytes, more than the " + std::to_string(kMaxGeometrySectors) +
           " of the largest geometry: write a larger sector size, or leave the geometry out and the builder sizes "
           "the file";
  // When both counts are short, the slots are named as the reason, but the geometry suggested
  // below carries both raised counts.
  const std::string need = slots > g.slots
                               ? std::to_string(subfiles.size()) + " sub-files and the directory need " +
                                     std::to_string(slots) + " slots, more than the geometry's " + std::to_string(g.slots)
                               : "the sub-files need " + std::to_string(sectors) + " sectors of " +
                                     std::to_string(g.sectorSize) + " bytes, more than the geometry's " +
                                     std::to_string(g.sectors);
  return need + ": write geometry " + std::to_string(slots) + " " + std::to_string(sectors) + " " +
         std::to_string(g.sectorSize) + ", or leave the geometry out and the builder sizes the file";
}

// A geometry from the description is returned as it stands, even if too small, and Write refuses
// it. Otherwise the counts in m_geometry are a lower bound and grow with the sub-files.
Geometry CourseBuilder::WrittenGeometry() const {
  if (m_geometryGiven) return m_geometry;
  const std::vector<Subfile> subfiles = Subfiles();
  Geometry g = m_geometry;
  // The upper bound makes the cast to 32 bits lossless. A need above it is cut to INT32_MAX, and
  // GeometryShortfall then notices the difference and refuses the course.
  g.slots = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(subfiles.size()) + 1, g.slots, INT32_MAX));
  g.sectors = static_cast<int32_t>(std::clamp<int64_t>(SectorsNeeded(subfiles, g.sectorSize), g.sectors, INT32_MAX));
  return g;
}

// The fixed false lets a caller record the reason and leave in one statement.
bool CourseBuilder::Fail(const std::string& reason) {
  m_error = reason;
  return false;
}

// Names are compared byte for byte, so two that differ in case count as different. The error for
// an overlong name quotes its first 40 bytes.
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
  if (std::string why = SubfileSizeRefusal(name, bytes.size()); !why.empty()) return Fail(why);
  // The empty source marks a sub-file whose content is all in bytes; Write tests for it to choose
  // between writing and copying. m_line is stored along with it.
  m_subfiles.push_back({name, std::move(bytes), {}, 0, m_line});
  return true;
}

// Keeps the path, the size and at most the first kStreamedSubfileHead bytes. The file is opened
// again in Write, so it must stay in place, and no shorter than size, until then.
bool CourseBuilder::AddFileSubfile(const std::string& name, const std::string& path, uint64_t size, std::string head) {
  if (!CheckName(name)) return false;
  if (std::string why = SubfileSizeRefusal(name, size); !why.empty()) return Fail(why);
  head.resize(std::min<uint64_t>(head.size(), kStreamedSubfileHead));
  m_subfiles.push_back({name, std::move(head), path, size, m_line});
  return true;
}

// The chunks are serialised before the name is checked, so an error in a chunk is reported ahead
// of a duplicate name.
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

// Stores the book's own chunk first and then its pages. The order of the calls becomes the order
// of m_bookFiles and so of the book list. Nothing is rolled back: if a page fails, the book and
// its earlier pages remain added.
bool CourseBuilder::AddBook(const BookDef& book) {
  if (!AddChunkStream(book.fileName, {MakeBookChunk(book)})) return false;
  m_bookFiles.push_back(book.fileName);
  // A page with writeFile unset gets no file here, and a page's own bookId takes precedence over
  // the book's in the file name and content.
  for (const PageDef& page : book.pages)
    if (page.writeFile && !AddPage(page, page.bookId ? *page.bookId : book.bookId)) return false;
  return true;
}

// Returns a copy and leaves m_subfiles unchanged. The book list is appended when it is switched
// on, there is at least one book, and no sub-file already has its name, so a list supplied by the
// description wins. WrittenGeometry and Write both call this, which makes the geometry count the
// list too.
std::vector<Subfile> CourseBuilder::Subfiles() const {
  std::vector<Subfile> all = m_subfiles;
  bool listed = std::any_of(all.begin(), all.end(), [](const Subfile& s) { return s.name == kBookListName; });
  if (m_autoBookList && !listed && !m_bookFiles.empty()) all.push_back({kBookListName, BookListText(m_bookFiles)});
  return all;
}

bool CourseBuilder::Write(const std::string& path, std::string& error) const {
  // The system's reason, where a call of the system failed (errno is cleared before each).
  auto fail = [&](const std::string& reason, int err = 0) {
    // The message is made before the unlink, which removes whatever is at path so that no
    // half-written course remains. This applies to refusals ahead of Create as well.
    error = reason + (err ? std::string(": ") + std::strerror(err) : std::string());
    ::unlink(path.c_str());
    return false;
  };
  const Geometry g = WrittenGeometry();
  // Comes before the other checks, as the sector arithmetic needs a positive sector size.
  if (g.slots <= 0 || g.sectors <= 0 || g.sectorSize <= 0)
    return fail("the geometry needs positive slot and sector counts and a positive sector size");
  if (m_geometryGiven)
    if (const std::string why = GeometryTooLarge(g); !why.empty()) return fail(why);
  std::vector<Subfile> subfiles = Subfiles();
  if (const std::string why = GeometryShortfall(subfiles, g); !why.empty()) return fail(why);

  // A build that must come out byte for byte the same stamps every sub-file with the time the
  // environment gives, as reproducible builds do.
  int64_t stamp = 0;
  // Without a valid value SetTime is not called further down.
  bool stampTime = ParseEpoch(std::getenv("SOURCE_DATE_EPOCH"), stamp);

  CPmtFile file;
  errno = 0;
  if (!file.Create(path, g.slots, g.sectors, g.sectorSize)) return fail("cannot create " + path, errno);
  // The new file is opened again and its slot and chain tables loaded before any sub-file is
  // created in it.
  if (!file.OpenFile(path, 1) || !file.LoadTables()) return fail("cannot open " + path + " after creating it", errno);
  for (const Subfile& s : subfiles) {
    CPmtSubfile sub(&file);
    errno = 0;
    if (!sub.Create(s.name)) return fail("cannot create the sub-file \"" + s.name + "\" in " + path, errno);
    // The book list made by Subfiles() has not passed through AddSubfile, so sizes are checked
    // again here, ahead of the cast to 32 bits below.
    if (std::string why = SubfileSizeRefusal(s.name, s.Size()); !why.empty()) return fail(why);
    if (s.source.empty()) {
      uint32_t n = static_cast<uint32_t>(s.bytes.size());
      errno = 0;
      // An empty sub-file is created but gets no Write call.
      if (n && sub.Write(s.bytes.data(), n) != n)
        return fail("cannot write the sub-file \"" + s.name + "\" into " + path, errno);
    } else if (std::string why = CopyFileInto(s, sub, path); !why.empty()) {
      return fail(why, errno);
    }
    // The time is set while the sub-file is still open, and it is closed before the next one is
    // created.
    if (stampTime) sub.SetTime(stamp);
    sub.Close();
  }
  errno = 0;
  // A failing Close counts as a failed build, and the file is removed like after any other error.
  if (!file.Close()) return fail("cannot close " + path, errno);
  return true;
}

}  // namespace coursebuilder
