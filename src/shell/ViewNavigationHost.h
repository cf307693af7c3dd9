#pragma once
// The view as the table of contents, the bookmarks and the word index reach it.
#include "storage/NavigationHost.h"

class CCorvaneView;

class CViewNavigationHost : public CNavigationHost {
 public:
  explicit CViewNavigationHost(CCorvaneView& view) : m_view(view) {}

  CNavObjArray& GetBooks() override;
  CCorvaneDoc* GetDocument() override;
  CPage* GetCurrentPage() override;
  int32_t GetTestNesting() const override;
  BOOL QueryEndTest() override;
  void EndTest(BOOL finished) override;
  BOOL GoToPage(int32_t index, BOOL save) override;
  void SaveCurrentPage() override;
  CModelView* GetModelView() override;

 private:
  CCorvaneView& m_view;
};
