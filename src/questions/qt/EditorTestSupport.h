#pragma once
// Test fixtures of the question editors: question chunks written by the course builder's
// "question" block, one line of words at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coursebuilder/QuestionBlock.h"
#include "storage/DataChunk.h"

namespace questions::editortest {

// The chunk of "question KIND" with the given field lines, e.g. {"answer", "correct", "5", "Paris"}.
inline CDataChunk BuiltQuestion(const std::string& kind, const std::vector<std::vector<std::string>>& lines) {
  coursebuilder::QuestionBlock block(kind, 1);
  EXPECT_EQ(block.Error(), "");
  int line = 2;
  for (const std::vector<std::string>& words : lines) {
    const std::string error =
        block.Line(words, [&words](size_t i) { return static_cast<int32_t>(std::stol(words.at(i), nullptr, 0)); }, line++);
    EXPECT_EQ(error, "") << words.front();
  }
  return block.Write();
}

}  // namespace questions::editortest
