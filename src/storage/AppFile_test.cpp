/*
 * Checks CAppFile through real temporary files: opening by mode, reading, line splitting, seeking,
 * writing, importing, embedded resources and RIFF chunk walking. Tests that need a course build a
 * small one with MakeCourse and load it into a CPmtFile, which is then passed to each open. Where
 * a test changes a course and checks it again, the writable CPmtFile leaves its scope first and a
 * read-only one loads the same path, so the second half sees what reached the file. Several loops
 * run identical expectations on a subfile and on a disk file, because callers must not notice the
 * difference.
 */
#include "storage/AppFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/ByteReader.h"
#include "storage/PmtTestCourse.h"
#include "storage/StorageTestSupport.h"
#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;
using pmttest::Geometry;
using pmttest::MakeCourse;
using pmttest::Subfiles;

using storagetest::Messages;

namespace {

// Reads from the current position, not from the start, until Read returns 0, so a test can seek
// first and check only the rest. The 1000-byte buffer is no multiple of the 512-byte sectors, so
// long reads stop and resume inside sectors.
std::string ReadAll(CAppFile& f) {
  std::string out;
  char buf[1000];
  for (size_t n; (n = f.Read(buf, sizeof buf)) > 0;) out.append(buf, n);
  return out;
}

// 512 sectors of 512 bytes make 262144 bytes in all. The import tests depend on this size: 100000
// bytes must fit and 400000 must not.
Geometry Small() {
  Geometry g;
  g.slots = 64;
  g.sectors = 512;
  g.sectorSize = 512;
  return g;
}

// A course file and a folder of disk files beside it.
struct Fixture {
  // Builds the course on disk but opens nothing. EXPECT is used because the ASSERT macros return
  // from the function, which a constructor does not allow.
  explicit Fixture(const Subfiles& subs) {
    dir = testenv::MakeTempDir("appfile");
    path = dir + "/course.vcc";
    EXPECT_TRUE(MakeCourse(path, subs, Small()));
  }
  // The caller owns pmt, so one test can load the same path several times, writable and then
  // read-only. The tables are read only if the open succeeded.
  bool Load(CPmtFile& pmt, bool writable) { return pmt.OpenFile(path, writable) && pmt.LoadTables(); }
  std::string dir, path;
};

}  // namespace

TEST(AppFile, Mode3PrefersTheSubfileThenFallsBackToDisk) {
  std::string dir = testenv::MakeTempDir("appfile");
  const std::string both = dir + "/both.txt", diskOnly = dir + "/disk.txt";
  testenv::WriteFileBytes(both, "from disk");
  testenv::WriteFileBytes(diskOnly, "only on disk");
  std::string course = dir + "/c.vcc";
  // The subfile's name is the full disk path, so one name can be answered from both places and the
  // content tells which one won.
  ASSERT_TRUE(MakeCourse(course, {{both, "from course"}}, Small()));
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(course, 0) && pmt.LoadTables());

  // A course names its disk files in Windows-1252: the file under the desktop's UTF-8 name (made
  // by the C library's converter), else one copied with the course's own bytes.
  const std::string picture = dir + "/Bild-\xFC.bmp", copied = dir + "/Alt-\xE4.bmp";
  // The course asks with the single byte FC; the file on disk carries the UTF-8 form, C3 BC.
  // Opening must convert the name to find it.
  testenv::WriteFileBytes(testenv::IconvCp1252ToUtf8(picture), "desktop's name");
  testenv::WriteFileBytes(copied, "author's bytes");
  struct Case { std::string name; std::string content; int modeAfter; bool subfile; };
  // The mode after opening records where the data came from: a subfile hit keeps kSubfileOrDisk,
  // while the fallback changes it to kDisk.
  const Case cases[] = {{both, "from course", CAppFile::kSubfileOrDisk, true},
                        {diskOnly, "only on disk", CAppFile::kDisk, false},
                        {picture, "desktop's name", CAppFile::kDisk, false},
                        {copied, "author's bytes", CAppFile::kDisk, false}};
  for (const Case& k : cases) {
    CAppFile f;
    // No SetMode call is needed in this loop, since a new object already starts in this mode.
    EXPECT_EQ(f.GetMode(), CAppFile::kSubfileOrDisk);
    ASSERT_TRUE(f.OpenInCourse(&pmt, k.name, CFile::modeRead)) << k.name;
    EXPECT_EQ(ReadAll(f), k.content);
    EXPECT_EQ(f.GetMode(), k.modeAfter);
    EXPECT_EQ(f.GetSubfile() != nullptr, k.subfile);
    // The name is kept as the caller gave it, in the course's own bytes, even when the file was
    // found under a converted name.
    EXPECT_EQ(f.GetLastName(), k.name);
  }
  // The same object goes through three failed opens and then succeeds, so a failure must leave it
  // usable.
  CAppFile f;
  EXPECT_FALSE(f.OpenInCourse(&pmt, dir + "/neither.txt", CFile::modeRead));
  EXPECT_FALSE(f.OpenInCourse(&pmt, "", CFile::modeRead));
  EXPECT_FALSE(f.OpenInCourse(&pmt, static_cast<const char*>(nullptr), CFile::modeRead));
  // Without a course the name is a disk path.
  ASSERT_TRUE(f.OpenInCourse(nullptr, both, CFile::modeRead));
  EXPECT_EQ(ReadAll(f), "from disk");
  EXPECT_EQ(f.GetMode(), CAppFile::kDisk);
  // There is no Close before this call: opening again replaces the disk file that is still open
  // from the previous step.
  ASSERT_TRUE(f.OpenInCourse(nullptr, picture, CFile::modeRead));
  EXPECT_EQ(ReadAll(f), "desktop's name");
}

