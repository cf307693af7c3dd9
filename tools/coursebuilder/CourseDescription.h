#pragma once
// Course descriptions: the readable text from which the course builder makes a course file. The
// format is documented at the top of CourseDescription.cpp and in FORMAT.md.
#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"

namespace coursebuilder {

// Reads a description into builder. fileName names the description in messages; baseDir is the
// folder that "subfile NAME file PATH" reads from (empty: such lines are refused). The whole
// description is read, and every reference it makes (files, tests, books, pages, action ids,
// answer counts) is checked against the course. On failure error holds one line
// "<fileName>:<line>: <message>" for each fault, in line order, and builder holds the lines that
// were right: it is not a course to write. warnings, when given, receives
// "<fileName>:<line>: warning: <message>" lines for what the player copes with but an author
// most likely did not mean (an object reaching outside the page, a caption wider than its button).
// wholeCourse: the description must make a course a learner can open, with at least one book
// (tests may describe only the parts they read). filesRead, when given, receives the path of every
// file the description had read from its folder (sub-files, pictures, templates; links resolved)
// and of the files on disk it names by their full path.
bool ParseCourseDescription(const std::string& text, const std::string& fileName, const std::string& baseDir,
                            CourseBuilder& builder, std::string& error, std::vector<std::string>* warnings = nullptr,
                            bool wholeCourse = false, std::vector<std::string>* filesRead = nullptr);

// Reads the description file at path (files it names are read from its folder): a whole course.
// filesRead, when given, receives path and every file the description had read.
bool LoadCourseDescription(const std::string& path, CourseBuilder& builder, std::string& error,
                           std::vector<std::string>* warnings = nullptr, std::vector<std::string>* filesRead = nullptr);

}  // namespace coursebuilder
