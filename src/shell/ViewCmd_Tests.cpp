// Tests in the view and the view's multimedia cache. Nothing is built here yet: no test can
// start, none runs, and media are not extracted.
#include "shell/CorvaneView.h"

BOOL CCorvaneView::QueryEndTest() { return 1; }

void CCorvaneView::EndTest(BOOL abandon) { (void)abandon; }

int CCorvaneView::StartTest(const std::string& title, std::vector<std::string>& learner, int32_t login) {
  (void)title, (void)learner, (void)login;
  return 0;
}

BOOL CCorvaneView::IsTestRunning() const { return 0; }

void CCorvaneView::CreateMultimediaCache() {}

void CCorvaneView::CloseMultimediaCache() {}

BOOL CCorvaneView::ExtractMediaToCache(const std::string& name, std::string& path) {
  (void)name, (void)path;
  return 0;
}

int32_t CCorvaneView::PrepareTestJump(const CQueuedJump& jump, CNavObjBase*& book) {
  (void)jump;
  book = nullptr;
  return -1;
}