TEST(AppFile, Mode1OpensOrCreatesSubfilesOnly) {
  Fixture fx(Subfiles{{"NAV.LST", "list"}});
  testenv::WriteFileBytes(fx.dir + "/disk.txt", "disk");
  {
    // The inner scope ends the writable course before the same file is loaded read-only below.
    CPmtFile pmt;
    ASSERT_TRUE(fx.Load(pmt, true));
    CAppFile f;
    f.SetMode(CAppFile::kSubfile);
    EXPECT_FALSE(f.OpenInCourse(&pmt, "missing", CFile::modeRead));
    // The file does exist on disk, so this failure shows that kSubfile has no disk fallback.
    EXPECT_FALSE(f.OpenInCourse(&pmt, fx.dir + "/disk.txt", CFile::modeRead));
    // With modeCreate a missing name becomes a new subfile of length 0, provided the course is
    // writable.
    ASSERT_TRUE(f.OpenInCourse(&pmt, "login_config.txt", CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_EQ(f.GetLength(), 0u);
    f.Close();
    EXPECT_TRUE(CAppFile::SubfileExists(&pmt, "login_config.txt"));
  }
  // The read-only course refuses the learner login's default configuration.
  CPmtFile pmt;
  ASSERT_TRUE(fx.Load(pmt, false));
  CAppFile f;
  f.SetMode(CAppFile::kSubfile);
  EXPECT_FALSE(f.OpenInCourse(&pmt, "other_config.txt", CFile::modeCreate | CFile::modeReadWrite));
  // The refused create must not leave a directory entry behind.
  EXPECT_FALSE(CAppFile::SubfileExists(&pmt, "other_config.txt"));
  EXPECT_TRUE(CAppFile::SubfileExists(&pmt, "NAV.LST"));
  // Subfile names are matched with their case, so nav.lst is not NAV.LST.
  EXPECT_FALSE(CAppFile::SubfileExists(&pmt, "nav.lst"));
  EXPECT_FALSE(CAppFile::SubfileExists(nullptr, "NAV.LST"));
}

TEST(AppFile, Mode2ImportsTheDiskFile) {
  Fixture fx({});
  const std::string media = fx.dir + "/picture.bmp";
  std::string bytes(100000, '\0');
  // 7 is odd, so the pattern runs through all 256 byte values: i = 0 gives 3, i = 1 gives 10 (LF),
  // i = 38 gives 13 (CR). An import that changed line ends or stopped at a zero byte would fail
  // the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  testenv::WriteFileBytes(media, bytes);
  {
    CPmtFile pmt;
    ASSERT_TRUE(fx.Load(pmt, true));
    CAppFile f;
    f.SetMode(CAppFile::kImport);
    ASSERT_TRUE(f.OpenInCourse(&pmt, media, CFile::modeRead));
    // kImport lasts only until the open succeeds; from then on the object is an ordinary subfile
    // reader.
    EXPECT_EQ(f.GetMode(), CAppFile::kSubfile);
    ASSERT_NE(f.GetSubfile(), nullptr);
    EXPECT_EQ(ReadAll(f), bytes);
    f.Close();
    // The imported subfile is stored under the full disk path it was asked for.
    EXPECT_TRUE(CAppFile::SubfileExists(&pmt, media));

    // Created before the failing call, so that the message raised by that call is captured.
    Messages m;
    CAppFile g;
    g.SetMode(CAppFile::kImport);
    EXPECT_FALSE(g.OpenInCourse(&pmt, fx.dir + "/gone.bmp", CFile::modeRead));
    EXPECT_TRUE(m.Saw(fx.dir + "/gone.bmp was not found."));
  }
  // With the source gone, the next open can succeed only from the copy inside the course.
  fs::remove(media);
  CPmtFile pmt;
  // Import mode works on a read-only course too, as long as the subfile is already there and
  // nothing has to be created.
  ASSERT_TRUE(fx.Load(pmt, false));
  CAppFile f;
  f.SetMode(CAppFile::kImport);
  ASSERT_TRUE(f.OpenInCourse(&pmt, media, CFile::modeRead));  // found in the course now
  EXPECT_EQ(ReadAll(f), bytes);
  Messages m;
  CAppFile g;
  g.SetMode(CAppFile::kImport);
  // new.bmp is missing on disk as well, yet the message is about creation: on a read-only course
  // that failure is reported ahead of the missing source.
  EXPECT_FALSE(g.OpenInCourse(&pmt, fx.dir + "/new.bmp", CFile::modeRead));
  EXPECT_TRUE(m.Saw("PMT File Creation Failed"));
}

TEST(AppFile, SubfileLengthStatusAndTimes) {
  Fixture fx(Subfiles{{"A", std::string(700, 'a')}, {"EMPTY", ""}});
  {
    CPmtFile pmt;
    ASSERT_TRUE(fx.Load(pmt, true));
    CPmtSubfile s(&pmt);
    ASSERT_TRUE(s.Open("A"));
    // Writes an 'a' over the first 'a', which leaves the content and the length of 700 as they
    // were. The time set next is the one expected after reloading.
    ASSERT_EQ(s.Write("a", 1), 1u);
    s.SetTime(1234567890);
    s.Close();
  }
  CPmtFile pmt;
  ASSERT_TRUE(fx.Load(pmt, false));
  CAppFile f;
  ASSERT_TRUE(f.OpenInCourse(&pmt, "A", CFile::modeRead));
  EXPECT_EQ(f.GetLength(), 700u);  // not the two sectors it occupies
  CFileStatus st;
  ASSERT_TRUE(f.GetStatus(st));
  EXPECT_EQ(st.m_size, 700u);
  EXPECT_EQ(st.m_attribute, 0x20);
  EXPECT_EQ(st.m_ctime, -1);
  EXPECT_EQ(st.m_atime, -1);
  EXPECT_EQ(st.m_szFullName, "");
  EXPECT_EQ(f.GetModificationTime(), 1234567890);
  // 700 - 10 = 690, so the 64-byte read that follows gets 10 bytes and the one after it gets 0.
  EXPECT_EQ(f.Seek(-10, 2), 690);
  EXPECT_EQ(f.GetPosition(), 690u);
  char buf[64];
  EXPECT_EQ(f.Read(buf, sizeof buf), 10u);
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
  // Seeking past the end of a subfile is allowed and reports the position asked for; reading there
  // gives 0 bytes instead of an error.
  EXPECT_EQ(f.Seek(5000, 0), 5000);
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
  f.SetModificationTime(99);
  EXPECT_EQ(f.GetModificationTime(), 99);

  CAppFile e;
  ASSERT_TRUE(e.OpenInCourse(&pmt, "EMPTY", CFile::modeRead));
  EXPECT_EQ(e.GetModificationTime(), CAppFile::kUndatedSubfileTime);
  EXPECT_EQ(CAppFile::kUndatedSubfileTime, 946447200);  // 1999-12-29 06:00:00 UTC

  std::string disk = fx.dir + "/d.txt";
  testenv::WriteFileBytes(disk, "x");
  CAppFile d;
  ASSERT_TRUE(d.Open(disk, CFile::modeRead));
  d.SetModificationTime(946447200);
  EXPECT_EQ(d.GetModificationTime(), 946447200);
  // A time of -1 means no change: the disk file keeps the time set just before.
  d.SetModificationTime(-1);
  EXPECT_EQ(d.GetModificationTime(), 946447200);
}

TEST(AppFile, ReadLineTakesAnyLengthAndTheLastLine) {
  // Far longer than a sector, so the line has to be put together from many reads.
  const std::string longLine(100000, 'L');
  struct Case { std::string bytes; std::vector<std::string> lines; };
  // The expected rules: all CRs directly before the line end are dropped, also at the end of the
  // file ("b\r" gives "b"); a final newline does not add an empty line; an empty file has no
  // lines, but a lone newline has one. The NUL case gives its length, 12, because the string would
  // otherwise end at the zero byte.
  const Case cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"", {}},
      {"\n", {""}},
      {"x\n\ny\n", {"x", "", "y"}},
      {"a\r\r\n\r\nb\r", {"a", "", "b"}},
      {longLine + "\n" + "tail", {longLine, "tail"}},
      {std::string("nul\0inside\nz", 12), {std::string("nul\0inside", 10), "z"}},
  };
  Fixture fx({});
  int i = 0;
  for (const Case& k : cases) {
    std::string disk = fx.dir + "/lines" + std::to_string(i) + ".txt";
    testenv::WriteFileBytes(disk, k.bytes);
    {
      CPmtFile pmt;
      ASSERT_TRUE(fx.Load(pmt, true));
      // Declared after pmt and therefore destroyed first, so the subfile is closed while its
      // course still exists.
      CPmtSubfile s(&pmt);
      ASSERT_TRUE(s.Create("lines" + std::to_string(i)));
      s.Write(k.bytes.data(), static_cast<uint32_t>(k.bytes.size()));
    }
    CPmtFile pmt;
    ASSERT_TRUE(fx.Load(pmt, false));
    for (bool sub : {false, true}) {
      SCOPED_TRACE(std::to_string(i) + (sub ? " sub-file" : " disk"));
      CAppFile f;
      f.SetMode(sub ? CAppFile::kSubfile : CAppFile::kDisk);
      ASSERT_TRUE(f.OpenInCourse(&pmt, sub ? "lines" + std::to_string(i) : disk, CFile::modeRead));
      std::vector<std::string> got;
      // Starts with old text to show that the ReadLine call that returns false also empties the
      // string.
      std::string line = "stale";
      while (f.ReadLine(line)) got.push_back(line);
      EXPECT_EQ(line, "");
      EXPECT_EQ(got, k.lines);
    }
    ++i;
  }
}

