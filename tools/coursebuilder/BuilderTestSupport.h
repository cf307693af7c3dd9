#pragma once
// Helpers of the course builder's tests: running a program, reading files and chunk variables.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"
#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseParts.h"
#include "coursebuilder/CourseReadBack.h"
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

// The chunks named chunkName of the page with GUID 1 2 3 4 in book 1 of a description; none (with
// the reason in error) when the description is refused.
inline std::vector<CDataChunk> PageChunksNamed(const std::string& description, const std::string& chunkName,
                                               std::string& error) {
  coursebuilder::CourseBuilder builder;
  std::vector<CDataChunk> chunks, named;
  if (!coursebuilder::ParseCourseDescription(description, "t.course", "", builder, error)) return named;
  const std::vector<coursebuilder::Subfile> subfiles = builder.Subfiles();
  const coursebuilder::Subfile* s =
      coursebuilder::FindSubfile(subfiles, coursebuilder::PageFileName(1, coursebuilder::GuidFromInts(1, 2, 3, 4)));
  std::string stream;
  if (!s || !coursebuilder::PageStream(s->bytes, stream) ||
      coursebuilder::ReadChunkStream(stream, chunks) != coursebuilder::StreamEnd::kClean)
    return named;
  for (CDataChunk& chunk : chunks)
    if (chunk.GetName() == chunkName) named.push_back(chunk);
  return named;
}

// The fenced example under a heading line of the builder's FORMAT.md (empty when there is none).
inline std::string FormatExample(const std::string& heading) {
  std::ifstream in(testenv::SourceDir() + "/tools/coursebuilder/FORMAT.md");
  std::string line, text;
  bool under = false, inside = false;
  while (std::getline(in, line)) {
    if (line == heading) under = true;
    if (!under) continue;
    if (line == "```") {
      if (inside) break;
      inside = true;
      continue;
    }
    if (inside) text += line + "\n";
  }
  return text;
}

// A description of one book with one page (GUID 1 2 3 4) holding the block.
inline std::string OnePageWith(const std::string& block) {
  return "book ONE.NAV\n  page\n    guid 1 2 3 4\n" + block + "  end\nend\n";
}

}  // namespace buildertest
