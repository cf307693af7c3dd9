#pragma once
// Course descriptions: the readable text from which the course builder makes a course file. The
// format is documented at the top of CourseDescription.cpp and in FORMAT.md.
#include <string>

#include "coursebuilder/CourseBuilder.h"

namespace coursebuilder {

// Reads a description into builder. fileName names the description in messages; baseDir is the
// folder that "subfile NAME file PATH" reads from (empty: such lines are refused). On failure
// error is "<fileName>:<line>: <message>" and builder holds what came before the bad line.
bool ParseCourseDescription(const std::string& text, const std::string& fileName, const std::string& baseDir,
                            CourseBuilder& builder, std::string& error);

// Reads the description file at path (files it names are read from its folder).
bool LoadCourseDescription(const std::string& path, CourseBuilder& builder, std::string& error);

}  // namespace coursebuilder
