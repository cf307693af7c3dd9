// The repository's sample course builds into a course whose books, pages and settings are what
// the player reads; the command-line tool makes the same file and reports bad descriptions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "coursebuilder/BuilderTestSupport.h"
#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseReadBack.h"
#include "storage/IndexTable.h"
#include "storage/PmtFile.h"
#include "testsupport/BoundedChild.h"
#include "testsupport/TestEnv.h"

using namespace coursebuilder;
namespace fs = std::filesystem;

namespace {

std::string SampleDescription() { return CORVANE_SAMPLE_DESCRIPTION; }
std::string Tool() { return CORVANE_COURSEBUILD_TOOL; }
// The address space the tool may take to build a 300 MB clip: its libraries' mappings and a
// little more, well under the clip.
constexpr uint64_t kLargeClipAddressSpace = 100ull << 20;

std::vector<CDataChunk> Chunks(const std::vector<Subfile>& course, const std::string& name) {
  std::vector<CDataChunk> chunks;
  const Subfile* s = FindSubfile(course, name);
  std::string stream;
  if (!s || !PageStream(s->bytes, stream)) {
    ADD_FAILURE() << "no readable sub-file " << name;
    return chunks;
  }
  EXPECT_EQ(ReadChunkStream(stream, chunks), StreamEnd::kClean) << name;
  return chunks;
}

int32_t IntOr(const CDataChunk& chunk, int32_t id, int32_t missing = INT32_MIN) {
  int32_t v = missing;
  chunk.GetInt(id, v);
  return v;
}

const CDataChunk* Named(const std::vector<CDataChunk>& chunks, const std::string& name) {
  for (const CDataChunk& c : chunks)
    if (c.GetName() == name) return &c;
  return nullptr;
}

TEST(SampleCourse, HoldsTwoBooksOfPagesWithTheirObjectsAndA640x480Window) {
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(LoadCourseDescription(SampleDescription(), builder, error)) << error;
  std::string path = testenv::MakeTempDir("sample") + "/sample.vcc";
  ASSERT_TRUE(builder.Write(path, error)) << error;
  std::vector<Subfile> course;
  ASSERT_TRUE(ReadCourse(path, 0, course, error)) << error;
  EXPECT_EQ(error, "");

  std::vector<CDataChunk> settings = Chunks(course, "CourseSettings.cfg");
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0].GetName(), "CRS_CFG");
  EXPECT_EQ(IntOr(settings[0], 20001), 640);
  EXPECT_EQ(IntOr(settings[0], 20002), 480);
  EXPECT_EQ(IntOr(settings[0], 20012), 0);  // no password

  ASSERT_TRUE(FindSubfile(course, "NAV.LST"));
  EXPECT_EQ(FindSubfile(course, "NAV.LST")->bytes, "BASICS.NAV~MORE.NAV");

  std::set<std::string> pageFiles;
  int compressed = 0;
  std::set<int32_t> bookIds;
  for (const char* bookFile : {"BASICS.NAV", "MORE.NAV"}) {
    std::vector<CDataChunk> book = Chunks(course, bookFile);
    ASSERT_EQ(book.size(), 1u) << bookFile;
    ASSERT_EQ(book[0].GetName(), "NAV_CHK");
    int32_t bookId = IntOr(book[0], 50003);
    bookIds.insert(bookId);
    int32_t count = IntOr(book[0], 50001);
    EXPECT_GE(count, 2) << bookFile;
    for (int32_t r = 0; r < count; ++r) {
      EXPECT_EQ(IntOr(book[0], 60000 + r), bookId);
      CGuid guid = GuidFromInts(IntOr(book[0], 120000 + r), IntOr(book[0], 110000 + r), IntOr(book[0], 160000 + r),
                                IntOr(book[0], 170000 + r));
      std::string name = PageFileName(bookId, guid);
      pageFiles.insert(name);
      const Subfile* file = FindSubfile(course, name);
      ASSERT_TRUE(file) << bookFile << " entry " << r;
      compressed += file->bytes[0] == '!';
      std::vector<CDataChunk> page = Chunks(course, name);
      ASSERT_GE(page.size(), 3u) << name;
      EXPECT_EQ(page[0].GetName(), "PAGEDATA");
      EXPECT_EQ(page[0].GetString(203), book[0].GetString(90000 + r));
      EXPECT_EQ(IntOr(page[0], 206), bookId);
      const CDataChunk* text = Named(page, "TERTEXT");
      ASSERT_TRUE(text) << name;
      int32_t size = 0;
      const uint8_t* bytes = nullptr;
      EXPECT_TRUE(text->GetCharArray(1401, &size, &bytes));
      EXPECT_GT(size, 0);
      const CDataChunk* button = Named(page, "FCNBT");
      ASSERT_TRUE(button) << name;
      bool last = r == count - 1 && std::string(bookFile) == "MORE.NAV";
      EXPECT_EQ(IntOr(*button, 14000), last ? 256 : 258) << name;
    }
  }
  EXPECT_EQ(bookIds.size(), 2u);
  EXPECT_GE(compressed, 1);
  // Nothing else is in the course.
  EXPECT_EQ(course.size(), pageFiles.size() + 4);
}

