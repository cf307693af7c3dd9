#include "coursebuilder/TemplatePage.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <span>

#include "publishing/TemplateReader.h"
#include "storage/ChunkStream.h"

namespace coursebuilder {

namespace {

// A private folder for the template file and the page entry the reader writes, removed on exit.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvane-template-XXXXXX";
    if (char* made = ::mkdtemp(pattern.data())) m_path = made;
  }
  ~ScratchFolder() {
    if (m_path.empty()) return;
    ::unlink((m_path + "/page.cxf").c_str());
    ::unlink((m_path + "/page.pg").c_str());
    ::rmdir(m_path.c_str());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace

bool TemplatePageChunks(const std::string& text, std::vector<CDataChunk>& chunks, std::string& error) {
  ScratchFolder folder;
  if (folder.Path().empty()) {
    error = "cannot make a scratch folder for the template";
    return false;
  }
  const std::string file = folder.Path() + "/page.cxf", entry = folder.Path() + "/page.pg";
  {
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out) {
      error = "cannot write the template to " + file;
      return false;
    }
  }
  int line = 0, result = 0;
  {
    CTemplateFileReader reader;
    result = reader.ReadFile(file, line, entry, nullptr);
  }  // the reader's builders write the entry as they close
  if (result) {
    std::string why;
    CTemplateReader::GetErrorText(result, why);
    error = "template error " + std::to_string(result) + " on its line " + std::to_string(line) + ": " + why;
    return false;
  }
  std::ifstream in(entry, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CChunkStreamReader stream(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  CDataChunk chunk;
  CChunkStreamReader::Result r;
  while ((r = stream.Next(chunk)) == CChunkStreamReader::kChunk) chunks.push_back(chunk);
  if (r != CChunkStreamReader::kEnd) {
    error = "the template's page entry is damaged";
    return false;
  }
  return true;
}

}  // namespace coursebuilder
