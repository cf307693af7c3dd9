#pragma once
// Helpers of the course builder's tests: running a program and reading files.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/TestEnv.h"

namespace buildertest {

// Runs program (see testenv::RunProgram).
inline int Run(const std::string& program, const std::vector<std::string>& args, const std::string& log,
               const std::vector<std::string>& addedEnv = {}) {
  return testenv::RunProgram(program, args, log, addedEnv);
}

}  // namespace buildertest
