/*
 * Checks the stored form of scrambled files byte by byte and then reads them back in blocks, by
 * lines and through in-place conversion. Two helpers write and read a whole file under one shared
 * signature, and each test works in a temporary directory of its own. The later tests mix line
 * reading with reads, writes and seeks, where the file position and the running key must both step
 * back to the end of the line.
 */
#include "storage/ScrambledFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// An array and not a pointer, so sizeof gives its length with the closing null; the tests subtract
// 1 to get the 36 signature bytes in the file.
const char kSig[] = "Vexanta Corvane Encrypted Score File";

// Returns the raw bytes on disk, header included. The file is closed first so that everything
// written is there to be read.
std::string WriteScrambled(const std::string& path, uint8_t seed, const std::string& data) {
  CScrambledFile f;
  EXPECT_TRUE(f.Open(path, CFile::modeCreate, nullptr, seed, kSig));
  EXPECT_EQ(f.Write(data.data(), data.size()), data.size());
  f.Close();
  return testenv::ReadFileBytes(path);
}

std::string ReadScrambled(const std::string& path, uint8_t seed, const char* sig = kSig) {
  CScrambledFile f;
  EXPECT_TRUE(f.Open(path, CFile::modeRead, nullptr, seed, sig));
  std::string out;
  // A small buffer on purpose: longer content takes many reads, and the key has to carry over from
  // one to the next.
  char buf[100];
  for (size_t n; (n = f.Read(buf, sizeof buf)) > 0;) out.append(buf, n);
  return out;
}

}  // namespace

TEST(ScrambledFile, StoredBytesAndRoundTrip) {
  std::string dir = testenv::MakeTempDir("scr");
  for (int s : {0x00, 0x5A, 0xFF}) {
    const auto seed = static_cast<uint8_t>(s);
    std::string path = dir + "/score" + std::to_string(s) + ".dat";
    std::string stored = WriteScrambled(path, seed, "ABC");
    // The expected bytes are chained by hand. With seed 0 they are 0x41, then 0x42^0x41 = 0x03,
    // then 0x43^0x03 = 0x40, so even a zero seed leaves only the first byte as it was.
    const auto a = static_cast<uint8_t>('A' ^ seed);
    const auto b = static_cast<uint8_t>('B' ^ a);
    const auto c = static_cast<uint8_t>('C' ^ b);
    std::string expect = std::string(kSig) + '\x1A' + static_cast<char>(seed) + static_cast<char>(a) +
                         static_cast<char>(b) + static_cast<char>(c);
    EXPECT_EQ(stored, expect) << s;
    // The seed comes from the file, whatever the reader passes.
    EXPECT_EQ(ReadScrambled(path, static_cast<uint8_t>(seed + 1)), "ABC") << s;
  }
  std::string path = dir + "/long.dat";
  std::string data;
  // Since 31 is odd, i * 31 cut to one byte runs through all 256 values, including null and line
  // feed, before it repeats.
  for (int i = 0; i < 5000; ++i) data += static_cast<char>(i * 31);
  WriteScrambled(path, 0x21, data);
  EXPECT_EQ(ReadScrambled(path, 0), data);
}

