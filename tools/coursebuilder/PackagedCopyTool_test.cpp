// The tool's packaged copy and the limits of the course format: the copy is written beside OUT
// alone (the temporary folder of the environment plays no part), and a course the format cannot
// hold is refused at the line that passes the limit, before anything is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "coursebuilder/BuilderTestSupport.h"
#include "coursebuilder/CourseReadBack.h"
#include "foundation/ElfSection.h"
#include "storage/AppendedDirectory.h"
#include "testsupport/TestEnv.h"

namespace fs = std::filesystem;

namespace {

std::string Tool() { return CORVANE_COURSEBUILD_TOOL; }
std::string Player() { return CORVANE_PLAYER; }

constexpr char kNotes[] = "Notes the course carries.\n";
constexpr uint64_t kGiB = 1ull << 30;

class PackagedCopyTool : public ::testing::Test {
 protected:
  std::string dir = testenv::MakeTempDir("packaged-tool");
  std::string log = dir + "/log.txt";
  std::string src = dir + "/src";
  std::string description = src + "/c.course";

  void SetUp() override {
    fs::create_directories(src);
    std::ofstream(src + "/notes.txt") << kNotes;
    std::ofstream(description) << "subfile NOTES.TXT file notes.txt\nbook A.NAV\n  page\n  end\nend\n";
  }

  // The names in folder.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs the tool under timeout(1) (status 124 would say it hung), in a mount namespace of its own
  // when setup (shell commands run first) needs one.
  int Build(const std::vector<std::string>& args, const std::vector<std::string>& env = {}, const std::string& setup = "") {
    std::vector<std::string> command = {"timeout", "120"};
    if (!setup.empty()) {
      std::string line = setup + " && exec env";
      for (const std::string& e : env) line += " " + e;
      line += " " + Tool();
      for (const std::string& a : args) line += " '" + a + "'";
      command.insert(command.end(), {"unshare", "-m", "sh", "-c", line});
      return buildertest::Run("/usr/bin/env", command, log);
    }
    command.push_back(Tool());
    command.insert(command.end(), args.begin(), args.end());
    return buildertest::Run("/usr/bin/env", command, log, env);
  }
};

// The bytes of the sub-file name of the course the packaged copy at path carries, read from
// outside by the layout: the directory of the copy's ".afile2" section gives where the course
// lies, and the course reader reads it at that offset.
std::string CarriedSubfile(const std::string& path, const std::string& name) {
  std::string section;
  if (corvane::ReadElfSection(path, adir::kSectionName, section, adir::kSectionSize) != corvane::ElfError::None)
    return "(no directory)";
  const ADirectory directory = ParseADirectory(section);
  if (directory.status != ADirStatus::Filled || directory.entries.empty()) return "(no course carried)";
  std::vector<coursebuilder::Subfile> subfiles;
  std::string error;
  if (!coursebuilder::ReadCourse(path, directory.entries[0].offset, subfiles, error)) return "(unreadable: " + error + ")";
  const coursebuilder::Subfile* s = coursebuilder::FindSubfile(subfiles, name);
  return s ? s->bytes : "(no " + name + ")";
}

bool CanMount(const std::string& log) {
  return fs::exists("/usr/bin/unshare") &&
         buildertest::Run("/usr/bin/unshare", {"-m", "sh", "-c", "mount -t tmpfs -o size=1m none /mnt"}, log) == 0;
}

// Whatever TMPDIR names, the copy builds: nothing goes there. The copy carries the course, and
// nothing but OUT is left in OUT's folder.
TEST_F(PackagedCopyTool, BuildsWhateverTheTemporaryFolderNames) {
  const std::string file = dir + "/a-file";
  std::ofstream(file) << "x";
  struct Case {
    const char* what;
    std::string tmpdir;
  } cases[] = {
      {"a missing folder", dir + "/no/such/folder"},
      {"a file", file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir + "/out-" + std::to_string(&c - cases), out = folder + "/copy";
    fs::create_directories(folder);
    ASSERT_EQ(Build({"--packaged-copy", Player(), description, out}, {"TMPDIR=" + c.tmpdir}), 0)
        << testenv::ReadFileBytes(log);
    EXPECT_EQ(testenv::ReadFileBytes(log), "");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"copy"});
    EXPECT_EQ(CarriedSubfile(out, "NOTES.TXT"), kNotes);
    EXPECT_EQ(::access(out.c_str(), X_OK), 0);
  }
}

