#pragma once
// Makes course files. A CourseBuilder gathers named sub-files (raw bytes, chunk streams, books
// with their pages, the course settings) and writes them into a new compound course file with the
// same writer operations the authoring side uses: the compound file is created with its geometry,
// each sub-file is created and written, and every chunk goes out with its CRC brought up to date.
// It is test tooling: fixtures of every test and the sample course are made this way.
#include <cstdint>
#include <string>
#include <vector>

#include "coursebuilder/CourseParts.h"
#include "storage/DataChunk.h"
#include "storage/Guid.h"

namespace coursebuilder {

struct Geometry {
  int32_t slots = 4096;
  int32_t sectors = 16384;
  int32_t sectorSize = 2048;
};

// A sub-file larger than this, given by a file on disk, is not held in memory: the file is read
// in pieces as the course is written, so that a large clip builds in little memory.
inline constexpr uint64_t kStreamedSubfileSize = 4u << 20;
// How much of a streamed file is held, for the checks that look at a file's first bytes.
inline constexpr size_t kStreamedSubfileHead = 64u << 10;
// The most bytes a sub-file holds: its length is a signed 32-bit number in the course's directory.
inline constexpr uint64_t kMaxSubfileSize = INT32_MAX;
// Why a sub-file of size bytes cannot be written ("" when it can), naming the limit.
std::string SubfileSizeRefusal(const std::string& name, uint64_t size);

struct Subfile {
  std::string name;
  // Every byte; for a file streamed from disk, only its first ones (kStreamedSubfileHead).
  std::string bytes;
  // The file on disk a streamed sub-file is read from at writing time, and its length; empty for a
  // sub-file held whole.
  std::string source = {};
  uint64_t sourceSize = 0;
  // The description's line that added it; 0 when no line did (the automatic book list).
  int line = 0;

  uint64_t Size() const { return source.empty() ? bytes.size() : sourceSize; }
};

class CourseBuilder {
 public:
  // A geometry given here is kept as it is; without one, the file gets the default geometry, or
  // as many slots and sectors as its sub-files take when that is more.
  void SetGeometry(const Geometry& geometry) { m_geometry = geometry, m_geometryGiven = true; }
  const Geometry& GetGeometry() const { return m_geometry; }
  bool GeometryGiven() const { return m_geometryGiven; }
  // The geometry the file is written with.
  Geometry WrittenGeometry() const;

  // Each Add fails (false, reason in Error()) for a name that is empty, longer than the 255
  // bytes a directory record holds, holds a NUL byte or was added before, for more bytes than
  // kMaxSubfileSize and for a chunk still named "UNDEF". Sub-files are written in the order they
  // were added, each with the line last set.
  bool AddSubfile(const std::string& name, std::string bytes);
  // A sub-file holding the file at path, of size bytes, read from there when the course is
  // written (the file must keep that length until then).
  bool AddFileSubfile(const std::string& name, const std::string& path, uint64_t size, std::string head);
  bool AddChunkStream(const std::string& name, const std::vector<CDataChunk>& chunks);
  // "CourseSettings.cfg" with one CRS_CFG chunk.
  bool AddCourseSettings(const CourseSettingsDef& settings);
  // The book file and the file of every page that has one.
  bool AddBook(const BookDef& book);
  // One page file alone, for the given book id.
  bool AddPage(const PageDef& page, int32_t bookId);

  // The description's line the sub-files added from now on come from (0: none).
  void SetLine(int line) { m_line = line; }

  // Unless turned off or a "NAV.LST" was added, the book list of the books added is written
  // after everything else.
  void SetAutoBookList(bool on) { m_autoBookList = on; }

  // Every sub-file as it will be written, the automatic book list included.
  std::vector<Subfile> Subfiles() const;

  // Creates the course file at path (replacing what is there). On failure the reason is in
  // error, and a half-written file is removed.
  bool Write(const std::string& path, std::string& error) const;

  const std::string& Error() const { return m_error; }

  // A page whose words no word index made afterwards takes (a test's certificate, which the Index
  // would otherwise offer to every learner), by its book id and GUID.
  void LeaveOutOfWordIndexes(int32_t bookId, const CGuid& guid) { m_unindexed.emplace_back(bookId, guid); }
  bool IsLeftOutOfWordIndexes(int32_t bookId, const CGuid& guid) const {
    for (const auto& page : m_unindexed)
      if (page.first == bookId && page.second == guid) return true;
    return false;
  }

 private:
  bool Fail(const std::string& reason);
  bool CheckName(const std::string& name);

  Geometry m_geometry;
  bool m_geometryGiven = false;
  std::vector<Subfile> m_subfiles;
  std::vector<std::string> m_bookFiles;
  bool m_autoBookList = true;
  int m_line = 0;
  std::string m_error;
  std::vector<std::pair<int32_t, CGuid>> m_unindexed;
};

// The largest geometry a course file is written with: no course needs more slots or sectors
// (the player reads both tables whole whenever it opens the course, and the builder writes them
// whole), and the player opens no course of larger sectors.
inline constexpr int32_t kMaxGeometrySlots = 65536;
inline constexpr int32_t kMaxGeometrySectors = 4194304;
inline constexpr int32_t kMaxGeometrySectorSize = 16 * 1024 * 1024;
// Why a geometry is larger than the largest ("" when it is not).
std::string GeometryTooLarge(const Geometry& geometry);

// The sectors of sectorSize bytes that the sub-files take in a compound file, the directory's
// records included.
int64_t SectorsNeeded(const std::vector<Subfile>& subfiles, int32_t sectorSize);

// Why the sub-files do not fit the geometry ("" when they do): the slots or sectors they need
// and the geometry that holds them.
std::string GeometryShortfall(const std::vector<Subfile>& subfiles, const Geometry& geometry);

// The most bytes a course file written with geometry takes for these sub-files: its header, its
// slot and chain tables and the sectors they need (sectors are given out from the first on).
uint64_t CourseFileSize(const std::vector<Subfile>& subfiles, const Geometry& geometry);

// The longest sub-file name a directory record holds.
inline constexpr size_t kMaxSubfileName = 255;

}  // namespace coursebuilder
