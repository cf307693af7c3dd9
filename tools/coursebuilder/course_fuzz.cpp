// Opens arbitrary bytes as a course and does with it what the player does, headless: opens the
// document, reads the course settings, the book list and the books, loads every page of every
// book as the view shows it, counts each book's questions, and reads each book's word index and
// lists its words and every word's pages. Nothing here caps what the readers take from the
// input: run under a memory limit (scripts/fuzz.sh passes -rss_limit_mb), a reader that sizes
// a buffer by a stored claim shows up as a finding.
//
// Each input is written into one in-memory file, so a run costs no disk traffic; the seeds are
// courses of small geometries, whose tables cost little to load.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "storage/CorvaneDoc.h"
#include "storage/CourseModel.h"
#include "storage/HexDump.h"
#include "storage/IndexTable.h"
#include "storage/ModelView.h"

namespace {

std::string g_path;
int g_fd = -1;

// Lists the words of an index as the index dialog does, remembering each word's page tree.
class WordLister : public CIndexTable {
 public:
  explicit WordLister(CIndexTable& source) : CIndexTable(source) {}
  std::vector<int32_t> terminators;

 protected:
  void OutputWord(const std::string&, int32_t terminator) override { terminators.push_back(terminator); }
  void OutputPage(uint16_t, int32_t) override {}
};

void ReadWordIndex(CPmtFile& course, const CNavObjBase& book) {
  CIndexTable index(1);
  index.SetCourseFile(&course);
  if (!ReadIndexOrReport(index, IndexSubfileName(book.GetFileName()))) return;
  WordLister words(index);
  words.ListWords(nullptr, nullptr);
  if (words.WalkFailed()) return;
  for (int32_t terminator : words.terminators) {
    const CIndexNode* node = index.NodeAt(terminator);
    if (!node) continue;
    WordLister pages(index);
    pages.ListPages(node->m_nEqual, nullptr, terminator);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Messages and dumps are answered at once: the reading itself is what is measured.
  ::unsetenv("CORVANE_AUTO_ANSWER");
  platform::SetMessageBoxPresenter([](const platform::MessageBoxRequest& r) { return platform::DefaultButtonOf(r.type); });
  SetHexDumpPresenter([](const std::string&, const std::vector<std::string>&) {});
  // The course lives in memory; the document opens it by name like any disk file.
  g_fd = ::memfd_create("course.vcc", 0);
  if (g_fd < 0) std::abort();
  g_path = "/proc/self/fd/" + std::to_string(g_fd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (::ftruncate(g_fd, 0) != 0) std::abort();
  if (size && ::pwrite(g_fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

  CModelView view;
  CCorvaneDoc document;
  document.SetView(&view);
  if (!document.OnOpenDocument(g_path)) return 0;
  {
    CCourseModel model(&view);
    model.OpenCourse(&document);
    CNavObjArray& books = model.GetBooks();
    for (int32_t b = 0; b < books.GetSize(); ++b) {
      CNavObjBase* book = books.GetAt(b);
      if (!book) continue;
      for (int32_t i = 0; i < book->GetPageCount(); ++i)
        if (book->IsValidPage(i)) model.ShowPage(book, i);
      book->CountQuestions();
      ReadWordIndex(document.GetCourseFile(), *book);
    }
    model.CloseCourse();
  }
  document.GetCourseFile().Close();
  return 0;
}
