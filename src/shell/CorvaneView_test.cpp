#include "shell/CorvaneView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "coursebuilder/CourseParts.h"
#include "foundation/BmpFile.h"
#include "foundation/Settings.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/qt/Commands.h"
#include "shell/ShellIds.h"
#include "shell/ViewIds.h"
#include "shell/ViewTestSupport.h"
#include "storage/CorvaneDoc.h"

namespace {

using testing_support::CapturedMessages;
using viewtest::OpenCourse;
using Pos = std::pair<int32_t, int32_t>;

constexpr int32_t kA = 7, kB = 9;

// Puts the view on a page, as a learner would get there: after the first page has been shown, so
// that timer 1 cannot fire later (a slow sanitizer run) and move the view back to it.
void GoTo(viewtest::TestView& view, int32_t bookId, int32_t index) {
  if (view.GetFirstPageTimer() != 0) view.Tick(CCorvaneView::kFirstPageTimer);
  view.Books().SetCurrentBook(view.FindBook(bookId));
  view.GoToPage(index, 1);
}

CGuid GuidOf(CCorvaneView& view, int32_t bookId, int32_t index) { return view.FindBook(bookId)->GetPageGuid(index); }

TEST(CorvaneView, FirstPageIsShownByTimerOneWhichStopsOnItsFirstTick) {
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  EXPECT_EQ(c.view.GetCurrentPage(), nullptr);
  EXPECT_EQ(c.view.GetFirstPageTimer(), CCorvaneView::kFirstPageTimer);
  EXPECT_TRUE(c.view.IsTimerRunning(CCorvaneView::kFirstPageTimer));
  EXPECT_EQ(c.view.Books().GetSize(), 3);

  c.ShowFirst();
  EXPECT_EQ(c.Position(), Pos(kA, 0));
  EXPECT_FALSE(c.view.IsTimerRunning(CCorvaneView::kFirstPageTimer));
  // A second tick of the same number finds no first-page timer and changes nothing.
  GoTo(c.view, kB, 1);
  c.ShowFirst();
  EXPECT_EQ(c.Position(), Pos(kB, 1));
  // The document's title is the course followed by the page.
  EXPECT_EQ(c.doc.GetTitle(), "course - B1");
}

// A learner may turn a page, or be sent to one, in the moment between the window showing and the
// first page arriving; the first page's timer, late behind a long transition, then came due and
// took the learner back to the course's first page, under a click meant for the page shown.
TEST(CorvaneView, APageReachedBeforeTheFirstPageIsNotTakenBackByItsTimer) {
  struct Case {
    const char* road;
    std::function<void(viewtest::TestView&)> go;
    Pos to;        // where the road leads while the first page is still to come
    Pos nextFrom;  // and where Next then leads
  } const cases[] = {
      // A page turn before the first page shows the first page: the learner has seen none.
      {"page key forward", [](viewtest::TestView& v) { v.OnPageKey(true); }, {kA, 0}, {kA, 1}},
      {"page key back", [](viewtest::TestView& v) { v.OnPageKey(false); }, {kA, 0}, {kA, 1}},
      {"Next", [](viewtest::TestView& v) { platform::SendCommand(&v, kIdPageNext); }, {kA, 0}, {kA, 1}},
      // A road to a named page goes there.
      {"Last", [](viewtest::TestView& v) { platform::SendCommand(&v, kIdPageLast); }, {kA, 2}, {kB, 0}},
      {"a jump", [](viewtest::TestView& v) {
         v.Books().SetCurrentBook(v.FindBook(kB));
         v.GoToPage(1, 1);
       }, {kB, 1}, {kB, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.road);
    OpenCourse c(viewtest::WriteCourse());
    ASSERT_TRUE(c.opened);
    ASSERT_EQ(c.view.GetCurrentPage(), nullptr);
    ASSERT_TRUE(c.view.IsTimerRunning(CCorvaneView::kFirstPageTimer));
    k.go(c.view);
    EXPECT_EQ(c.Position(), k.to);
    EXPECT_FALSE(c.view.IsTimerRunning(CCorvaneView::kFirstPageTimer));
    EXPECT_EQ(c.view.GetFirstPageTimer(), 0);
    // The timer's tick, had it been queued already, finds nothing to do.
    c.ShowFirst();
    EXPECT_EQ(c.Position(), k.to);
    c.view.OnPageKey(true);
    EXPECT_EQ(c.Position(), k.nextFrom);
    c.ShowFirst();
    EXPECT_EQ(c.Position(), k.nextFrom);
  }
}

TEST(CorvaneView, FirstPageArrivesFromTheEventLoop) {
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  ASSERT_TRUE(testing_support::RunUntil([&] { return c.view.GetCurrentPage() != nullptr; }));
  EXPECT_EQ(c.Position(), Pos(kA, 0));
  EXPECT_EQ(c.doc.GetTitle(), "course - A0");
}

TEST(CorvaneView, NextAndPreviousWithinAndAcrossBooks) {
  struct Case {
    Pos from;
    int command;
    Pos to;
    bool enabled;
  } const cases[] = {
      {{kA, 0}, kIdPageNext, {kA, 1}, true},
      {{kA, 2}, kIdPageNext, {kB, 0}, true},       // the empty book is passed over
      {{kB, 1}, kIdPageNext, {kB, 1}, false},      // the course's last page
      {{kB, 0}, kIdPagePrevious, {kA, 2}, true},   // the previous book's last page
      {{kA, 1}, kIdPagePrevious, {kA, 0}, true},
      {{kA, 0}, kIdPagePrevious, {kA, 0}, false},  // the course's first page
      {{kB, 0}, kIdPageFirst, {kB, 0}, true},
      {{kA, 0}, kIdPageLast, {kA, 2}, true},
  };
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.from.first << "/" << k.from.second << " command " << k.command);
    GoTo(c.view, k.from.first, k.from.second);
    EXPECT_EQ(platform::QueryCommand(c.view, k.command).Enabled(), k.enabled);
    EXPECT_EQ(platform::SendCommand(&c.view, k.command),
              k.enabled ? platform::CommandResult::Ran : platform::CommandResult::Disabled);
    EXPECT_EQ(c.Position(), k.to);
  }
  // Even called directly, Next on the last page keeps the page and says so.
  GoTo(c.view, kB, 1);
  EXPECT_EQ(c.view.MoveNext(0, 1, 1), 0);
  EXPECT_EQ(c.Position(), Pos(kB, 1));
}

