#pragma once
#include <string>
#include <vector>

namespace testenv {

// A fresh folder below the test run's private temporary folder; removed at exit.
std::string MakeTempDir(const std::string& hint = "t");

// Source and build folders of the project (set by CTest; fall back to the working folder).
std::string SourceDir();
std::string BinaryDir();

// Runs program with the arguments and the environment variables added or replaced (NAME=value),
// its standard output and error going to log; the exit status, 128 + the signal, or -1.
int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& log,
               const std::vector<std::string>& addedEnv = {});

// The whole file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Replaces the file's contents with the bytes (the folder must exist); false when it cannot.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// Called by the test mains before any test: points the profile and the private temporary
// folder at a scratch folder of this process.
void Prepare();

}  // namespace testenv