class CourseBuildTool : public ::testing::Test {
 protected:
  std::string dir = testenv::MakeTempDir("tool");
  std::string log = dir + "/log.txt";
};

TEST_F(CourseBuildTool, MakesTheSameFileAsTheLibrary) {
  const std::vector<std::string> epoch = {"SOURCE_DATE_EPOCH=946684800"};
  std::string out = dir + "/tool.vcc";
  ASSERT_EQ(buildertest::Run(Tool(), {SampleDescription(), out}, log, epoch), 0) << testenv::ReadFileBytes(log);

  CourseBuilder builder;
  std::string error, library = dir + "/library.vcc";
  ASSERT_TRUE(LoadCourseDescription(SampleDescription(), builder, error)) << error;
  ::setenv("SOURCE_DATE_EPOCH", "946684800", 1);
  bool written = builder.Write(library, error);
  ::unsetenv("SOURCE_DATE_EPOCH");
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(testenv::ReadFileBytes(out), testenv::ReadFileBytes(library));

  // With another geometry and the sub-files dumped beside it.
  std::string small = dir + "/small.vcc";
  ASSERT_EQ(buildertest::Run(Tool(), {"--geometry", "32,256,256", "--dump-subfiles", dir + "/dump", SampleDescription(), small}, log),
            0)
      << testenv::ReadFileBytes(log);
  std::vector<Subfile> course;
  ASSERT_TRUE(ReadCourse(small, 0, course, error)) << error;
  std::vector<Subfile> expected = builder.Subfiles();
  ASSERT_EQ(course.size(), expected.size());
  for (size_t i = 0; i < course.size(); ++i) {
    EXPECT_EQ(course[i].bytes, expected[i].bytes);
    char name[64];
    std::snprintf(name, sizeof name, "/dump/subfile-%03d", static_cast<int>(i));
    EXPECT_EQ(testenv::ReadFileBytes(dir + name), expected[i].bytes) << name;
  }
  EXPECT_LT(fs::file_size(small), fs::file_size(out));
}