TEST(CorvaneView, NavigationWithoutABookIsDisabled) {
  CCorvaneDoc doc;
  viewtest::TestView view;
  view.SetDocument(&doc);
  view.OnInitialUpdate();  // no course: nothing is loaded, no timer
  EXPECT_FALSE(view.IsTimerRunning(CCorvaneView::kFirstPageTimer));
  for (int id : {kIdPageNext, kIdPagePrevious})
    EXPECT_EQ(platform::SendCommand(&view, id), platform::CommandResult::Disabled);
  EXPECT_EQ(view.GetCurrentPage(), nullptr);
}

TEST(CorvaneView, DeferredJumpsShowPushAndReturn) {
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  c.ShowFirst();

  // Kind 0 within reach: shows the page, pushes nothing.
  ASSERT_EQ(c.view.QueueJump(0, GuidOf(c.view, kA, 2), "", kA, 0), 1);
  c.view.PostQueuedJump();
  EXPECT_EQ(c.Position(), Pos(kA, 0));  // not before the posted command arrives
  c.Drain();
  EXPECT_EQ(c.Position(), Pos(kA, 2));
  EXPECT_EQ(c.view.PageStack().GetCount(), 0);

  // Kind 1: the current position goes on the stack with the jump's mode.
  ASSERT_EQ(c.view.QueueJump(1, GuidOf(c.view, kB, 1), "", kB, 3), 1);
  // A second jump queued in the same handler is refused; the first wins.
  EXPECT_EQ(c.view.QueueJump(0, GuidOf(c.view, kB, 0), "", kB, 0), 0);
  c.view.PostQueuedJump();
  c.Drain();
  EXPECT_EQ(c.Position(), Pos(kB, 1));
  ASSERT_EQ(c.view.PageStack().GetCount(), 1);
  const CPageRef* top = c.view.PageStack().GetTop();
  EXPECT_EQ(top->m_strBookTitle, "Book A");
  EXPECT_EQ(top->m_nBookId, kA);
  EXPECT_TRUE(top->m_guid == GuidOf(c.view, kA, 2));
  EXPECT_EQ(top->m_nFlag, 3);
  EXPECT_EQ(c.view.GetJumpMode(), 3);

  // Kind 14: back to the pushed position, through a second posted jump.
  ASSERT_EQ(c.view.QueueJump(14, CGuid(), "", -1, 0), 1);
  c.view.PostQueuedJump();
  c.Drain();
  c.Drain();
  EXPECT_EQ(c.Position(), Pos(kA, 2));
  EXPECT_EQ(c.view.PageStack().GetCount(), 0);
  EXPECT_EQ(c.view.GetQueuedJump().m_bPending, 0);
}

