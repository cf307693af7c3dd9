#pragma once
// What the table of contents, the bookmarks and the word index need of the main view: the book
// array with its current book, the document, the page on show, the test state, going to a page
// of the current book and marking a word on the page. The main view implements it; a course
// model implements it without any window, for tools and tests.
#include <cstdint>
#include <string>

#include "foundation/AppMessageBox.h"

class CCorvaneDoc;
class CCourseModel;
class CModelView;
class CNavObjArray;
class CNavObjBase;
class CPage;

class CNavigationHost {
 public:
  virtual ~CNavigationHost() = default;

  virtual CNavObjArray& GetBooks() = 0;
  virtual CCorvaneDoc* GetDocument() = 0;
  // The page on show; null when none is.
  virtual CPage* GetCurrentPage() = 0;
  // Non-zero while a test runs.
  virtual int32_t GetTestNesting() const = 0;
  // Whether the running test may be ended (1), and ending it.
  virtual BOOL QueryEndTest() = 0;
  virtual void EndTest(BOOL finished) = 0;
  // Shows entry index of the current book; save lets the page writer store first (it stores
  // nothing). 1 when the page is shown.
  virtual BOOL GoToPage(int32_t index, BOOL save) = 0;
  // The page writer's chance to store before a dialog (stores nothing).
  virtual void SaveCurrentPage() {}
  // Hands a word found through the index to every text box of the page on show.
  virtual void MarkWord(const std::string& word);
  // The view pages are made for (the index builder loads every page's text boxes).
  virtual CModelView* GetModelView() { return nullptr; }

  CNavObjBase* GetCurrentBook();
};

// The host over a course model, without a window.
class CModelNavigationHost : public CNavigationHost {
 public:
  CModelNavigationHost(CCourseModel& model, CModelView* view) : m_model(model), m_pView(view) {}

  CNavObjArray& GetBooks() override;
  CCorvaneDoc* GetDocument() override;
  CPage* GetCurrentPage() override;
  int32_t GetTestNesting() const override { return m_nTestNesting; }
  BOOL QueryEndTest() override { return m_nQueryEndTestAnswer; }
  void EndTest(BOOL finished) override;
  BOOL GoToPage(int32_t index, BOOL save) override;
  CModelView* GetModelView() override { return m_pView; }

  int32_t m_nTestNesting = 0;
  BOOL m_nQueryEndTestAnswer = 1;

 private:
  CCourseModel& m_model;
  CModelView* m_pView;
};
