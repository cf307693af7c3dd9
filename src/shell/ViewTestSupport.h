#pragma once
// Test helpers of the view tests: fixture courses of a few books, and a view over an open
// document whose first-page timer and test road can be driven from a test.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"
#include "coursebuilder/CourseDescription.h"
#include "coursebuilder/CourseParts.h"
#include "images/Image.h"
#include "platform/qt/Commands.h"
#include "platform/qt/testing/EventLoop.h"
#include "questions/MCQuestionPage.h"
#include "questions/qt/ChoiceQuestionWindow.h"
#include "richtext/qt/TrackingButton.h"
#include "richtext/qt/FunctionButton.h"
#include "shell/CorvaneView.h"
#include "storage/CorvaneDoc.h"
#include "storage/Page.h"
#include "storage/PageObjects.h"
#include "scoring/TestBook.h"
#include "scoring/TestDialogs.h"
#include "testsupport/TestEnv.h"

namespace viewtest {

// Book A (id 7): A0, A1 (starts a chapter), A2. Book E (id 8): no pages. Book B (id 9): B0, B1.
inline coursebuilder::BookDef MakeBook(const std::string& file, const std::string& title, int32_t id,
                                       std::vector<std::string> pages, int chapterAt = -1) {
  coursebuilder::BookDef book;
  book.fileName = file;
  book.title = title;
  book.bookId = id;
  for (size_t i = 0; i < pages.size(); ++i) {
    coursebuilder::PageDef& page = book.AddPage(pages[i]);
    page.chapterStart = static_cast<int>(i) == chapterAt ? 1 : 0;
  }
  return book;
}

inline std::string WriteCourse(const coursebuilder::CourseSettingsDef& settings, const std::string& name = "course.vcc") {
  coursebuilder::CourseBuilder builder;
  builder.SetGeometry({512, 4096, 512});
  builder.AddCourseSettings(settings);
  builder.AddBook(MakeBook("A.NAV", "Book A", 7, {"A0", "A1", "A2"}, 1));
  builder.AddBook(MakeBook("E.NAV", "Empty", 8, {}));
  builder.AddBook(MakeBook("B.NAV", "Book B", 9, {"B0", "B1"}));
  const std::string path = testenv::MakeTempDir("view") + "/" + name;
  std::string error;
  if (!builder.Write(path, error)) return {};
  return path;
}

inline std::string WriteCourse() {
  const coursebuilder::CourseSettingsDef settings;
  return WriteCourse(settings);
}

// The view with its test road counted.
class TestView : public CCorvaneView {
 public:
  BOOL QueryEndTest() override {
    ++queries;
    return queryAnswer;
  }
  int EndTest(BOOL abandon) override {
    ends.push_back(abandon);
    return 1;
  }
  void Tick(int id) { OnTimer(id); }

  int queries = 0;
  BOOL queryAnswer = 1;
  std::vector<BOOL> ends;
};

// A document and a view over one course file; the first page is not yet shown.
// Makes the course of a description file in a temporary folder: its path, or what went wrong.
inline std::string BuildDescribedCourse(const char* description, const std::string& name) {
  coursebuilder::CourseBuilder builder;
  std::string error;
  if (!coursebuilder::LoadCourseDescription(description, builder, error)) return error;
  const std::string path = testenv::MakeTempDir(name) + "/" + name + ".vcc";
  return builder.Write(path, error) ? path : error;
}

// Presses the answer of that caption in a choice question of the current page; false when none
// shows it.
inline bool PressAnswer(CCorvaneView& view, const std::string& caption) {
  CPage* page = view.GetCurrentPage();
  for (int32_t i = 0; page && i < page->GetQuestionCount(); ++i) {
    CQuestionBase* host = page->GetQuestion(i);
    auto* child = host ? dynamic_cast<CMCQuestionPage*>(host->GetChild()) : nullptr;
    auto* window = child ? dynamic_cast<questions::CChoiceQuestionWindow*>(child->GetWindow()) : nullptr;
    if (!window) continue;
    for (int32_t b = 0; b < child->Question().m_nAnswerCount; ++b) {
      richtext::CTrackingButton* button = window->Button(b);
      if (button && !button->isHidden() && button->GetWindowText() == caption) {
        button->click();
        return true;
      }
    }
  }
  return false;
}

// A left click in the middle of the widget.
inline void ClickMiddle(QWidget* widget) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  const QPointF global = widget->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QCoreApplication::sendEvent(widget, &release);
}