TEST(CorvaneView, JumpsThatFindNothingOrDoNothing) {
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  struct Case {
    int32_t kind;
    int32_t bookId;
    CGuid guid;
    BOOL result;
  } const cases[] = {
      {0, 1234, GuidOf(c.view, kB, 0), 0},  // no such book
      {0, kB, GuidOf(c.view, kA, 1), 0},    // no such page in that book
      {5, kB, GuidOf(c.view, kB, 0), 1},    // found, but kind 5 performs nothing
  };
  for (const Case& k : cases) {
    ASSERT_EQ(c.view.QueueJump(k.kind, k.guid, "", k.bookId, 0), 1);
    EXPECT_EQ(c.view.PerformQueuedJump(), k.result);
    EXPECT_EQ(c.Position(), Pos(kA, 0));
    EXPECT_EQ(c.view.GetQueuedJump().m_bPending, 0);
  }
  // Nothing pending: nothing to do.
  EXPECT_EQ(c.view.PerformQueuedJump(), 1);

  // Kind 14 with an empty stack reports it and stays.
  CapturedMessages boxes;
  ASSERT_EQ(c.view.QueueJump(14, CGuid(), "", -1, 0), 1);
  EXPECT_EQ(c.view.PerformQueuedJump(), 1);
  c.Drain();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "DoReturn: Page Stack is Empty.");
  EXPECT_EQ(c.Position(), Pos(kA, 0));
}

TEST(CorvaneView, KindOneWithoutACurrentBookPushesNothing) {
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  c.view.Books().SetCurrentBook(nullptr);
  ASSERT_EQ(c.view.QueueJump(1, GuidOf(c.view, kB, 0), "", kB, 1), 1);
  EXPECT_EQ(c.view.PerformQueuedJump(), 1);
  EXPECT_EQ(c.Position(), Pos(kB, 0));
  EXPECT_EQ(c.view.PageStack().GetCount(), 0);
}

TEST(CorvaneView, JumpControllerModes) {
  struct Case {
    int32_t mode;
    Pos from;
    int command;
    BOOL queryAnswer;
    Pos to;
    int returned;  // entries taken off the stack
    int queries;
    int ends;
  } const cases[] = {
      {1, {kB, 0}, kIdPageNext, 1, {kB, 1}, 0, 0, 0},      // a next page: moves on
      {1, {kB, 1}, kIdPageNext, 1, {kA, 0}, 1, 0, 0},      // the book's end: returns
      {2, {kA, 0}, kIdPageNext, 1, {kA, 0}, 1, 0, 0},      // next page starts a chapter: returns
      {2, {kA, 1}, kIdPageNext, 1, {kA, 2}, 0, 0, 0},
      {2, {kA, 2}, kIdPagePrevious, 1, {kA, 0}, 1, 0, 0},  // previous page starts a chapter
      {3, {kB, 0}, kIdPageNext, 1, {kA, 0}, 1, 0, 0},      // returns at once
      {4, {kB, 0}, kIdPageNext, 1, {kB, 1}, 0, 0, 0},
      {4, {kB, 1}, kIdPageNext, 1, {kB, 1}, 0, 1, 1},      // the end: offers to end the test
      {4, {kB, 1}, kIdPageNext, 0, {kB, 1}, 0, 1, 0},      // ... which the learner declines
      {5, {kB, 0}, kIdPageNext, 1, {kB, 0}, 0, 0, 1},      // ends the test at once
      {5, {kB, 1}, kIdPagePrevious, 1, {kB, 1}, 0, 0, 1},
      {9, {kB, 0}, kIdPageNext, 1, {kB, 0}, 0, 0, 0},      // an unknown mode does nothing
  };
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " from " << k.from.first << "/" << k.from.second);
    c.view.PageStack().Clear();
    c.view.PageStack().Push("Book A", kA, GuidOf(c.view, kA, 0), k.mode);
    c.view.queries = 0;
    c.view.ends.clear();
    c.view.queryAnswer = k.queryAnswer;
    GoTo(c.view, k.from.first, k.from.second);
    // With something on the stack both commands are enabled whatever the page.
    EXPECT_TRUE(platform::QueryCommand(c.view, k.command).Enabled());
    platform::SendCommand(&c.view, k.command);
    c.Drain();
    EXPECT_EQ(c.Position(), k.to);
    EXPECT_EQ(c.view.PageStack().GetCount(), 1 - k.returned);
    EXPECT_EQ(c.view.queries, k.queries);
    ASSERT_EQ(static_cast<int>(c.view.ends.size()), k.ends);
    for (BOOL abandon : c.view.ends) EXPECT_EQ(abandon, 0);
  }
}

