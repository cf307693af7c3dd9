// A course packaged behind a copy of a program: the copy, started on its own, finds the course
// through the directory it carries and opens it as a compound file at that offset, as the player
// does with a course carried behind its own image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coursebuilder/BuilderTestSupport.h"
#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseReadBack.h"
#include "storage/AppendedFile.h"
#include "foundation/Crc.h"
#include "storage/ExeHeader.h"
#include "storage/PmtFile.h"
#include "testsupport/TestEnv.h"

using namespace coursebuilder;
namespace fs = std::filesystem;

namespace {

constexpr char kReportVariable[] = "CORVANE_PACKAGED_COURSE_REPORT";
constexpr char kChildTest[] = "PackagedCourse.DISABLED_OpensTheCourseItCarries";

// One line per sub-file: name, length and CRC of the bytes.
std::string Listing(const std::vector<Subfile>& subfiles) {
  std::ostringstream out;
  for (const Subfile& s : subfiles) {
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08X", Crc32(0xFFFFFFFFu, s.bytes.data(), s.bytes.size()));
    out << s.name << " " << s.bytes.size() << " " << crc << "\n";
  }
  return out.str();
}

// What the player does before it opens a course: when the path is its own executable, the course
// is the first file carried behind it.
int LocateCarriedCourse(const std::string& path, int64_t& base, std::string& firstName) {
  if (!IsOwnExePath(path)) return 0;
  CAppendedFileReader reader;
  const char* first = reader.GetFirstFileName();
  if (!first) return 0;
  firstName = first;
  if (!reader.Open(first)) return -1;
  base = reader.GetOffset();
  return 1;
}

// Runs only inside the packaged copy (started by the test below).
TEST(PackagedCourse, DISABLED_OpensTheCourseItCarries) {
  const char* reportPath = std::getenv(kReportVariable);
  ASSERT_NE(reportPath, nullptr) << "started without " << kReportVariable;
  std::string own;
  ASSERT_EQ(GetOwnExePath(own), 1);

  CPmtFile::SetAppendedCourseLocator(LocateCarriedCourse);
  std::vector<Subfile> subfiles;
  std::string error;
  bool read = ReadCourse(own, 0, subfiles, error);
  CPmtFile::SetAppendedCourseLocator(nullptr);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(error, "");

  CAppendedFileReader reader;
  std::ofstream(reportPath) << "first " << reader.GetFirstFileName() << "\n" << Listing(subfiles);
}

TEST(PackagedCourse, TheSampleCourseOpensBehindAPackagedCopy) {
  std::string folder = testenv::MakeTempDir("packaged-course");
  CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(LoadCourseDescription(CORVANE_SAMPLE_DESCRIPTION, builder, error)) << error;
  std::string course = folder + "/sample.vcc";
  ASSERT_TRUE(builder.Write(course, error)) << error;
  std::string expected = Listing(builder.Subfiles());

  std::string own;
  ASSERT_EQ(GetOwnExePath(own), 1);
  std::string packaged = folder + "/packaged-player";
  fs::copy_file(own, packaged);
  fs::permissions(packaged, fs::perms::owner_all);
  uint64_t offset = 0;
  {
    CExeHeader h;
    ASSERT_EQ(h.Open(packaged.c_str()), 0);
    ASSERT_EQ(h.AddAFile(course.c_str()), 0);
    const ADirEntry* entry = h.FindEntry("sample.vcc");
    ASSERT_NE(entry, nullptr);
    offset = entry->offset;
  }  // closed before it runs: a file open for writing cannot be started
  EXPECT_EQ(offset, fs::file_size(own));
  EXPECT_EQ(fs::file_size(packaged), fs::file_size(own) + fs::file_size(course));

  // Read from outside at the offset the directory gives.
  std::vector<Subfile> outside;
  ASSERT_TRUE(ReadCourse(packaged, static_cast<int64_t>(offset), outside, error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(Listing(outside), expected);
  // Without the offset the copy is no course.
  EXPECT_FALSE(ReadCourse(packaged, 0, outside, error));

  // And from inside, by the copy itself.
  std::string report = folder + "/report.txt";
  std::string log = folder + "/child.log";
  std::string filter = "--gtest_filter=";
  filter += kChildTest;
  std::string variable = kReportVariable;
  variable += "=";
  variable += report;
  int status = buildertest::Run(packaged, {"--gtest_also_run_disabled_tests", filter}, log, {variable});
  ASSERT_EQ(status, 0) << testenv::ReadFileBytes(log);
  std::string wanted = "first sample.vcc\n";
  wanted += expected;
  EXPECT_EQ(testenv::ReadFileBytes(report), wanted) << testenv::ReadFileBytes(log);
}

}  // namespace
