// Books and the book array written as template text, and the files a course refers to.
#include <memory>
#include <string>

#include "storage/File.h"
#include "storage/NavObj.h"
#include "storage/Page.h"

namespace {

// True only when the file took the full length; the length comes from the string and not from a
// terminator.
bool PutText(CFile* file, const std::string& text) { return file->Write(text.data(), text.size()) == text.size(); }

}  // namespace

BOOL CNavObjBase::WriteTemplate(CFile* file, BOOL recurse) {
  // Book and course lines end in a line feed alone; chunk lines in CR LF.
  PutText(file, "  OBJECT:BOOK\n");
  PutText(file, "    {\n");
  m_navChunk.WriteTemplateText(file, 0, 0, 2);
  // Walks all 256 slots and tells a used entry by its book id, -1 being an empty one, so gaps in
  // the table are passed over and do not end the walk.
  for (int32_t i = 0; i < kMaxPages; ++i) {
    if (m_entries[i].m_nBookId == -1) continue;
    auto page = std::make_unique<CPage>(nullptr, this, m_entries[i].m_guid, GetPageFileName(i), m_pPmtFile,
                                        m_entries[i].m_nBookId);
    page->WriteTemplateText(file, 6, recurse ? 1u : 0u);
  }
  PutText(file, "  };\n");
  return 1;
}

std::unique_ptr<CStringArray> CNavObjBase::GetFileNames() {
  auto names = std::make_unique<CStringArray>();
  names->push_back(m_strFileName);
  for (int32_t i = 0; i < kMaxPages; ++i) {
    if (m_entries[i].m_nBookId == -1) continue;
    const std::string pageFile = GetPageFileName(i);
    names->push_back(pageFile);
    // The page lives for one round only, just long enough to ask which files it names. The result
    // may be null, and then the page's own file name still stands in the list.
    CPage page(nullptr, this, m_entries[i].m_guid, pageFile, m_pPmtFile, m_entries[i].m_nBookId);
    if (std::unique_ptr<std::vector<std::string>> media = page.GetMediaFileNames())
      MergeStringArrays(names.get(), media.get());
  }
  return names;
}

BOOL CNavObjArray::WriteCourseTemplate(CFile* file, BOOL recurse) {
  PutText(file, "OBJECT:COURSE\n");
  PutText(file, "{\n");
  for (int32_t i = 0; i < GetSize(); ++i) {
    CNavObjBase* book = GetAt(i);
    // The first empty slot ends the walk; the closing line is written all the same.
    if (!book) break;
    book->WriteTemplate(file, recurse);
  }
  PutText(file, "};\n");
  return 1;
}

std::unique_ptr<CStringArray> CNavObjArray::GetBookFileNames() {
  auto names = std::make_unique<CStringArray>();
  for (int32_t i = 0; i < GetSize(); ++i) {
    CNavObjBase* book = GetAt(i);
    if (!book) break;
    std::unique_ptr<CStringArray> bookNames = book->GetFileNames();
    // Merging, unlike push_back, keeps a file that several books use down to one name.
    if (bookNames) MergeStringArrays(names.get(), bookNames.get());
  }
  return names;
}