// --word-indexes gives every book of the course the index of its pages' words: read here from
// the stored records, each word on the pages whose text (in sample.course) holds it.
TEST_F(CourseBuildTool, WordIndexesForEveryBook) {
  std::string out = dir + "/indexed.vcc";
  ASSERT_EQ(buildertest::Run(Tool(), {"--word-indexes", SampleDescription(), out}, log), 0) << testenv::ReadFileBytes(log);
  std::vector<Subfile> course;
  std::string error;
  ASSERT_TRUE(ReadCourse(out, 0, course, error)) << error;
  const struct {
    const char* index;
    const char* word;
    std::vector<int> pages;  // none: not in the index
  } cases[] = {
      {"BASICS.IDX", "welcome", {1}},       {"BASICS.IDX", "page", {1, 2, 3}},
      // Before a comma, after a line break, before a full stop.
      {"BASICS.IDX", "books", {2}},         {"BASICS.IDX", "this", {1, 3}},
      {"BASICS.IDX", "compressed", {3}},    {"BASICS.IDX", "basics", {1}},
      {"BASICS.IDX", "last", {}},           {"MORE.IDX", "second", {1}},
      {"MORE.IDX", "course", {2}},          {"MORE.IDX", "last", {2}},
      {"MORE.IDX", "welcome", {}},          {"MORE.IDX", "the", {1, 2}},
  };
  std::map<std::string, buildertest::IndexWords> indexes;
  for (const char* name : {"BASICS.IDX", "MORE.IDX"}) {
    const Subfile* index = FindSubfile(course, name);
    ASSERT_NE(index, nullptr) << name;
    std::string why;
    ASSERT_TRUE(buildertest::DecodeWordIndex(index->bytes, indexes[name], why)) << name << ": " << why;
  }
  for (const auto& c : cases) {
    const buildertest::IndexWords& words = indexes[c.index];
    const auto found = words.find(c.word);
    if (c.pages.empty()) {
      EXPECT_EQ(found, words.end()) << c.index << " " << c.word;
    } else {
      ASSERT_NE(found, words.end()) << c.index << " " << c.word;
      EXPECT_EQ(found->second, c.pages) << c.index << " " << c.word;
    }
  }
  // Each word once, in lower case, made of letters only.
  for (const auto& [name, words] : indexes)
    for (const auto& [word, pages] : words) {
      EXPECT_FALSE(pages.empty()) << name << " " << word;
      EXPECT_EQ(word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << name << " " << word;
    }
}

TEST_F(CourseBuildTool, ReportsEveryFaultInOneRunAndWarnsWithoutFailing) {
  const std::string bad = dir + "/faults.course";
  std::ofstream(bad) << "book A.NAV\n  page\n    button\n      face a.bmp\n      action\n        id 9999\n"
                        "      end\n  end\nend\n";
  const std::string out = dir + "/faults.vcc";
  EXPECT_EQ(buildertest::Run(Tool(), {bad, out}, log), 1);
  EXPECT_EQ(testenv::ReadFileBytes(log), bad + ":3: the button begun here has no \"end\"\n" + bad +
                                             ":4: the button face \"a.bmp\" is neither a sub-file of the course nor a "
                                             "file on disk\n" +
                                             bad + ":6: there is no action 9999 (FORMAT.md lists the action ids)\n");
  EXPECT_FALSE(fs::exists(out));

  const std::string doubtful = dir + "/doubtful.course";
  std::ofstream(doubtful) << "book A.NAV\n  page\n    button\n      place 600 0 100 30\n      caption Go\n    end\n"
                             "  end\nend\n";
  EXPECT_EQ(buildertest::Run(Tool(), {doubtful, out}, log), 0);
  EXPECT_EQ(testenv::ReadFileBytes(log),
            doubtful + ":3: warning: the button at 600,0 sized 100 x 30 reaches outside the 640 x 480 page\n");
  EXPECT_TRUE(fs::exists(out));
}

// A course past the default 32 MB builds without a geometry line, and its clip reads back by the
// format's layout; a geometry too small names its line. The storage library's message boxes stay
// off the tool's output, even where the environment asks for logged answers.
TEST_F(CourseBuildTool, ALargeClipBuildsAndATooSmallGeometrySaysWhy) {
  std::string clip(40u << 20, '\0');
  uint32_t x = 1;
  for (char& c : clip) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  std::ofstream(dir + "/clip.avi", std::ios::binary) << clip;
  const std::string description = dir + "/large.course", out = dir + "/large.vcc";
  const std::string body = "subfile clip.avi file clip.avi\nbook A.NAV\n  page\n    video\n      place 0 0 160 120\n"
                           "      file clip.avi\n    end\n  end\nend\n";
  std::ofstream(description) << body;
  const std::vector<std::string> env = {"CORVANE_AUTO_ANSWER=ok"};
  ASSERT_EQ(buildertest::Run(Tool(), {description, out}, log, env), 0) << testenv::ReadFileBytes(log);
  EXPECT_EQ(testenv::ReadFileBytes(log), "");
  std::string bytes, why;
  ASSERT_TRUE(buildertest::ReadSubfileByTheLayout(out, "clip.avi", bytes, why)) << why;
  EXPECT_TRUE(bytes == clip);
  fs::remove(out);

  std::ofstream(description) << "geometry 4096 16384 2048\n" + body;
  EXPECT_EQ(buildertest::Run(Tool(), {description, out}, log, env), 1);
  const std::string refused = testenv::ReadFileBytes(log);
  EXPECT_EQ(refused.rfind(description + ":1: the sub-files need ", 0), 0u) << refused;
  EXPECT_NE(refused.find("sectors of 2048 bytes, more than the geometry's 16384: write geometry 4096 "),
            std::string::npos)
      << refused;
  EXPECT_FALSE(fs::exists(out));
  // A geometry given to the tool is no line of the description: the message names the geometry.
  std::ofstream(description) << body;
  EXPECT_EQ(buildertest::Run(Tool(), {"--geometry", "4096,16384,2048", description, out}, log, env), 3);
  const std::string said = testenv::ReadFileBytes(log);
  EXPECT_NE(said.find("more than the geometry's 16384: write geometry 4096 "), std::string::npos) << said;
  EXPECT_EQ(said.find("File is Full"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_FALSE(fs::exists(out));
}

// A large clip is read from its file as the course is written, never held whole: a 300 MB clip
// builds with the tool's address space bounded (prlimit --as) far below the clip's size, and
// reads back from the course byte for byte. The clip is written by Python.
TEST_F(CourseBuildTool, ALargeClipBuildsInBoundedMemory) {
  if (testenv::kAddressLimitImpossible) GTEST_SKIP() << "an address-space limit cannot hold a sanitizer build";
  constexpr uint64_t kClip = 300ull << 20;
  const std::string clip = dir + "/big.avi";
  ASSERT_EQ(buildertest::Run("/usr/bin/env",
                             {"python3", "-c",
                              "import os,sys\n"
                              "with open(sys.argv[1],'wb') as f:\n"
                              "    for _ in range(300): f.write(os.urandom(1<<20))\n",
                              clip},
                             log),
            0)
      << testenv::ReadFileBytes(log);
  ASSERT_EQ(fs::file_size(clip), kClip);
  const std::string description = dir + "/big.course", out = dir + "/big.vcc";
  std::ofstream(description) << "subfile big.avi file big.avi\nbook A.NAV\n  page\n    video\n      place 0 0 160 120\n"
                                "      file big.avi\n    end\n  end\nend\n";
  // The tool's address space, mappings of its libraries included, may not reach the clip's size.
  const std::string limit = "--as=" + std::to_string(kLargeClipAddressSpace);
  ASSERT_EQ(buildertest::Run("/usr/bin/env", {"prlimit", limit, Tool(), description, out}, log), 0) << testenv::ReadFileBytes(log);
  EXPECT_EQ(testenv::ReadFileBytes(log), "");
  // The sub-file, read a piece at a time by the course file's reader, against Python's file.
  CPmtFile course;
  ASSERT_TRUE(course.OpenFile(out, 0) && course.LoadTables());
  CPmtSubfile sub(&course);
  ASSERT_TRUE(sub.Open("big.avi"));
  std::ifstream written(clip, std::ios::binary);
  std::vector<char> mine(1u << 20), theirs(1u << 20);
  uint64_t same = 0;
  for (;;) {
    const uint32_t got = sub.Read(mine.data(), static_cast<uint32_t>(mine.size()));
    written.read(theirs.data(), static_cast<std::streamsize>(theirs.size()));
    ASSERT_EQ(static_cast<std::streamsize>(got), written.gcount()) << "at byte " << same;
    if (got == 0) break;
    ASSERT_EQ(std::memcmp(mine.data(), theirs.data(), got), 0) << "in the MiB from byte " << same;
    same += got;
  }
  EXPECT_EQ(same, kClip);
  sub.Close();
  fs::remove(out);
  fs::remove(clip);
}

// What a learner could not play is refused by the tool with 1 and the line to change, one
// description of each kind; the messages themselves are the description tests' to check.
TEST_F(CourseBuildTool, WhatCannotPlayIsRefusedAtItsLine) {
  const std::string book = "book A.NAV\n  page\n    guid 1 2 3 4\n";  // lines 1 to 3 before the page's own
  struct Case {
    const char* what;
    std::string text;
    std::string start;  // the message's start after "FILE:"
  };
  const Case cases[] = {
      {"a restricted test whose users can never log in",
       "test T.TST\n  restrict 1\nend\nlogin-config\n  required \"\" 1\n  shown \"\" 1\nend\nlogin-users\nend\n" + book +
           "  end\nend\n",
       "8: the login-users block lists nobody"},
      {"a required field not shown",
       "login-config\n  required 1 1 1\n  shown 1 1 0\nend\n" + book + "  end\nend\n", "3: the login requires field 3"},
      {"an answer link to a question elsewhere",
       book + "    button\n      action\n        id 516\n        question Q1\n        answer A1\n      end\n    end\n"
              "  end\nend\n",
       "7: action 516 (Link to an answer) names the question \"Q1\", which is not on its page"},
      {"a MIDI file called .wav for the audio dialog",
       "subfile tune.wav melody 4 120\n" + book +
           "    button\n      action\n        id 3\n        media tune.wav\n      end\n    end\n  end\nend\n",
       "8: action 3 (Play audio with controls) plays wave files only"},
      {"a video with auto-play 5", book + "    video\n      auto-play 5\n    end\n  end\nend\n", "5: auto-play is 1"},
      {"a marker with its corners reversed",
       book + "    image\n      marker\n        rect 90 10 10 40\n      end\n    end\n  end\nend\n",
       "6: a marker's rect is left top right bottom"},
      {"more sectors than any course needs", "geometry 4096 100000000 512\n" + book + "  end\nend\n",
       "1: 100000000 sectors are more than any course needs"},
      {"a sector larger than the player opens", "geometry 64 64 16777217\n" + book + "  end\nend\n",
       "1: a sector size of 16777217 bytes is more than the 16777216 (16 MiB) the player opens"},
  };
  const std::string description = dir + "/refused.course", out = dir + "/refused.vcc";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(description, std::ios::trunc) << c.text;
    EXPECT_EQ(buildertest::Run(Tool(), {description, out}, log), 1);
    const std::string said = testenv::ReadFileBytes(log);
    EXPECT_EQ(said.rfind(description + ":" + c.start, 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(fs::exists(out));
  }
}

// The largest geometry is said wherever a larger one is given; the largest sector and the most
// slots and sectors themselves build, and the course opens in the player's reader, its book read
// back as the builder made it (two sub-files, the directory and the book: 32 MiB of sectors at
// the largest size).
TEST_F(CourseBuildTool, AGeometryNoCourseNeedsIsRefusedWithTheLargest) {
  const std::string body = "booklist none\nbook A.NAV\nend\n";
  const std::string description = dir + "/geometry.course", out = dir + "/geometry.vcc";
  const std::string largest = "(the largest geometry is 65536 4194304 16777216)";
  struct Refused {
    std::vector<std::string> args;
    std::string geometryLine;  // "" for none
    int status;
    std::string message;
  };
  const Refused refused[] = {
      {{}, "geometry 4096 100000000 512", 1,
       ":1: 100000000 sectors are more than any course needs (their table alone takes 400000000 bytes of the file), "
       "at most 4194304 " + largest},
      {{}, "geometry 65537 16384 2048", 1, ":1: 65537 slots are more than any course needs, at most 65536 " + largest},
      {{}, "geometry 64 64 33554432", 1,
       ":1: a sector size of 33554432 bytes is more than the 16777216 (16 MiB) the player opens " + largest},
      {{"--geometry", "4096,100000000,512"}, "", 2,
       "bad --geometry \"4096,100000000,512\": 100000000 sectors are more than any course needs"},
      {{"--geometry", "64,64,33554432"}, "", 2, "bad --geometry \"64,64,33554432\": a sector size of 33554432 bytes"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.geometryLine + (r.args.empty() ? "" : r.args[1]));
    std::ofstream(description, std::ios::trunc) << (r.geometryLine.empty() ? "" : r.geometryLine + "\n") + body;
    std::vector<std::string> args = r.args;
    args.push_back(description);
    args.push_back(out);
    EXPECT_EQ(buildertest::Run(Tool(), args, log), r.status);
    const std::string said = testenv::ReadFileBytes(log);
    EXPECT_NE(said.find(r.message), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(out));
  }
  struct Taken {
    const char* line;
    int32_t slots, sectors, sectorSize;
  };
  coursebuilder::CourseBuilder made;
  std::string error;
  ASSERT_TRUE(coursebuilder::ParseCourseDescription(body, "g.course", "", made, error)) << error;
  const std::vector<coursebuilder::Subfile> subfiles = made.Subfiles();
  const coursebuilder::Subfile* book = coursebuilder::FindSubfile(subfiles, "A.NAV");
  ASSERT_NE(book, nullptr);
  for (const Taken& t : {Taken{"geometry 2 2 16777216", 2, 2, 16777216}, Taken{"geometry 65536 4194304 512", 65536, 4194304, 512}}) {
    SCOPED_TRACE(t.line);
    std::ofstream(description, std::ios::trunc) << std::string(t.line) + "\n" + body;
    ASSERT_EQ(buildertest::Run(Tool(), {description, out}, log), 0) << testenv::ReadFileBytes(log);
    CPmtFile pmt;
    ASSERT_TRUE(pmt.OpenFile(out, 0) && pmt.LoadTables());
    EXPECT_EQ(pmt.GetCapacity(), int64_t{t.sectors} * t.sectorSize);
    CPmtSubfile sub(&pmt);
    ASSERT_TRUE(sub.Open("A.NAV"));
    std::string bytes(static_cast<size_t>(sub.GetLength()), '\0');
    EXPECT_EQ(sub.Read(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
    EXPECT_TRUE(bytes == book->bytes);
    sub.Close();
    pmt.Close();
    fs::remove(out);
  }
}

// The tool never writes over what the build reads: the description, a file it reads (a sub-file, a
// picture of a document, a template) or a file on disk it names, by whatever name the output
// reaches it (another spelling, a symbolic or a hard link); nor over a file that is not a course.
// Each is refused before anything is written, and says which it is.
TEST_F(CourseBuildTool, NeverWritesOverWhatItReadsOrWhatIsNoCourse) {
  const std::string src = dir + "/src";
  fs::create_directories(src + "/parts");
  ASSERT_EQ(buildertest::Run("/usr/bin/env", {"convert", "-size", "4x4", "xc:red", "BMP3:" + src + "/parts/dot.bmp"}, log),
            0)
      << testenv::ReadFileBytes(log);
  std::ofstream(src + "/parts/notes.txt") << "Notes the course carries.\n";
  std::ofstream(src + "/head.cxf") << "OBJECT:COURSE{ OBJECT:BOOK{ OBJECT:PAGE{\nOBJECT:FCNBT{ XPOS=0; YPOS=0; "
                                      "WIDTH=90; HEIGHT=30; FUNCTION=258; };\n};};};\n";
  ASSERT_EQ(buildertest::Run("/usr/bin/env", {"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                               "sine=frequency=440:duration=0.1", src + "/tone.wav"}, log),
            0)
      << testenv::ReadFileBytes(log);
  const std::string description = src + "/x.course";
  std::ofstream(description) << "subfile NOTES.TXT file parts/notes.txt\nbook A.NAV\n  page\n    template head.cxf\n"
                                "    textbox\n      place 0 40 200 100\n      document\n        picture parts/dot.bmp\n"
                                "      end\n    end\n    button\n      place 0 200 90 30\n      action\n        id 4\n"
                                "        media " + src + "/tone.wav\n      end\n    end\n  end\nend\n";
  // What the description reads, as it is before every run.
  std::map<std::string, std::string> sources;
  for (const auto& e : fs::recursive_directory_iterator(src))
    if (e.is_regular_file()) sources[e.path().string()] = testenv::ReadFileBytes(e.path().string());
  ASSERT_EQ(sources.size(), 5u);
  fs::create_symlink(description, dir + "/link.vcc");
  fs::create_hard_link(src + "/parts/notes.txt", dir + "/hard.vcc");
  std::ofstream(dir + "/plain.vcc") << "not a course";
  fs::create_directories(dir + "/folder.vcc");
  struct Case {
    std::string out;
    std::string said;
  } cases[] = {
      {description, description + " is the description itself"},
      {src + "/../src/./x.course", "is the description itself"},
      {dir + "/link.vcc", "is the description itself"},
      {src + "/parts/notes.txt", "is \"" + fs::canonical(src + "/parts/notes.txt").string() + "\", a file the description reads"},
      {dir + "/hard.vcc", "is \"" + fs::canonical(src + "/parts/notes.txt").string() + "\", a file the description reads"},
      {src + "/parts/dot.bmp", "is \"" + fs::canonical(src + "/parts/dot.bmp").string() + "\", a file the description reads"},
      {src + "/head.cxf", "is \"" + fs::canonical(src + "/head.cxf").string() + "\", a file the description reads"},
      {src + "/tone.wav", "is \"" + src + "/tone.wav\", a file the description reads"},
      {dir + "/plain.vcc", dir + "/plain.vcc is there and is not a course file, which alone the build replaces"},
      {dir + "/folder.vcc", dir + "/folder.vcc is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(buildertest::Run(Tool(), {description, c.out}, log), 2);
    const std::string said = testenv::ReadFileBytes(log);
    EXPECT_NE(said.find(c.said + ": name another output file"), std::string::npos) << said;
    for (const auto& [path, bytes] : sources) EXPECT_TRUE(testenv::ReadFileBytes(path) == bytes) << path;
    EXPECT_EQ(testenv::ReadFileBytes(dir + "/plain.vcc"), "not a course");
    EXPECT_TRUE(fs::is_symlink(dir + "/link.vcc"));
    for (const std::string& folder : {dir, src, src + "/parts"})
      for (const auto& e : fs::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
  }
  // The description builds, and a course already there is replaced.
  const std::string out = dir + "/x.vcc";
  ASSERT_EQ(buildertest::Run(Tool(), {description, out}, log), 0) << testenv::ReadFileBytes(log);
  std::string bytes, why;
  ASSERT_TRUE(buildertest::ReadSubfileByTheLayout(out, "NOTES.TXT", bytes, why)) << why;
  EXPECT_EQ(bytes, "Notes the course carries.\n");
  ASSERT_EQ(buildertest::Run(Tool(), {description, out}, log), 0) << testenv::ReadFileBytes(log);
}

// Where the output cannot be written the tool says the system's reason: a file system with no room
// left, one mounted read-only, a folder the user may not write in. Each runs in a mount namespace of
// its own, with small file systems mounted over /mnt there only.
TEST_F(CourseBuildTool, SaysTheSystemsReasonWhenTheOutputCannotBeWritten) {
  if (!fs::exists("/usr/bin/unshare") || buildertest::Run("/usr/bin/unshare", {"-m", "true"}, log) != 0)
    CORVANE_SKIP_UNLESS_CI("no mount namespace can be made here: " + testenv::ReadFileBytes(log));
  const std::string description = "/mnt/src/x.course";
  // The description and a clip of random bytes, larger than the output's small file system.
  const std::string setup = "mount -t tmpfs -o size=4m,mode=0755 none /mnt && mkdir -p /mnt/src /mnt/out && "
                            "printf 'subfile clip.avi file clip.avi\\nbook A.NAV\\n  page\\n  end\\nend\\n' > " +
                            description + " && head -c 600000 /dev/urandom > /mnt/src/clip.avi && chmod -R a+rX /mnt && ";
  const std::string build = Tool() + " " + description + " /mnt/out/x.vcc";
  struct Case {
    const char* what;
    std::string outputMount;  // the options of the output's file system
    std::string run;          // the tool's command line
    std::string said;
  } cases[] = {
      {"no room", "size=512k", build, "No space left on device"},
      {"read-only", "size=2m,ro", build, "cannot create /mnt/out/x.vcc: "},
      {"read-only", "size=2m,ro", build, "Read-only file system"},
      {"no permission", "size=2m", "setpriv --reuid=65534 --regid=65534 --clear-groups " + build, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string script = setup + "mount -t tmpfs -o " + c.outputMount + ",mode=0755 none /mnt/out && " + c.run;
    EXPECT_EQ(buildertest::Run("/usr/bin/unshare", {"-m", "sh", "-c", script}, log), 3) << testenv::ReadFileBytes(log);
    const std::string said = testenv::ReadFileBytes(log);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(said.find("(is the disk full?)"), std::string::npos) << said;
    // The message names the file the author asked for, not the temporary one it was written as.
    EXPECT_NE(said.find("/mnt/out/x.vcc"), std::string::npos) << said;
    EXPECT_EQ(said.find(".part-"), std::string::npos) << said;
  }
}

// A named pipe (or another thing that is not a file) where the tool reads or writes is refused at
// once: reading one would wait for a writer for ever. Each run is bounded by timeout(1), whose
// status 124 would say the tool hung.
TEST_F(CourseBuildTool, ANamedPipeIsRefusedAtOnce) {
  const std::string pipe = dir + "/pipe", description = dir + "/c.course", out = dir + "/c.vcc";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  std::ofstream(description) << "book A.NAV\n  page\n  end\nend\n";
  std::ofstream(dir + "/reads-pipe.course") << "subfile clip.avi file pipe\nbook A.NAV\n  page\n  end\nend\n";
  // The output is looked at before the player: any program stands for the player here.
  const std::string player = Tool();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string said;
  } cases[] = {
      {{description, pipe}, 2, pipe + " is a named pipe, not a file: name another output file"},
      {{"--packaged-copy", player, description, pipe}, 2,
       pipe + " is a named pipe, not a file: name another output file"},
      {{"--packaged-copy", pipe, description, out}, 2, "the player " + pipe + " is a named pipe, not a file"},
      {{pipe, out}, 2, "the description " + pipe + " is a named pipe, not a file"},
      {{dir + "/reads-pipe.course", out}, 1, dir + "/reads-pipe.course:1: cannot read \"pipe\": it is not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 2] + " " + c.args.back());
    std::vector<std::string> args = {"timeout", "120", Tool()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(buildertest::Run("/usr/bin/env", args, log), c.status) << testenv::ReadFileBytes(log);
    EXPECT_NE(testenv::ReadFileBytes(log).find(c.said), std::string::npos) << testenv::ReadFileBytes(log);
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(CourseBuildTool, ReportsErrorsAndLeavesNoFile) {
  std::string bad = dir + "/bad.course";
  std::ofstream(bad) << "settings\n  width 640\n  height tall\nend\n";
  std::string out = dir + "/bad.vcc";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{bad, out}, 1, bad + ":3: \"tall\" is not a number"},
      {{dir + "/none.course", out}, 1, "cannot read the description"},
      {{SampleDescription()}, 2, "usage: corvane-coursebuild"},
      {{"--geometry", "1,2", SampleDescription(), out}, 2, "bad --geometry \"1,2\""},
      {{"--frobnicate", SampleDescription(), out}, 2, "usage: corvane-coursebuild"},
      {{SampleDescription(), dir + "/no/such/folder/x.vcc"}, 3, "cannot create"},
      {{"--geometry", "64,8,512", SampleDescription(), out}, 3, "more than the geometry's 8: write geometry 64 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buildertest::Run(Tool(), c.args, log), c.status) << c.args[0];
    EXPECT_NE(testenv::ReadFileBytes(log).find(c.message), std::string::npos) << testenv::ReadFileBytes(log);
    EXPECT_FALSE(fs::exists(out));
    // No partial file is left beside the target either.
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
  }
}

// The description is UTF-8 and its words become Windows-1252 inside the course; a file it names
// is read by its UTF-8 name, the name a desktop gives it (made here in UTF-8, as a desktop would).
TEST(CourseBuilderTool, FilesNamedWithAccentsAreReadByTheirDesktopNames) {
  const std::string root = testenv::MakeTempDir("accents");
  const std::string clip = "\xC3\x9C" "bung.avi";          // "Übung.avi" as the desktop names it
  const std::string picture = root + "/Bild-\xC3\xBC.bmp";  // "Bild-ü.bmp"
  fs::create_directories(root + "/course");
  std::ofstream(root + "/course/" + clip, std::ios::binary) << "RIFF clip";
  std::ofstream(picture, std::ios::binary) << std::string("BM\0\x01", 4);
  const std::string description = root + "/course/c.course";
  std::ofstream(description) << "subfile " + clip + " file " + clip + "\n"
                                "book A.NAV\n  page\n    image\n      file \"" + picture + "\"\n    end\n  end\nend\n";
  const std::string out = root + "/c.vcc";
  const std::string log = root + "/build.log";
  ASSERT_EQ(buildertest::Run(Tool(), {description, out}, log), 0) << testenv::ReadFileBytes(log);
  EXPECT_EQ(testenv::ReadFileBytes(log), "");
  std::vector<Subfile> subfiles;
  std::string error;
  ASSERT_TRUE(ReadCourse(out, 0, subfiles, error)) << error;
  // Inside the course the name is Windows-1252, as the C library's converter has it.
  const Subfile* stored = nullptr;
  for (const Subfile& f : subfiles)
    if (testenv::IconvCp1252ToUtf8(f.name) == clip) stored = &f;
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->bytes, "RIFF clip");

  // A file that is not there is named as the description writes it.
  CourseBuilder b;
  EXPECT_FALSE(ParseCourseDescription("subfile x file \"N\xC3\xA4" "he.avi\"\n", "c.course", root + "/course", b, error));
  EXPECT_NE(error.find("cannot read \"N\xC3\xA4" "he.avi\""), std::string::npos) << error;
}

}  // namespace
