#pragma once
// Helpers of the template tests: a template written to a file and read into a disk page entry,
// and the chunks of such an entry.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"
#include "publishing/TemplateBuilder.h"
#include "publishing/TemplateReader.h"
#include "storage/ChunkStream.h"
#include "storage/DataChunk.h"
#include "storage/StorageTestFiles.h"
#include "testsupport/TestEnv.h"

namespace templatetest {

inline void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The chunks of a page entry, in order; the stream must end cleanly.
inline std::vector<CDataChunk> EntryChunks(const std::string& bytes) {
  std::vector<CDataChunk> chunks;
  std::span<const uint8_t> stream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  CChunkStreamReader reader(stream);
  CDataChunk chunk;
  CChunkStreamReader::Result r;
  while ((r = reader.Next(chunk)) == CChunkStreamReader::kChunk) chunks.push_back(chunk);
  EXPECT_EQ(r, CChunkStreamReader::kEnd);
  return chunks;
}

struct ReadResult {
  int error = -1;
  int line = 0;
  std::vector<CDataChunk> chunks;  // of the page entry
};

// Reads the text as a template file into a page entry on disk (no course file).
inline ReadResult ReadTemplateText(const std::string& text) {
  const std::string dir = testenv::MakeTempDir("tpl");
  const std::string file = dir + "/in.cxf", entry = dir + "/TEMP.PG";
  WriteTextFile(file, text);
  ReadResult r;
  {
    CTemplateFileReader reader;
    r.error = reader.ReadFile(file, r.line, entry, nullptr);
  }
  r.chunks = EntryChunks(ReadTextFile(entry));
  return r;
}

// A writable course file holding one unrelated sub-file, for imports into its page entries.
inline void WriteSmallCourse(const std::string& path) {
  coursebuilder::CourseBuilder course;
  ASSERT_TRUE(course.AddSubfile("OTHER.TXT", "x"));
  std::string error;
  ASSERT_TRUE(course.Write(path, error)) << error;
}

// Collects trace lines while it lives.
class TraceRecorder : public CTemplateTraceList {
 public:
  TraceRecorder() { g_pTemplateTraceList = this; }
  ~TraceRecorder() override { g_pTemplateTraceList = nullptr; }
  void AddLine(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// One page's values as the template writer puts them.
struct PageValues {
  const char* name = nullptr;       // variable 5 (the template's name), none when null
  const char* thumbnail = nullptr;  // variable 6 (its thumbnail), none when null
};

// A template of one course, one book and these pages, each written by the page data's template
// writer.
inline std::string PageValuesTemplate(const std::vector<PageValues>& pages) {
  std::string text = "OBJECT:COURSE\n{\n  OBJECT:BOOK\n  {\n";
  for (const PageValues& page : pages) {
    CDataChunk data;
    data.SetName("PAGEDATA");
    if (page.name) data.SetString(5, page.name);
    if (page.thumbnail) data.SetString(6, page.thumbnail);
    data.SetString(203, "page");
    storagetest::MemoryFile out;
    EXPECT_TRUE(data.WriteTemplateText(&out, 0, 0, 6));
    text += "    OBJECT:PAGE\n    {\n" + out.text + "    };\n";
  }
  return text + "  };\n};\n";
}

}  // namespace templatetest
