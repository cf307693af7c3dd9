#pragma once
// What the main view keeps of the open course: the book array, the current page, the return
// stack and the course settings record. Opening a course first drops everything that belonged
// to the previous one, so nothing of one course (its books, positions, password flag, e-mail
// recipient, frame text) carries over into the next; then the settings and the books are read.
// Pages are shown through ShowPage, which works without a window as well. The model also keeps
// the course's multimedia cache, opened at the first extraction and closed with the course.
#include <cstdint>
#include <memory>

#include "storage/CourseSettings.h"
#include "storage/MultimediaCache.h"
#include "storage/NavObj.h"
#include "storage/Page.h"
#include "storage/PageStack.h"

class CCorvaneDoc;
class CModelView;

class CCourseModel {
 public:
  explicit CCourseModel(CModelView* view);
  ~CCourseModel();
  CCourseModel(const CCourseModel&) = delete;
  CCourseModel& operator=(const CCourseModel&) = delete;

  // Reads the settings of the document's open course (applying the screen size and handing
  // the frame text to the frame) and loads its books. The number of books.
  int32_t OpenCourse(CCorvaneDoc* document);
  // Drops the page, the books, the return positions, the settings and the media cache of the
  // open course.
  void CloseCourse();

  // Shows entry index of the book: the current page goes, the entry's page is loaded, gets the
  // entry's display title and gives the document its subtitle. An entry that is not valid (a
  // book without pages) shows nothing and reports nothing; the result is then 0.
  BOOL ShowPage(CNavObjBase* book, int32_t index);
  // The first page of the current book that is not hidden.
  BOOL ShowFirstPage();
  void DeleteCurrentPage();

  CNavObjArray& GetBooks() { return m_books; }
  CPageStack& GetPageStack() { return m_pageStack; }
  CCourseSettings& GetSettings() { return m_settings; }
  CPage* GetCurrentPage() const { return m_pPage.get(); }
  CCorvaneDoc* GetDocument() const { return m_pDocument; }
  // The view pages are made for; null without one.
  CModelView* GetView() const { return m_pView; }
  // The cache of the open course; see CourseCache.h for its opening and closing.
  CMultimediaCache& GetMediaCache() { return m_mediaCache; }

 private:
  CModelView* m_pView;
  CCorvaneDoc* m_pDocument = nullptr;
  CNavObjArray m_books;
  CPageStack m_pageStack;
  CCourseSettings m_settings;
  std::unique_ptr<CPage> m_pPage;
  CMultimediaCache m_mediaCache;
};