TEST(AppFile, ReadsAfterLinesContinueWhereTheLineEnded) {
  Fixture fx(Subfiles{{"T", "ab\ncd\nef\ngh"}});
  CPmtFile pmt;
  ASSERT_TRUE(fx.Load(pmt, false));
  std::string disk = fx.dir + "/t.txt";
  testenv::WriteFileBytes(disk, "ab\ncd\nef\ngh");
  for (bool sub : {false, true}) {
    SCOPED_TRACE(sub ? "sub-file" : "disk");
    CAppFile f;
    f.SetMode(sub ? CAppFile::kSubfile : CAppFile::kDisk);
    ASSERT_TRUE(f.OpenInCourse(&pmt, sub ? "T" : disk, CFile::modeRead));
    std::string line;
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, "ab");
    // "ab" and its newline take 3 bytes. The position must follow the line handed out, however
    // much was read ahead to find its end.
    EXPECT_EQ(f.GetPosition(), 3u);
    char two[2];
    ASSERT_EQ(f.Read(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "cd");
    // The read of "cd" ended at 5; one step from there passes the newline and lands on 6, where
    // "ef" begins.
    EXPECT_EQ(f.Seek(1, 1), 6);
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, "ef");
    EXPECT_EQ(f.Seek(0, 0), 0);
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, "ab");
  }
  // On a disk file a write after a line lands behind that line.
  CAppFile w;
  ASSERT_TRUE(w.Open(disk, CFile::modeReadWrite));
  std::string line;
  ASSERT_TRUE(w.ReadLine(line));
  // The write starts at offset 3 and overwrites rather than inserts. The newline becomes CR LF, so
  // 4 bytes replace "cd", its newline and the 'e', leaving "f" from the old third line.
  w.WriteString("XY\n");
  w.Close();
  EXPECT_EQ(testenv::ReadFileBytes(disk), "ab\nXY\r\nf\ngh");
}