// A document and a view of the kind given over a course file, opened as the program opens it;
// the first page shows once the view's timer has run.
template <class View>
struct CourseInView {
  explicit CourseInView(const std::string& path) {
    view.SetDocument(&doc);
    doc.SetView(&view);
    opened = doc.OnOpenDocument(path) != 0;
    if (opened) view.OnInitialUpdate();
  }
  ~CourseInView() {
    view.ResetView();
    doc.OnCloseDocument();
  }
  CCorvaneDoc doc;
  View view;
  bool opened = false;
};

// The real view, with its own test road.
using RealCourse = CourseInView<CCorvaneView>;

// Stands for the timed "next page" of the first button of the page shown, fired as fast as the
// event loop goes (start it with timer.start(0)): whenever the loop runs, also while a page is
// still loading, that page is asked to go on. ticks counts the presses.
struct NextPageTicker {
  explicit NextPageTicker(CCorvaneView& view) {
    QObject::connect(&timer, &QTimer::timeout, [this, &view] {
      CPage* page = view.GetCurrentPage();
      if (CFunctionButton* button = page ? page->GetButton(0) : nullptr) {
        ++ticks;
        button->OnTimer();
      }
    });
  }
  QTimer timer;
  int ticks = 0;
};

struct OpenCourse : CourseInView<TestView> {
  using CourseInView<TestView>::CourseInView;
  // Shows the first page the way timer 1 does.
  void ShowFirst() { view.Tick(CCorvaneView::kFirstPageTimer); }
  // The view at the given size on the screen, and its first page.
  void ShowAt(int width, int height) {
    view.resize(width, height);
    view.show();
    ShowFirst();
  }
  // Runs what was posted to the view so far.
  void Drain() {
    bool reached = false;
    platform::PostToWindow(&view, [&reached] { reached = true; });
    testing_support::RunUntil([&] { return reached; });
  }
  // The window of function button i of the current page, or null.
  richtext::CFunctionButtonWindow* ButtonWindow(int32_t i) {
    CPage* page = view.GetCurrentPage();
    CFunctionButton* button = page ? page->GetButton(i) : nullptr;
    auto* window = button ? dynamic_cast<CQtPageWindow*>(button->GetPageWindow()) : nullptr;
    return window ? dynamic_cast<richtext::CFunctionButtonWindow*>(window->Widget()) : nullptr;
  }
  // A left click in the middle of the widget, then what it posted.
  void Click(QWidget* widget) {
    ClickMiddle(widget);
    Drain();
  }
  // Where the view stands: the current book's id and entry, or -1, -1 without a page.
  std::pair<int32_t, int32_t> Position() const {
    CPage* page = view.GetCurrentPage();
    CNavObjBase* book = view.GetCurrentBook();
    if (!page || !book) return {-1, -1};
    return {book->GetBookId(), book->GetCurrentPage()};
  }
};

// An action as a page object carries it (a picture of the view owns it), performed on the view;
// start is the tick at which the owner's timer starts it.
struct PageAction {
  PageAction(CCorvaneView& view, int32_t id, int32_t start = -1) : owner(&view) {
    action.m_pView = &view;
    action.m_pParentWnd = &owner;
    action.m_nActionId = id;
    action.m_nStartTick = start;
  }
  ::CImage owner;
  CAction action;
};

// Takes away, when it goes, what a test installed on the test side: the test book reader, the
// login, the score and Questions Left dialogs and the score writer.
struct TestSideHooks {
  TestSideHooks() = default;
  TestSideHooks(const TestSideHooks&) = delete;
  TestSideHooks& operator=(const TestSideHooks&) = delete;
  ~TestSideHooks() {
    SetTestBookBuilder(nullptr);
    CLoginDlg::SetPresenter(nullptr);
    CScoreDlg::SetPresenter(nullptr);
    CQuestionsLeftDlg::SetPresenter(nullptr);
    CScoreRecord::SetScoreWriter(nullptr);
  }
};

// A test book reader for configuration "Final": a test book (id testBookId, titled "FinalTST")
// over every page of the book sourceBookId, "The final test" as its title text.
inline TestBookBuilder FinalTestOf(int32_t sourceBookId, int32_t testBookId) {
  return [=](CNavObjArray& books, const std::string& config, CPmtFile* pmt, std::string& title) {
    CNavObjBase* source = books.FindBookById(sourceBookId);
    if (config != "Final" || !source) return std::unique_ptr<CTestBook>();
    auto book = std::make_unique<CTestBook>(pmt, testBookId);
    book->SetTitle("FinalTST");
    for (int32_t i = 0; i < source->GetPageCount(); ++i) {
      book->AddNewPage("", "", 0, 0);
      book->SetPageEntry(i, sourceBookId, source->GetPageGuid(i), source->GetPageTitle(i), "", 0, 0, 0, 0);
    }
    title = "The final test";
    return book;
  };
}

}  // namespace viewtest
