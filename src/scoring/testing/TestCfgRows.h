#pragma once
// Test helper: the book rows of a test configuration, written as the test editor keeps them.
#include <cstdint>
#include <vector>

#include "scoring/TestCfg.h"

namespace testcfgtest {

struct Row {
  int32_t include;
  const char* file;
  int32_t ask;  // questions to ask, 0 all
  int32_t order;
};

inline void AddRows(CTestCfg& cfg, const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    CTestCfgElement e;
    e.SetInclude(r.include);
    e.SetBookFile(r.file);
    e.SetToBeAsked(r.ask);
    e.SetOrder(r.order);
    cfg.Add(e);
  }
}

}  // namespace testcfgtest
