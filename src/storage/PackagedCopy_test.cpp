// A packaged program end to end: a course and another file are added behind a copy of this test
// program, and the copy, started on its own, reads them back through the directory it carries in
// memory and opens the course as the compound file of its own path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "storage/AppendedFile.h"
#include "storage/AppendedTestData.h"
#include "storage/ExeHeader.h"
#include "storage/PmtFile.h"
#include "storage/PmtTestCourse.h"
#include "testsupport/TestEnv.h"


namespace fs = std::filesystem;
using namespace appendedtest;

namespace {

constexpr char kReportVariable[] = "CORVANE_PACKAGED_REPORT";
constexpr char kChildTest[] = "PackagedCopy.DISABLED_ReportsWhatItCarries";
const char* const kNames[] = {"course.vcc", "notes.txt", "missing.vcc"};

// Runs only inside the packaged copy (started by the test below): writes what the copy finds
// behind itself to the report file, and each carried file it can read beside it.
TEST(PackagedCopy, DISABLED_ReportsWhatItCarries) {
  const char* reportPath = std::getenv(kReportVariable);
  ASSERT_NE(reportPath, nullptr) << "started without " << kReportVariable;
  fs::path folder = fs::path(reportPath).parent_path();
  std::ostringstream report;

  CAppendedFileReader reader;
  const char* first = reader.GetFirstFileName();
  std::string own;
  report << "count " << reader.GetFileCount() << "\n";
  report << "first " << (first ? first : "(none)") << "\n";
  report << "own " << (GetOwnExePath(own) ? own : "(none)") << " " << IsOwnExePath(own) << "\n";
  int64_t base = -1;
  std::string firstName;
  report << "course " << LocateAppendedCourse(own, base, firstName) << " " << base << " " << firstName << "\n";
  // The compound file, told to open this program, finds the course behind it on its own.
  CPmtFile pmt;
  BOOL opened = pmt.OpenFile(own, 0) && pmt.LoadTables();
  report << "compound " << opened << " " << pmt.IsInsideExe() << " " << pmt.GetBaseOffset();
  CPmtSubfile list(&pmt);
  if (opened && list.Open("NAV.LST")) {
    std::string text(64, '\0');
    text.resize(list.Read(text.data(), static_cast<uint32_t>(text.size())));
    report << " " << text;
  }
  report << "\n";
  list.Close();
  pmt.Close();

  for (const char* name : kNames) {
    CAppendedFileReader entry;
    BOOL opened = entry.Open(name);
    report << name << " " << opened;
    if (opened) {
      report << " " << entry.GetOffset() << " " << entry.GetLength();
      std::string data;
      char block[4096];
      int64_t n;
      while ((n = entry.Read(block, sizeof block)) > 0) data.append(block, static_cast<size_t>(n));
      WriteFile((folder / ("read-" + std::string(name))).string(), data);
    }
    report << "\n";
  }
  WriteFile(reportPath, report.str());
}

// Starts program with the arguments, the report variable added to the environment and its output
// going to log; the exit status.
int RunChild(const std::string& program, const std::vector<std::string>& args, const std::string& report,
             const std::string& log) {
  std::string setting = kReportVariable;  // appended, not a chain of + (see HexDump_test)
  setting += "=";
  setting += report;
  return testenv::RunProgram(program, args, log, {setting});
}

TEST(PackagedCopy, ReadsTheFilesAddedBehindItsOwnExecutable) {
  std::string folder = testenv::MakeTempDir("packaged");
  std::string own;
  ASSERT_EQ(GetOwnExePath(own), 1);
  std::string packaged = folder + "/packaged-player";
  fs::copy_file(own, packaged);
  fs::permissions(packaged, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

  pmttest::Geometry small{64, 256, 512};
  ASSERT_TRUE(pmttest::MakeCourse(folder + "/course.vcc", {{"NAV.LST", "MAIN.NAV"}, {"MAIN.NAV", Pattern(3000, 21)}},
                                  small));
  std::string course = testenv::ReadFileBytes(folder + "/course.vcc");
  std::string notes = "Notes carried along.\n";
  WriteFile(folder + "/notes.txt", notes);

  uint32_t courseOffset = 0, notesOffset = 0;
  {
    CExeHeader h;
    ASSERT_EQ(h.Open(packaged.c_str()), 0);
    // The linker kept this program's directory section, whole and still empty.
    ASSERT_EQ(h.GetState(), CExeHeader::kStateEmpty);
    EXPECT_EQ(h.GetDirectorySection().size, adir::kSectionSize);
    EXPECT_EQ(h.GetImageEnd(), fs::file_size(own));
    ASSERT_EQ(h.AddAFile((folder + "/course.vcc").c_str()), 0);
    ASSERT_EQ(h.AddAFile((folder + "/notes.txt").c_str()), 0);
    courseOffset = h.FindEntry("course.vcc")->offset;
    notesOffset = h.FindEntry("notes.txt")->offset;
  }  // closed before it runs: a file open for writing cannot be started

  std::string report = folder + "/report.txt";
  std::string log = folder + "/child.log";
  std::string filter = "--gtest_filter=";
  filter += kChildTest;
  int status = RunChild(packaged, {"--gtest_also_run_disabled_tests", filter}, report, log);
  ASSERT_EQ(status, 0) << testenv::ReadFileBytes(log);

  std::ostringstream expected;
  expected << "count 2\n"
           << "first course.vcc\n"
           << "own " << fs::canonical(packaged).string() << " 1\n"
           << "course 1 " << courseOffset << " course.vcc\n"
           << "compound 1 1 " << courseOffset << " MAIN.NAV\n"
           << "course.vcc 1 " << courseOffset << " " << course.size() << "\n"
           << "notes.txt 1 " << notesOffset << " " << notes.size() << "\n"
           << "missing.vcc 0\n";
  EXPECT_EQ(testenv::ReadFileBytes(report), expected.str()) << testenv::ReadFileBytes(log);
  EXPECT_EQ(testenv::ReadFileBytes(folder + "/read-course.vcc"), course);
  EXPECT_EQ(testenv::ReadFileBytes(folder + "/read-notes.txt"), notes);
}

}  // namespace