TEST(AppFile, WritesReachDiskFilesButNeverSubfiles) {
  Fixture fx(Subfiles{{"A", "original"}});
  CPmtFile pmt;
  ASSERT_TRUE(fx.Load(pmt, true));
  CAppFile f;
  f.SetMode(CAppFile::kSubfile);
  ASSERT_TRUE(f.OpenInCourse(&pmt, "A", CFile::modeReadWrite));
  // Write on a subfile reports all 7 bytes as taken although none are stored, so its return value
  // does not prove that the data was kept.
  EXPECT_EQ(f.Write("changed", 7), 7u);
  f.Close();
  CAppFile r;
  ASSERT_TRUE(r.OpenInCourse(&pmt, "A", CFile::modeRead));
  EXPECT_EQ(ReadAll(r), "original");

  std::string disk = fx.dir + "/out.txt";
  CAppFile d;
  ASSERT_TRUE(d.Open(disk, CFile::modeCreate | CFile::modeWrite));
  EXPECT_EQ(d.Write("one", 3), 3u);
  // WriteString turns each newline into CR LF; the bytes passed to Write before it go out as they
  // are.
  d.WriteString("\ntwo\n");
  d.Close();
  EXPECT_EQ(testenv::ReadFileBytes(disk), "one\r\ntwo\r\n");
}