TEST(ScrambledFile, PlainFilesAndShortReads) {
  std::string dir = testenv::MakeTempDir("scr");
  // File content, the signature given to Open, the bytes a read must return and whether
  // unscrambling must be switched on.
  struct Case { std::string bytes; const char* sig; std::string read; bool scrambled; };
  // A, B, C stored with seed 0x10: 0x41^0x10, 0x42^0x51, 0x43^0x13.
  std::string three = kSig;  // appended, not a chain of + (see HexDump_test)
  three += "\x1A\x10";
  three += "\x51\x13\x50";
  const Case cases[] = {
      {"Another text entirely", kSig, "Another text entirely", false},
      {"Vexanta", kSig, "Vexanta", false},  // shorter than the signature
      {"", kSig, "", false},
      {"plain", nullptr, "plain", false},
      {three, kSig, "ABC", true},
  };
  int i = 0;
  for (const Case& k : cases) {
    std::string path = dir + "/f" + std::to_string(i++);
    testenv::WriteFileBytes(path, k.bytes);
    CScrambledFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead, nullptr, 0, k.sig));
    EXPECT_EQ(f.IsScrambledReading(), k.scrambled ? 1 : 0);
    // More is asked for than any of these files holds, so the returned count has to be the number
    // of bytes really read.
    std::string buf(1024, '\0');
    size_t n = f.Read(buf.data(), 1024);
    EXPECT_EQ(buf.substr(0, n), k.read) << i;
  }
  // Without a signature nothing is scrambled on the way out either.
  std::string path = dir + "/plain-out";
  CScrambledFile f;
  ASSERT_TRUE(f.Open(path, CFile::modeCreate, nullptr, 0x33, nullptr));
  f.Write("as is", 5);
  f.Close();
  EXPECT_EQ(testenv::ReadFileBytes(path), "as is");
  CFileException e;
  // The same object is opened again after Close, and the cause of the failure must reach the
  // caller's exception object.
  EXPECT_FALSE(f.Open(dir + "/missing", CFile::modeRead, &e, 0, kSig));
  EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
}

TEST(ScrambledFile, ReadLineKeepsLineFeeds) {
  std::string dir = testenv::MakeTempDir("scr");
  const std::string longLine(2000, 'x');
  // File content and the lines expected from it. Line feeds and carriage returns stay in the line,
  // a last line without a line feed still counts, and an empty file gives no line at all.
  struct Case { std::string data; std::vector<std::string> lines; };
  const Case cases[] = {
      {"one\ntwo\r\n", {"one\n", "two\r\n"}},
      {"one\nlast", {"one\n", "last"}},
      {longLine + "\n", {longLine + "\n"}},
      {"", {}},
  };
  int i = 0;
  for (const Case& k : cases) {
    std::string path = dir + "/lines" + std::to_string(i++);
    WriteScrambled(path, 0x77, k.data);
    CScrambledFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead, nullptr, 0, kSig));
    std::vector<std::string> got;
    std::string line;
    while (f.ReadLine(line)) got.push_back(line);
    EXPECT_EQ(got, k.lines) << i;
  }
  // A read after a line continues behind it, and the position counts from the file's start.
  std::string path = dir + "/mixed";
  WriteScrambled(path, 0x01, "head\nbody");
  CScrambledFile f;
  ASSERT_TRUE(f.Open(path, CFile::modeRead, nullptr, 0, kSig));
  std::string line;
  ASSERT_TRUE(f.ReadLine(line));
  // Signature, marker, seed and "head\n" make 36 + 2 + 5 = 43. The file has 47 bytes, and any of
  // "body" already read ahead must not count.
  EXPECT_EQ(f.GetPosition(), sizeof kSig - 1 + 2 + 5);
  char rest[10];
  // Ten bytes are asked for and four are left. They must come out plain whether they were read
  // ahead or still on disk.
  ASSERT_EQ(f.Read(rest, sizeof rest), 4u);
  EXPECT_EQ(std::string(rest, 4), "body");
}

