#pragma once
// A packaged copy of the course player: a copy of the player's executable with a course appended
// behind it and recorded in the copy's directory of appended files, which starts on that course.
#include <cstdint>
#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"

namespace coursebuilder {

// The most bytes a packaged copy takes: it records where each file behind the player lies and how
// long it is in 32 bits, so the player, the course and the help behind it stay below 4 GiB.
inline constexpr uint64_t kMaxPackagedCopySize = UINT32_MAX;

// Why the course of these sub-files, written with geometry, cannot travel behind a copy of
// program ("" when it can), told from their sizes before anything is written: the sub-file with
// which the copy passes kMaxPackagedCopySize goes in at, and its line in line (0 for a sub-file no
// line added, and when nothing is refused).
std::string PackagedSizeRefusal(const std::string& program, const std::vector<Subfile>& subfiles,
                                const Geometry& geometry, int& line);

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
