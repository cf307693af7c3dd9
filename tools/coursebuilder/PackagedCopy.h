#pragma once
// A packaged copy of the course player: a copy of the player's executable with a course appended
// behind it and recorded in the copy's directory of appended files, which starts on that course.
#include <string>

namespace coursebuilder {

// Why a course cannot be packaged behind a copy of program ("" when it can): the program must be
// the course player (its executable carries the player's mark and an empty directory of appended
// files), not another program and not a packaged copy already carrying a course.
std::string PackagingRefusal(const std::string& program);

// Whether path is a packaged copy of the player carrying a course.
bool IsPackagedCopy(const std::string& path);

// Copies program into the file at path, which must exist and is replaced, appends the course file
// behind the copy under the course file's name and makes the copy executable as program is. False,
// with the reason in error, when it cannot.
bool WritePackagedCopy(const std::string& program, const std::string& course, const std::string& path,
                       std::string& error);

}  // namespace coursebuilder