TEST(AppFile, ImportAndCopy) {
  Fixture fx(Subfiles{{"inside", "course bytes"}});
  std::string disk = fx.dir + "/in.dat";
  testenv::WriteFileBytes(disk, std::string(70000, 'q'));
  CPmtFile pmt;
  ASSERT_TRUE(fx.Load(pmt, true));

  CAppFile f;
  ASSERT_TRUE(f.ImportDiskFile(&pmt, disk, "renamed.dat"));
  ASSERT_NE(f.GetSubfile(), nullptr);
  // After an import the object is open on the new subfile and rewound, ready to be read from the
  // start.
  EXPECT_EQ(f.GetPosition(), 0u);
  EXPECT_EQ(ReadAll(f), std::string(70000, 'q'));
  f.Close();
  CAppFile g;
  // Without a name the subfile is called by its disk path, as in import mode.
  ASSERT_TRUE(g.ImportDiskFile(&pmt, disk, nullptr));
  EXPECT_TRUE(CAppFile::SubfileExists(&pmt, disk));
  Messages m;
  EXPECT_FALSE(g.ImportDiskFile(&pmt, fx.dir + "/missing.dat", "x"));
  EXPECT_TRUE(m.Saw(fx.dir + "/missing.dat was not found."));

  // Sub-file to disk, disk to disk; a sub-file destination is made but, through a stream,
  // receives nothing.
  std::string out = fx.dir + "/out.dat";
  EXPECT_TRUE(CAppFile::CopyFile(&pmt, "inside", CAppFile::kSubfile, out, CAppFile::kDisk));
  EXPECT_EQ(testenv::ReadFileBytes(out), "course bytes");
  // Copies over the file written by the previous step, so an existing destination is replaced.
  EXPECT_TRUE(CAppFile::CopyFile(&pmt, disk, CAppFile::kDisk, out, CAppFile::kDisk));
  EXPECT_EQ(testenv::ReadFileBytes(out), std::string(70000, 'q'));
  EXPECT_TRUE(CAppFile::CopyFile(&pmt, disk, CAppFile::kDisk, "copy", CAppFile::kSubfile));
  EXPECT_TRUE(CAppFile::SubfileExists(&pmt, "copy"));
  // m has been collecting since before the failed import, so this covers all three copies: none of
  // them reported a file it could not open.
  EXPECT_EQ(m.Text().find("Can't"), std::string::npos);
  Messages m2;
  EXPECT_FALSE(CAppFile::CopyFile(&pmt, "nothing", CAppFile::kSubfile, out, CAppFile::kDisk));
  EXPECT_TRUE(m2.Saw("Can't open source file."));
}