// With TMPDIR a file system of 1 MiB, smaller than the course, the copy builds all the same;
// with OUT's own file system too small, the tool says so naming OUT's folder, and leaves nothing
// there. Each runs in a mount namespace of its own.
TEST_F(PackagedCopyTool, OnlyOutsFolderNeedsRoom) {
  if (!CanMount(log)) CORVANE_SKIP_UNLESS_CI("no mount namespace can be made here: " + testenv::ReadFileBytes(log));
  // A course of 2 MiB, more than TMPDIR holds.
  const std::string clip(2u << 20, 'c'), withClip = src + "/clip.course";
  std::ofstream(src + "/clip.avi", std::ios::binary) << clip;
  std::ofstream(withClip) << "subfile clip.avi file clip.avi\nbook A.NAV\n  page\n  end\nend\n";
  const std::string out = dir + "/copy";
  ASSERT_EQ(Build({"--packaged-copy", Player(), withClip, out}, {"TMPDIR=/mnt"},
                  "mount -t tmpfs -o size=1m,mode=1777 none /mnt"),
            0)
      << testenv::ReadFileBytes(log);
  EXPECT_EQ(testenv::ReadFileBytes(log), "");
  EXPECT_TRUE(CarriedSubfile(out, "clip.avi") == clip);

  // The player alone is larger than OUT's file system (4 MiB).
  ASSERT_GT(fs::file_size(Player()), 4u << 20);
  const std::string script =
      "mount -t tmpfs -o size=4m,mode=0755 none /mnt && TMPDIR=" + dir + " " + Tool() + " --packaged-copy " +
      Player() + " " + description + " /mnt/copy; echo status $?; echo left: $(ls -A /mnt)";
  ASSERT_EQ(buildertest::Run("/usr/bin/env", {"timeout", "120", "unshare", "-m", "sh", "-c", script}, log), 0);
  const std::string said = testenv::ReadFileBytes(log);
  EXPECT_NE(said.find("status 3\n"), std::string::npos) << said;
  EXPECT_NE(said.find("corvane-coursebuild: "), std::string::npos) << said;
  EXPECT_NE(said.find("/mnt"), std::string::npos) << said;
  EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
  // No temporary name is said, and nothing is left.
  EXPECT_EQ(said.find(".part-"), std::string::npos) << said;
  EXPECT_EQ(said.find(dir), std::string::npos) << said;
  EXPECT_NE(said.find("left:\n"), std::string::npos) << said;
}

using CourseBuildFileKinds = PackagedCopyTool;

// A named pipe where a line names a file is refused at that line like any other thing that is not
// a file, at once: opening one to read would wait for a writer for ever (timeout(1)'s status 124
// would say the tool hung). Full paths name files on disk; a sub-file's file and a template are
// read from the description's folder.
TEST_F(CourseBuildFileKinds, ANamedPipeAnyLineNamesIsRefusedAtOnce) {
  const std::string pipe = src + "/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  const std::string page = "book A.NAV\n  page\n    guid 1 2 3 4\n";  // lines 1 to 3
  const std::string close = "  end\nend\n";
  const auto action = [&](int id) {
    return page + "    button\n      action\n        id " + std::to_string(id) + "\n        media " + pipe +
           "\n      end\n    end\n" + close;
  };
  struct Case {
    const char* what;
    std::string text;
    int line;
  } cases[] = {
      {"the sound of action 3", action(3), 7},
      {"the sound of action 4", action(4), 7},
      {"the clip of action 5", action(5), 7},
      {"a picture", page + "    image\n      file " + pipe + "\n    end\n" + close, 5},
      {"a clip", page + "    video\n      file " + pipe + "\n    end\n" + close, 5},
      {"a button face", page + "    button\n      face " + pipe + "\n    end\n" + close, 5},
      {"a sub-file's file", "subfile clip.avi file pipe\n" + page + close, 1},
      {"a template", page + "    template pipe\n" + close, 4},
  };
  const std::string refused = src + "/refused.course", out = dir + "/refused.vcc";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(refused, std::ios::trunc) << c.text;
    EXPECT_EQ(Build({refused, out}), 1) << testenv::ReadFileBytes(log);
    const std::string said = testenv::ReadFileBytes(log);
    EXPECT_EQ(said.rfind(refused + ":" + std::to_string(c.line) + ": ", 0), 0u) << said;
    EXPECT_NE(said.find("pipe\""), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(out));
  }
}

