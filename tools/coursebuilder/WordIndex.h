#pragma once
// A book's word index for test courses, made by the index writer the authoring side uses: every
// page's plain text is added for its 1-based page number and the records go into the book's
// index sub-file (the book file name with "IDX" in place of its last three characters).
#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"

namespace coursebuilder {

struct WordIndexDef {
  std::string bookFileName = "MAIN.NAV";
  std::vector<std::string> pageTexts;  // entry i is the plain text of page i + 1
  bool allowNonLetters = false;        // the builder's "include numbers" answer
  std::string excludeText;             // the exclusion list's text; empty for none
};

// The index records as the writer stores them.
std::string MakeWordIndexBytes(const WordIndexDef& def);

// Adds the index sub-file to the builder; false (reason in Error()) as AddSubfile fails.
bool AddWordIndex(CourseBuilder& builder, const WordIndexDef& def);

}  // namespace coursebuilder