TEST(AppFile, ResourcesFromTheRegistry) {
  static const char kBlob[] = "RESOURCE BYTES";
  // sizeof minus 1 leaves out the closing NUL, giving 14 bytes. Register takes the type first and
  // then the ID, while OpenResource takes the ID first.
  CResourceLoader::Register(ResourceId::Name("Wave"), ResourceId::Number(7), kBlob, sizeof kBlob - 1);
  // A destructor removes the entry even when an ASSERT leaves the test early, and it runs after
  // the CAppFile objects declared below are gone. The different spelling, WAVE for Wave, works
  // because names match without regard to case.
  struct Unregister {
    ~Unregister() { CResourceLoader::Unregister(ResourceId::Name("WAVE"), ResourceId::Number(7)); }
  } unregister;

  CAppFile f;
  ASSERT_TRUE(f.OpenResource(ResourceId::Number(7), ResourceId::Name("WAVE"), CFile::modeRead));
  EXPECT_EQ(f.GetMode(), CAppFile::kResource);
  EXPECT_EQ(f.GetResourceName(), "[Resource type: 'WAVE', resource ID: 7]");
  EXPECT_EQ(f.GetLength(), 14u);
  EXPECT_EQ(f.GetModificationTime(), -1);
  // 14 - 5 = 9, which leaves exactly "BYTES" to read.
  EXPECT_EQ(f.Seek(-5, 2), 9);
  EXPECT_EQ(ReadAll(f), "BYTES");
  EXPECT_EQ(f.Seek(3, 0), 3);
  EXPECT_EQ(f.Seek(2, 1), 5);
  EXPECT_EQ(f.Seek(100, 7), 5);  // other origins keep the position
  // Unlike a subfile, a resource refuses a position past its end: 15 is beyond the 14 bytes, so
  // Seek throws and the position stays at 5.
  try {
    f.Seek(15, 0);
    ADD_FAILURE() << "no exception";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_lOsError, 25);
    EXPECT_EQ(e.m_cause, CFileException::badSeek);
    EXPECT_EQ(e.m_strFileName, "[Resource type: 'WAVE', resource ID: 7]");
  }
  EXPECT_EQ(f.GetPosition(), 5u);
  f.Close();
  EXPECT_FALSE(f.IsResource());

  struct Case { ResourceId id, type; unsigned flags; int error; const char* name; };
  // Write and create flags are refused even though the resource exists. An unknown ID under a
  // known type gives 1814 and an unknown type gives 1813. In the text, names are quoted and
  // numbers are not.
  const Case cases[] = {
      {ResourceId::Number(7), ResourceId::Name("wave"), CFile::modeWrite, 29, "[Resource type: 'wave', resource ID: 7]"},
      {ResourceId::Number(7), ResourceId::Name("wave"), CFile::modeCreate, 29, "[Resource type: 'wave', resource ID: 7]"},
      {ResourceId::Name("x"), ResourceId::Name("wave"), CFile::modeRead, 1814, "[Resource type: 'wave', resource ID: 'x']"},
      {ResourceId::Number(7), ResourceId::Number(10), CFile::modeRead, 1813, "[Resource type: 10, resource ID: 7]"},
  };
  for (const Case& k : cases) {
    CAppFile g;
    CFileException e;
    EXPECT_FALSE(g.OpenResource(k.id, k.type, k.flags, &e)) << k.name;
    EXPECT_EQ(e.m_lOsError, k.error) << k.name;
    EXPECT_EQ(e.m_strFileName, k.name);
    EXPECT_FALSE(g.IsResource());
  }
  CAppFile lower;
  ASSERT_TRUE(lower.OpenResource(ResourceId::Number(7), ResourceId::Name("wave"), CFile::modeRead));
  EXPECT_EQ(ReadAll(lower), "RESOURCE BYTES");
}

namespace {
// Writes one RIFF chunk: a four-character id, the little-endian size, then the data. id must hold
// at least four characters, since exactly four are read from it.
std::string Chunk(const char* id, const std::string& data) {
  corvane::ByteWriter w;
  w.bytes(std::string_view(id, 4));
  w.u32le(static_cast<uint32_t>(data.size()));
  w.bytes(data);
  // Chunks start at even offsets. The pad byte is not counted in the size: "odd" is stored with
  // size 3 but takes 4 bytes.
  if (data.size() & 1) w.u8(0);
  return w.str();
}
// Resulting offsets: RIFF at 0, LIST at 12 with INAM inside it at 24, "fmt " at 36, "data" at 60
// with its samples at 68, 76 bytes in all.
std::string Wave() {
  std::string info = "INFO" + Chunk("INAM", "odd");  // odd size, padded
  std::string fmt(16, '\x01');
  std::string body = "WAVE" + Chunk("LIST", info) + Chunk("fmt ", fmt) + Chunk("data", "samples!");
  return Chunk("RIFF", body);
}
}  // namespace

