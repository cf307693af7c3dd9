#pragma once
// Helpers of the course builder's tests: running a program, reading files and chunk variables.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "storage/DataChunk.h"
#include "testsupport/TestEnv.h"

namespace buildertest {

// Runs program (see testenv::RunProgram).
inline int Run(const std::string& program, const std::vector<std::string>& args, const std::string& log,
               const std::vector<std::string>& addedEnv = {}) {
  return testenv::RunProgram(program, args, log, addedEnv);
}

// Variable id of a chunk, which must be there.
inline int32_t IntOf(const CDataChunk& chunk, int32_t id) {
  int32_t v = 0x7EADBEEF;
  EXPECT_TRUE(chunk.GetInt(id, v)) << chunk.GetName() << " " << id;
  return v;
}

}  // namespace buildertest
