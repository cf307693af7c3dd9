// Tests in the view and the view's multimedia cache: the view hands both to its CViewTests, which
// reaches the view back through the host below.
#include "shell/CorvaneView.h"
#include "shell/ViewTests.h"
#include "storage/CorvaneDoc.h"
#include "storage/CourseSettings.h"

namespace {

// Connects the view with its m_tests member in both directions: the view's test and cache methods
// forward to m_tests, which reaches the view back through this adapter. Attached installs the
// adapter on the first forwarded call that needs it. IsTestRunning and CloseMultimediaCache ask
// m_tests directly, so they can run while no host is set. The adapter holds a plain reference and
// must not outlive the view.
class CViewTestHostOfView : public CViewTestHost {
 public:
  explicit CViewTestHostOfView(CCorvaneView& view) : m_view(view) {}
  CNavObjArray& Books() override { return m_view.Books(); }
  CPageStack& PageStack() override { return m_view.PageStack(); }
  CModelView& JumpView() override { return m_view; }
  BOOL PerformQueuedJump() override { return m_view.PerformQueuedJump(); }
  void GoToPage(int32_t index, int32_t save) override { m_view.GoToPage(index, save); }
  // The selection is cleared after the deletion so that it does not go on naming an editor of the
  // page that went.
  void DeleteCurrentPage() override {
    m_view.DeleteCurrentPage();
    m_view.SetSelectedEditor(nullptr);
  }
  CPmtFile* GetCourseFile() override {
    CCorvaneDoc* doc = m_view.GetDocument();
    return doc ? &doc->GetCourseFile() : nullptr;
  }
  // Without course settings the answer is 0; otherwise m_bTrack is passed on as a number, not
  // reduced to yes or no.
  int32_t GetTrackingOptions() override {
    CCourseSettings* settings = m_view.GetCourseSettings();
    return settings ? settings->m_bTrack : 0;
  }
  // A packaged copy opens the course inside its own image, so the document's path is the
  // program's own then.
  std::string GetCacheBasePath() override {
    CCorvaneDoc* doc = m_view.GetDocument();
    return doc ? doc->GetPathName() : std::string();
  }
  QWidget* GetViewWidget() override { return &m_view; }

 private:
  CCorvaneView& m_view;
};

// Ownership of the host moves to tests, and the GetHost check keeps later calls from replacing it.
CViewTests& Attached(CCorvaneView& view, CViewTests& tests) {
  if (!tests.GetHost()) tests.AdoptHost(std::make_unique<CViewTestHostOfView>(view));
  return tests;
}

}  // namespace

BOOL CCorvaneView::QueryEndTest() { return Attached(*this, m_tests).QueryEndTest(); }

void CCorvaneView::EndTest(BOOL abandon) { Attached(*this, m_tests).EndTest(abandon); }

int CCorvaneView::StartTest(const std::string& title, std::vector<std::string>& learner, int32_t login) {
  return Attached(*this, m_tests).StartTest(title, learner, login);
}

BOOL CCorvaneView::IsTestRunning() const { return m_tests.IsTestRunning(); }

void CCorvaneView::CreateMultimediaCache() { Attached(*this, m_tests).CreateMultimediaCache(); }

void CCorvaneView::CloseMultimediaCache() { m_tests.CloseMultimediaCache(); }

BOOL CCorvaneView::ExtractMediaToCache(const std::string& name, std::string& path) {
  return Attached(*this, m_tests).ExtractMediaToCache(name, path);
}

// Of the jump, only m_strName reaches the tests.
int32_t CCorvaneView::PrepareTestJump(const CQueuedJump& jump, CNavObjBase*& book) {
  return Attached(*this, m_tests).PrepareTestJump(jump.m_strName, book);
}