TEST(AppFile, RiffWalkerFindsChunksBehindALIST) {
  Fixture fx(Subfiles{{"sound.wav", Wave()}});
  std::string disk = fx.dir + "/sound.wav";
  testenv::WriteFileBytes(disk, Wave());
  CPmtFile pmt;
  ASSERT_TRUE(fx.Load(pmt, false));
  for (bool sub : {false, true}) {
    SCOPED_TRACE(sub ? "sub-file" : "disk");
    CAppFile f;
    ASSERT_TRUE(f.OpenInCourse(sub ? &pmt : nullptr, sub ? "sound.wav" : disk, CFile::modeRead));
    ASSERT_TRUE(f.RiffOpen());
    RiffChunkInfo riff;
    riff.fccType = MakeFourCC('W', 'A', 'V', 'E');
    ASSERT_EQ(f.Descend(&riff, nullptr, kRiffFindRiff), 0);
    // For RIFF and LIST the data offset lies behind the four-byte form type: 8 header bytes plus
    // 4.
    EXPECT_EQ(riff.dwDataOffset, 12u);
    EXPECT_EQ(f.GetMediaIoInfo().lDiskOffset, 12);

    RiffChunkInfo fmt;
    fmt.ckid = MakeFourCC('f', 'm', 't', ' ');
    // The search has to step over the whole LIST, including the padded INAM in it, to reach "fmt "
    // at 36.
    ASSERT_EQ(f.Descend(&fmt, &riff, kRiffFindChunk), 0);
    EXPECT_EQ(fmt.cksize, 16u);
    EXPECT_EQ(f.GetPosition(), fmt.dwDataOffset);
    std::string data(16, '\0');
    EXPECT_EQ(f.ReadChunkData(data.data(), 16), 16u);
    EXPECT_EQ(data, std::string(16, '\x01'));
    EXPECT_EQ(f.Ascend(&fmt, 0), 0);

    RiffChunkInfo samples;
    samples.ckid = MakeFourCC('d', 'a', 't', 'a');
    ASSERT_EQ(f.Descend(&samples, &riff, kRiffFindChunk), 0);
    EXPECT_EQ(samples.cksize, 8u);
    std::string s(8, '\0');
    f.Read(s.data(), 8);
    EXPECT_EQ(s, "samples!");

    RiffChunkInfo list;
    list.fccType = MakeFourCC('I', 'N', 'F', 'O');
    // The stream now stands at 76, behind the LIST at 12, so a search inside a parent must also
    // find chunks that lie before the current position.
    ASSERT_EQ(f.Descend(&list, &riff, kRiffFindList), 0);
    EXPECT_EQ(list.dwDataOffset, 24u);
    RiffChunkInfo plain;  // no find flag: the chunk where the stream stands
    ASSERT_EQ(f.Descend(&plain, nullptr, 0), 0);
    EXPECT_EQ(plain.ckid, MakeFourCC('I', 'N', 'A', 'M'));
    EXPECT_EQ(plain.cksize, 3u);

    RiffChunkInfo missing;
    missing.ckid = MakeFourCC('s', 'm', 'p', 'l');
    EXPECT_EQ(f.Descend(&missing, &riff, kRiffFindChunk), kRiffChunkNotFound);
    EXPECT_EQ(f.Descend(nullptr, &riff, kRiffFindChunk), 0);
    EXPECT_EQ(f.RiffClose(), 0);
  }
  // A header cut short is not found, and the stream goes back to where the chunk began.
  std::string cut = fx.dir + "/cut.wav";
  testenv::WriteFileBytes(cut, Wave().substr(0, 6));
  CAppFile c;
  ASSERT_TRUE(c.Open(cut, CFile::modeRead));
  RiffChunkInfo riff;
  // This object is walked without a RiffOpen call first; the file holds only "RIFF" and two bytes
  // of the size.
  riff.fccType = MakeFourCC('W', 'A', 'V', 'E');
  EXPECT_EQ(c.Descend(&riff, nullptr, kRiffFindRiff), kRiffChunkNotFound);
  EXPECT_EQ(c.GetPosition(), 0u);
}

TEST(AppFile, OpenByModeUsesTheViewsCourse) {
  Fixture fx(Subfiles{{"A", "via view"}});
  CPmtFile pmt;
  ASSERT_TRUE(fx.Load(pmt, false));
  // The pointer is only compared, not followed, so the address of the course can stand for a view.
  auto* view = reinterpret_cast<CCorvaneView*>(&pmt);  // an opaque key for the resolver
  // The resolver is shared by all CAppFile objects and refers to the local pmt, so it is cleared
  // at the end of the test.
  CAppFile::SetViewCourseResolver([&](CCorvaneView* v) { return v == view ? &pmt : nullptr; });
  CAppFile f;
  f.SetMode(CAppFile::kSubfile);
  ASSERT_TRUE(f.OpenByMode(view, "A", CFile::modeRead));
  EXPECT_EQ(ReadAll(f), "via view");
  CAppFile g;
  g.SetMode(CAppFile::kSubfile);
  EXPECT_FALSE(g.OpenByMode(nullptr, "A", CFile::modeRead));
  CAppFile::SetViewCourseResolver(nullptr);
}

