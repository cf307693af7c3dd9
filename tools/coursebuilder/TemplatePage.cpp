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

// The reader with the pages it met counted: a page line takes the objects of one template page,
// and the objects of a second would be written over the first's (the one page entry), or piled
// onto one page that was laid out for another.
class OnePageReader : public CTemplateFileReader {
 public:
  // line: the reader's line as it reads, for the line the second page begins on.
  explicit OnePageReader(const int& line) : m_line(line) {}
  int SecondPageLine() const { return m_secondPageLine; }

 protected:
  std::unique_ptr<CPageBuilder> CreatePage(CBookBuilder* book) override {
    if (++m_pages == 1) return CTemplateFileReader::CreatePage(book);
    // Without a page builder the reader ends at the page's first value or object.
    if (m_pages == 2) m_secondPageLine = m_line;
    return nullptr;
  }

 private:
  const int& m_line;
  int m_pages = 0;
  int m_secondPageLine = 0;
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
  int line = 0, result = 0, secondPage = 0;
  {
    OnePageReader reader(line);
    result = reader.ReadFile(file, line, entry, nullptr);
    secondPage = reader.SecondPageLine();
  }  // the reader's builders write the entry as they close
  if (secondPage) {
    error = "the template has more than one page (its line " + std::to_string(secondPage) +
            " begins the second): a page takes the objects of one";
    return false;
  }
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