TEST(ScrambledFile, InPlaceRoundTrip) {
  std::string dir = testenv::MakeTempDir("scr");
  fs::create_directories(dir + "/folder.with.dots");
  // Three naming cases: an extension to replace, a dot only in the folder name, and a file already
  // called .TMP, which needs a second .TMP to differ from its own temporary file.
  const std::string paths[] = {dir + "/score.dat", dir + "/folder.with.dots/noext", dir + "/already.TMP"};
  const std::string temps[] = {dir + "/score.TMP", dir + "/folder.with.dots/noext.TMP", dir + "/already.TMP.TMP"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ScrambleTempName(paths[i]), temps[i]);
    std::string data = "line one\nline two " + std::to_string(i) + std::string(3000, 'z');
    testenv::WriteFileBytes(paths[i], data);
    ASSERT_TRUE(ScrambleFileInPlace(paths[i], 0x42, kSig));
    std::string stored = testenv::ReadFileBytes(paths[i]);
    EXPECT_EQ(stored.substr(0, sizeof kSig - 1), kSig);
    // Scrambling keeps the length of the content and adds the signature, the marker and the seed
    // in front.
    EXPECT_EQ(stored.size(), data.size() + sizeof kSig - 1 + 2);
    EXPECT_EQ(ReadScrambled(paths[i], 0), data);
    ASSERT_TRUE(UnscrambleFileInPlace(paths[i], 0x42, kSig));
    EXPECT_EQ(testenv::ReadFileBytes(paths[i]), data);
    // The temporary file was renamed onto the original, so no trace of it may remain.
    EXPECT_FALSE(fs::exists(temps[i]));
    // A plain file goes through unscrambling unchanged.
    ASSERT_TRUE(UnscrambleFileInPlace(paths[i], 0x42, kSig));
    EXPECT_EQ(testenv::ReadFileBytes(paths[i]), data);
  }
  // The source is opened before the temporary file is made, so a missing source leaves nothing
  // behind.
  EXPECT_FALSE(ScrambleFileInPlace(dir + "/missing.dat", 1, kSig));
  EXPECT_FALSE(UnscrambleFileInPlace(dir + "/missing.dat", 1, kSig));
  EXPECT_FALSE(fs::exists(dir + "/missing.TMP"));
}

TEST(ScrambledFile, ReadOnlyFilesCanBeRead) {
  std::string dir = testenv::MakeTempDir("scr");
  std::string path = dir + "/template.tpl";
  WriteScrambled(path, 0x09, "template body");
  ::chmod(path.c_str(), 0444);
  // Open first tries for reading and writing, is refused, and falls back to reading because
  // modeRead asks for no more.
  EXPECT_EQ(ReadScrambled(path, 0), "template body");
  // The superuser is not held back by permission bits, so the refusal can only be checked for
  // other users. Asking for modeReadWrite rules out the read-only fallback.
  if (::geteuid() != 0) {
    CScrambledFile f;
    EXPECT_FALSE(f.Open(path, CFile::modeReadWrite, nullptr, 0, kSig));
  }
}

// The file does not start with the signature, so its bytes pass unchanged and only the position
// matters. Reading "line1\n" may fetch more than its 6 bytes; the write must still begin at offset
// 6 and end at 12, where the next line is then read.
TEST(ScrambledFile, WriteAfterReadLineLandsBehindTheLine) {
  const std::string dir = testenv::MakeTempDir("scr");
  const std::string path = dir + "/notes.txt";
  testenv::WriteFileBytes(path, "line1\nline2\nline3\n");
  {
    // The inner scope destroys the file object before the bytes on disk are compared.
    CScrambledFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeReadWrite, nullptr, 0, kSig));
    std::string line;
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, "line1\n");
    EXPECT_EQ(f.Write("LINE2\n", 6), 6u);
    EXPECT_EQ(f.GetPosition(), 12u);
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, "line3\n");
  }
  EXPECT_EQ(testenv::ReadFileBytes(path), "line1\nLINE2\nline3\n");
}

// ReadLine can leave the key at the last byte it read ahead. Seeking by 0 moves the file back to
// the "s" of "second", and the key must return to the stored byte just before it, or the text that
// follows would not decode.
TEST(ScrambledFile, ReadAfterLineAndSeekKeepsTheRunningKey) {
  const std::string dir = testenv::MakeTempDir("scr");
  const std::string path = dir + "/score.dat";
  WriteScrambled(path, 0x5A, "first\nsecond\nthird");
  CScrambledFile f;
  ASSERT_TRUE(f.Open(path, CFile::modeRead, nullptr, 0, kSig));
  std::string line;
  ASSERT_TRUE(f.ReadLine(line));
  EXPECT_EQ(line, "first\n");
  // Staying where the line ended gives back the read-ahead; the bytes after it still unscramble.
  f.Seek(0, CFile::current);
  char rest[32];
  const size_t n = f.Read(rest, sizeof rest);
  EXPECT_EQ(std::string(rest, n), "second\nthird");
}
