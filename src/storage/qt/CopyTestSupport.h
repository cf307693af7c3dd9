#pragma once
// Fixtures of the copy and extraction tests: a course made with the course builder, disk files,
// and a file-size limit that makes writes fail part of the way.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "coursebuilder/CourseBuilder.h"
#include "storage/PmtFile.h"
#include "testsupport/TestEnv.h"

namespace copytest {

// Bytes that differ from block to block, so a misplaced block shows.
inline std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 7919) & 0xFF);
  return s;
}

// A course file in a fresh folder, open for reading.
struct Course {
  explicit Course(std::initializer_list<std::pair<std::string, std::string>> subfiles,
                  const std::string& fileName = "Course.vcc")
      : Course(testenv::MakeTempDir("course"), subfiles, fileName) {}
  // The same in a folder of the test's choosing.
  Course(const std::string& inFolder, std::initializer_list<std::pair<std::string, std::string>> subfiles,
         const std::string& fileName = "Course.vcc") {
    dir = inFolder;
    path = dir + "/" + fileName;
    coursebuilder::CourseBuilder builder;
    builder.SetAutoBookList(false);
    for (const auto& [name, bytes] : subfiles) EXPECT_TRUE(builder.AddSubfile(name, bytes)) << builder.Error();
    std::string error;
    EXPECT_TRUE(builder.Write(path, error)) << error;
    EXPECT_TRUE(pmt.OpenFile(path, 0) && pmt.LoadTables());
  }
  std::string dir, path;
  CPmtFile pmt;
};

// Files of this process may not grow past the limit while the object lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit old_ {};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace copytest