using CourseBuildLimits = PackagedCopyTool;

// Makes a sparse file of size bytes at path with truncate(1): no disk is taken.
void Sparse(const std::string& path, uint64_t size, const std::string& log) {
  ASSERT_EQ(buildertest::Run("/usr/bin/truncate", {"-s", std::to_string(size), path}, log), 0)
      << testenv::ReadFileBytes(log);
  ASSERT_EQ(fs::file_size(path), size);
}

// A sub-file holds less than 2 GiB (its length is a signed 32-bit number in the course's
// directory): one of 2 GiB is refused at its line before anything is written, in a course file
// and in a packaged copy alike. The tool may write no more than a little (prlimit --fsize), so a
// tool that began writing fails rather than filling the disk.
TEST_F(CourseBuildLimits, ASubfileOf2GiBIsRefusedAtItsLine) {
  Sparse(src + "/big.avi", 2 * kGiB, log);
  const std::string refused = src + "/big.course";
  std::ofstream(refused) << "subfile NOTES.TXT file notes.txt\nsubfile big.avi file big.avi\nbook A.NAV\n  page\n"
                            "  end\nend\n";
  const std::string folder = dir + "/out";
  fs::create_directories(folder);
  for (const std::vector<std::string>& args : {std::vector<std::string>{refused, folder + "/big.vcc"},
                                               {"--packaged-copy", Player(), refused, folder + "/big"}}) {
    SCOPED_TRACE(args.front());
    std::vector<std::string> command = {"prlimit", "--fsize=" + std::to_string(64u << 20), Tool()};
    command.insert(command.end(), args.begin(), args.end());
    EXPECT_EQ(buildertest::Run("/usr/bin/env", command, log), 1) << testenv::ReadFileBytes(log);
    const std::string said = testenv::ReadFileBytes(log);
    EXPECT_EQ(said.rfind(refused + ":2: ", 0), 0u) << said;
    EXPECT_NE(said.find("2147483648 bytes"), std::string::npos) << said;
    EXPECT_NE(said.find("2 GiB"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(Names(folder), std::vector<std::string>{});
  }
}

// A packaged copy records where its course lies and how long it is in 32 bits: the copy, the
// player, the course and the help behind it, stays under 4 GiB. Three clips of 1.5 GiB pass it at
// the third (two and the player, 3 GiB and some MiB, do not), which is refused at its line before
// anything is written; the same course without --packaged-copy is no fault of the description.
TEST_F(CourseBuildLimits, APackagedCopyPast4GiBIsRefusedAtTheLineThatPassesIt) {
  for (const char* name : {"a.avi", "b.avi", "c.avi"}) Sparse(src + "/" + name, 3 * kGiB / 2, log);
  ASSERT_LT(fs::file_size(Player()), kGiB / 2);
  const std::string refused = src + "/three.course";
  std::ofstream(refused) << "subfile a.avi file a.avi\nsubfile b.avi file b.avi\n# the third\nsubfile c.avi file c.avi\n"
                            "book A.NAV\n  page\n  end\nend\n";
  const std::string folder = dir + "/out";
  fs::create_directories(folder);
  // With --dump-subfiles too, nothing is dumped either.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--packaged-copy", Player(), refused, folder + "/copy"},
        {"--dump-subfiles", folder + "/dump", "--packaged-copy", Player(), refused, folder + "/copy"}}) {
    SCOPED_TRACE(args.front());
    std::vector<std::string> command = {"prlimit", "--fsize=" + std::to_string(64u << 20), Tool()};
    command.insert(command.end(), args.begin(), args.end());
    EXPECT_EQ(buildertest::Run("/usr/bin/env", command, log), 1) << testenv::ReadFileBytes(log);
    const std::string said = testenv::ReadFileBytes(log);
    EXPECT_EQ(said.rfind(refused + ":4: with the sub-file \"c.avi\" the packaged copy passes 4 GiB", 0), 0u) << said;
    EXPECT_NE(said.find("at most 4294967295 bytes"), std::string::npos) << said;
    EXPECT_EQ(said.find("packaging error"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(Names(folder), std::vector<std::string>{});
  }
  // The same course is no fault of the description without --packaged-copy.
  coursebuilder::CourseBuilder builder;
  std::string error;
  EXPECT_TRUE(coursebuilder::LoadCourseDescription(refused, builder, error)) << error;
}

}  // namespace
