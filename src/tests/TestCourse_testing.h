#pragma once
// Fixture courses of the tests of tests and scoring: a course written by the course builder and
// opened the way the player opens it, or writable for the tests that save into it.
#include <gtest/gtest.h>

#include <string>

#include "coursebuilder/CourseBuilder.h"
#include "storage/ModelTestSupport.h"
#include "storage/PmtFile.h"

namespace teststest {

struct OpenedCourse {
  std::string path;
  CPmtFile pmt;
  bool Open(const coursebuilder::CourseBuilder& b, bool writable = false) {
    std::string error;
    path = modeltest::WriteCourse(b, &error);
    EXPECT_FALSE(path.empty()) << error;
    return !path.empty() && pmt.OpenFile(path, writable ? 1 : 0) && pmt.LoadTables();
  }
  // The whole sub-file, or "<none>".
  std::string Read(const std::string& name) {
    CPmtSubfile file(&pmt);
    if (!file.Open(name)) return "<none>";
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    bytes.resize(file.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
    file.Close();
    return bytes;
  }
};

}  // namespace teststest