TEST(AppFile, ImportThatTheCourseCannotHoldFails) {
  // The course holds 256 KB; the disk file is larger.
  Fixture fx({});
  const std::string big = fx.dir + "/film.avi";
  testenv::WriteFileBytes(big, std::string(400000, 'f'));
  // Three ways into the same import: with a new name, with the disk path as name, and through
  // import mode.
  struct Case { const char* name; bool byMode; };
  const Case cases[] = {{"renamed.avi", false}, {nullptr, false}, {nullptr, true}};
  for (const Case& c : cases) {
    // Loads the course afresh in each round, so a partial copy left in the file by an earlier
    // round would show up as well.
    CPmtFile pmt;
    ASSERT_TRUE(fx.Load(pmt, true));
    Messages m;
    CAppFile f;
    if (c.byMode) {
      f.SetMode(CAppFile::kImport);
      EXPECT_FALSE(f.OpenInCourse(&pmt, big, CFile::modeRead));
    } else {
      EXPECT_FALSE(f.ImportDiskFile(&pmt, big, c.name));
    }
    EXPECT_TRUE(m.Saw("File is Full"));
    EXPECT_EQ(f.GetSubfile(), nullptr);
    EXPECT_FALSE(CAppFile::SubfileExists(&pmt, c.name ? c.name : big)) << "no cut-off copy stays";
    // The course has 262144 bytes in total; a partial copy still holding its sectors would leave
    // almost nothing free.
    EXPECT_GT(pmt.GetFreeBytes(), 200000) << "its sectors are free again";
  }
}

// Wave files written field by field, cut or given a chunk size past their end at a known offset:
// the walk finds nothing and says where the file goes wrong; a walk that simply ends says nothing.
TEST(AppFile, TheRiffWalkSaysWhereTheFileIsDamaged) {
  const std::string dir = testenv::MakeTempDir("riff-damage");
  // The RIFF size always matches the body given, counting "WAVE" as 4, so any damage lies inside
  // the body.
  auto riff = [](const std::string& body) {
    corvane::ByteWriter w;
    w.bytes("RIFF");
    w.u32le(static_cast<uint32_t>(4 + body.size()));
    w.bytes("WAVE");
    w.bytes(body);
    return w.str();
  };
  // Writes a header without data, which lets a case claim a size that its data does not have.
  auto header = [](const char* id, uint32_t size) {
    corvane::ByteWriter w;
    w.bytes(std::string_view(id, 4));
    w.u32le(size);
    return w.str();
  };
  struct Case {
    const char* what;
    std::string file;
    std::string damage;  // how it starts; empty: not damaged
  };
  // The first chunk begins at 12, after the RIFF header and "WAVE". A second one after LIST and
  // "INFO" begins at 12 + 8 + 4 = 24. A size that is too large is reported at the size field
  // itself, 12 + 4 = 16.
  const Case cases[] = {
      {"chunk header cut after 6 bytes", riff(header("LIST", 4).substr(0, 6)),
       "offset 12 (needs 8 bytes at offset 0, 6 remain)"},
      {"second header cut after 3 bytes", riff(header("LIST", 4) + "INFO" + header("data", 2).substr(0, 3)),
       "offset 24 (needs 8 bytes at offset 0, 3 remain)"},
      {"RIFF form cut", header("RIFF", 4), "offset 0 (needs 12 bytes at offset 0, 8 remain)"},
      {"chunk size past the end", riff(header("LIST", 1000) + std::string(10, 'x')), "offset 16 ("},
      {"ends cleanly", riff(header("data", 4) + "abcd"), ""},
      {"odd last chunk without its pad byte", riff(header("data", 3) + "abc"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/damaged.wav";
    testenv::WriteFileBytes(path, c.file);
    CAppFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    f.RiffOpen();
    RiffChunkInfo wave;
    wave.fccType = MakeFourCC('W', 'A', 'V', 'E');
    // The case with the cut RIFF form already fails here, so the inner search is skipped and the
    // damage comes from this first call.
    if (f.Descend(&wave, nullptr, kRiffFindRiff) == 0) {
      RiffChunkInfo fmt;
      fmt.ckid = MakeFourCC('f', 'm', 't', ' ');
      EXPECT_EQ(f.Descend(&fmt, &wave, kRiffFindChunk), kRiffChunkNotFound);
    }
    // Compares only the beginning of the text. For an undamaged case that is always equal, so the
    // next check is the one that proves the report is empty.
    EXPECT_EQ(f.RiffDamage().substr(0, c.damage.size()), c.damage);
    EXPECT_EQ(f.RiffDamage().empty(), c.damage.empty()) << f.RiffDamage();
  }
}