TEST(CorvaneView, PasswordRefusedClosesTheCourseAndShowsNoPage) {
  coursebuilder::CourseSettingsDef settings;
  settings.SetPassword("secret");
  const std::string path = viewtest::WriteCourse(settings);
  struct Case {
    const char* answers;
    bool shown;
  } const cases[] = {
      {"text=Secret,cancel", false},            // a wrong entry, then Cancel on "incorrect"
      {"cancel", false},                        // Cancel on the dialog
      {"text=wrong,ok,text=secret", true},      // a second try gets in
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answers);
    int closes = 0;
    testing_support::ScopedAnswers answers(k.answers);
    OpenCourse c(path);
    ASSERT_TRUE(c.opened);
    platform::CommandTarget closer;
    closer.MapCommand(kIdFileClose, [&closes] { ++closes; });
    c.view.SetNextTarget(&closer);
    c.Drain();
    EXPECT_EQ(closes, k.shown ? 0 : 1);
    EXPECT_EQ(c.view.IsTimerRunning(CCorvaneView::kFirstPageTimer), k.shown);
    EXPECT_EQ(c.view.isHidden(), !k.shown);
    EXPECT_EQ(c.view.GetCurrentPage(), nullptr);
  }
}

TEST(CorvaneView, PostedNavigationAfterTheCourseClosedDoesNothing) {
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  platform::PostCommand(&c.view, kIdPageNext);
  ASSERT_EQ(c.view.QueueJump(0, GuidOf(c.view, kB, 0), "", kB, 0), 1);
  c.view.PostQueuedJump();
  c.view.ResetView();
  c.Drain();
  EXPECT_EQ(c.view.GetCurrentPage(), nullptr);
  EXPECT_EQ(c.view.Books().GetSize(), 0);
}

TEST(CorvaneView, BackgroundFillStopsAt1280By1024) {
  const struct {
    CRect client, fill;
  } cases[] = {
      {CRect(0, 0, 640, 480), CRect(0, 0, 640, 480)},
      {CRect(0, 0, 1600, 1200), CRect(0, 0, 1280, 1024)},
  };
  for (const auto& k : cases) EXPECT_EQ(CCorvaneView::FillRect(k.client), k.fill);
}

// A view larger than the largest page (the whole screen of a wide monitor) shows the page colour
// to its edges, beside and below the 1280 x 1024 the page fill covers.
TEST(CorvaneView, APageColourFillsAViewLargerThanTheLargestPage) {
  coursebuilder::CourseSettingsDef settings;
  settings.backgroundColour = 0x00123456;
  OpenCourse c(viewtest::WriteCourse(settings));
  ASSERT_TRUE(c.opened);
  c.ShowAt(1920, 1200);
  const QImage shot = c.view.grab().toImage();
  ASSERT_EQ(shot.size(), QSize(1920, 1200));
  const QColor course(0x56, 0x34, 0x12);
  for (const QPoint at : {QPoint(1279, 10), QPoint(1280, 10), QPoint(1919, 10), QPoint(1500, 600), QPoint(10, 1024),
                          QPoint(640, 1199), QPoint(1919, 1199)})
    EXPECT_EQ(shot.pixelColor(at), course) << at.x() << "," << at.y();
}

