#pragma once
#include <string>

namespace testenv {

// A fresh folder below the test run's private temporary folder; removed at exit.
std::string MakeTempDir(const std::string& hint = "t");

// Source and build folders of the project (set by CTest; fall back to the working folder).
std::string SourceDir();
std::string BinaryDir();

// Called by the test mains before any test: points the profile and the private temporary
// folder at a scratch folder of this process.
void Prepare();

}  // namespace testenv
