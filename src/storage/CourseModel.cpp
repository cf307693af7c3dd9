/*
 * Ties one open document to its settings, books, current page and media cache. OpenCourse closes
 * the previous course, takes over the settings chunk the document has already read, applies it and
 * loads the books. ShowPage then replaces the current page and hands its title to the document.
 */
#include "storage/CourseModel.h"

#include "storage/CorvaneDoc.h"
#include "storage/CourseCache.h"
#include "storage/ModelView.h"

CCourseModel::CCourseModel(CModelView* view) : m_pView(view) { m_settings.m_pView = view; }

CCourseModel::~CCourseModel() {
  DeleteCurrentPage();
  CloseCourseCache(m_mediaCache);
}

void CCourseModel::DeleteCurrentPage() { m_pPage.reset(); }

void CCourseModel::CloseCourse() {
  // The page was made from a book in this array, so it goes before the books do.
  DeleteCurrentPage();
  m_books.RemoveAll();
  m_pageStack.Clear();
  m_settings.Reset();
  m_settings.m_pPmtFile = nullptr;
  CloseCourseCache(m_mediaCache);
  if (m_pView) m_pView->OnCourseReset();
  m_pDocument = nullptr;
}

int32_t CCourseModel::OpenCourse(CCorvaneDoc* document) {
  CloseCourse();
  m_pDocument = document;
  CPmtFile* pmt = document ? &document->GetCourseFile() : nullptr;
  m_settings.m_pPmtFile = pmt;
  m_settings.m_pView = m_pView;
  // The document read the settings whole when it opened the course (and refused it when they
  // could not be read): reading them again would say every remark about them twice.
  if (const CDataChunk* record = document ? document->GetCourseSettingsRecord() : nullptr)
    m_settings.m_chunk = *record;
  m_settings.UpdateDataChunk(0);
  m_settings.ApplyScreenSize(1);
  if (m_pView) m_pView->SetFrameText(m_settings.m_strFrameText);
  return m_books.LoadCourseBooks(pmt);
}

BOOL CCourseModel::ShowPage(CNavObjBase* book, int32_t index) {
  DeleteCurrentPage();
  // The old page is already gone here, so a refused index leaves no current page.
  if (!book || !book->IsValidPage(index)) return 0;
  book->SetCurrentPage(index);
  m_books.SetCurrentBook(book);
  m_pPage = std::make_unique<CPage>(m_pView, book, book->GetPageGuid(index), book->GetPageFileName(index),
                                    book->GetCourseFile(), book->GetPageBookId(index));
  m_pPage->Load();
  m_pPage->SetTitle(book->GetPageTitle(index));
  if (m_pDocument) m_pDocument->SetSubtitle(m_pPage->GetTitle());
  // A page that fails to load still stays as the current page; the result alone tells the caller.
  return m_pPage->IsLoaded();
}

BOOL CCourseModel::ShowFirstPage() {
  CNavObjBase* book = m_books.GetCurrentBook();
  if (!book) return 0;
  return ShowPage(book, book->GetFirstPage(1));
}