TEST(CorvaneView, BackgroundColourIsThePagesOwnOrTheCourses) {
  coursebuilder::CourseSettingsDef settings;
  settings.backgroundColour = 0x00123456;
  OpenCourse c(viewtest::WriteCourse(settings));
  ASSERT_TRUE(c.opened);
  EXPECT_EQ(c.view.BackgroundColour(), 0x00123456u);
  c.ShowFirst();
  EXPECT_EQ(c.view.BackgroundColour(), 0x00123456u);
}

}  // namespace

namespace {

TEST(CorvaneView, BookFilesAreFoundByTheirUpperCaseExtensionOnly) {
  coursebuilder::CourseBuilder builder;
  builder.SetGeometry({512, 4096, 512});
  builder.SetAutoBookList(false);
  builder.AddCourseSettings(coursebuilder::CourseSettingsDef());
  builder.AddBook(viewtest::MakeBook("LOWER.nav", "Lower", 5, {"L0"}));
  const std::string path = testenv::MakeTempDir("view") + "/lower.vcc";
  std::string error;
  ASSERT_TRUE(builder.Write(path, error)) << error;
  viewtest::OpenCourse c(path);
  ASSERT_TRUE(c.opened);
  ASSERT_EQ(c.view.Books().GetSize(), 1);
  EXPECT_EQ(c.view.GetCurrentBook()->GetTitle(), "MAIN");
  EXPECT_EQ(c.view.GetCurrentBook()->GetFileName(), "MAIN.NAV");
  // The book has no pages: the first page shows nothing, and nothing moves.
  c.ShowFirst();
  EXPECT_EQ(c.view.GetCurrentPage(), nullptr);
  EXPECT_EQ(platform::SendCommand(&c.view, kIdPageNext), platform::CommandResult::Disabled);
}

TEST(CorvaneView, OnlyTheRightHandAltKeyCapturesTheWindow) {
  ::setenv("CORVANE_OPENER", "true", 1);
  const struct {
    Qt::Key key;
    quint32 keysym;
    bool captured;
  } cases[] = {
      {Qt::Key_Alt, 0xFFE9, false},    // left Alt
      {Qt::Key_Alt, 0xFFEA, true},     // right Alt
      {Qt::Key_AltGr, 0xFE03, true},   // right Alt as the level-3 shift
      {Qt::Key_Control, 0xFFE4, false},
  };
  viewtest::OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  c.view.resize(320, 240);
  const std::string capture = CCorvaneView::CapturePath();
  ASSERT_FALSE(capture.empty());
  for (const auto& k : cases) {
    std::remove(capture.c_str());
    QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier, 0, k.keysym, 0);
    QCoreApplication::sendEvent(&c.view, &release);
    EXPECT_EQ(QFile::exists(QString::fromStdString(capture)), k.captured) << k.keysym;
    if (!k.captured) continue;
    // The window as an 8-bit RLE8 picture of its own size.
    const std::string bytes = testenv::ReadFileBytes(capture);
    corvane::CPackedBitmap dib;
    ASSERT_EQ(corvane::ParseBmpFileImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &dib),
              corvane::BmpParse::kOk);
    EXPECT_EQ(corvane::GetDibBitCount(dib.Bytes()), 8);
    EXPECT_EQ(corvane::GetDibCompression(dib.Bytes()), corvane::kDibRle8);
    EXPECT_EQ(corvane::GetDibWidth(dib.Bytes()), c.view.window()->width());
    EXPECT_EQ(corvane::GetDibHeight(dib.Bytes()), c.view.window()->height());
  }
  std::remove(capture.c_str());
  ::unsetenv("CORVANE_OPENER");
}

}  // namespace

// A page change drops the old page once and gives the document its new title once: the title the
// caption shows changes in one step, straight to the new page's.
TEST(CorvaneView, APageChangeSetsTheTitleOnce) {
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  std::vector<std::string> titles;
  c.doc.m_onTitleChanged = [&titles](const std::string& title) { titles.push_back(title); };
  const struct {
    int32_t index;
    const char* page;
  } steps[] = {{1, "A1"}, {2, "A2"}, {0, "A0"}};
  for (const auto& step : steps) {
    titles.clear();
    c.view.GoToPage(step.index, 1);
    ASSERT_EQ(titles.size(), 1u) << step.page;
    EXPECT_NE(titles[0].find(std::string(" - ") + step.page), std::string::npos) << titles[0];
    EXPECT_EQ(c.view.GetCurrentPage()->GetTitle(), step.page);
  }
  c.doc.m_onTitleChanged = nullptr;
}
