#pragma once
// Fixture courses of the tests of tests and scoring: a course written by the course builder and
// opened the way the player opens it, or writable for the tests that save into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"
#include "storage/ModelTestSupport.h"
#include "storage/PmtFile.h"
#include "scoring/TestCfg.h"

namespace scoringtest {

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

inline CTestCfgElement MakeElement(int32_t include, const std::string& file, const std::string& name, int32_t total,
                                   int32_t asked, int32_t order) {
  CTestCfgElement e;
  e.SetInclude(include);
  e.SetBookFile(file);
  e.SetBookName(name);
  e.SetQuestionTotal(total);
  e.SetToBeAsked(asked);
  e.SetOrder(order);
  return e;
}

// One line per element: include, book file, book name, question total, to be asked, order.
inline std::vector<std::string> DescribeElements(const CTestCfg& cfg) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < cfg.GetSize(); ++i) {
    const CTestCfgElement e = cfg.GetElement(i);
    out.push_back(std::to_string(e.GetInclude()) + " " + e.GetBookFile() + " " + e.GetBookName() + " " +
                  std::to_string(e.GetQuestionTotal()) + " " + std::to_string(e.GetToBeAsked()) + " " +
                  std::to_string(e.GetOrder()));
  }
  return out;
}

}  // namespace scoringtest
