// A web widget on a page of a real view: "Web Widget Control" covers its host, and a right click
// opens the editor, whose Save As and Load keep the texts. The page loader leaves stored widgets
// alone in the player, so the test puts the host on the page as the authoring side does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "coursebuilder/CourseDescription.h"
#include "foundation/qt/testing/DialogTesting.h"
#include "foundation/ConfirmBox.h"
#include "platform/MessageBox.h"
#include "platform/ProfileStore.h"
#include "publishing/WebWidget.h"
#include "publishing/qt/WebWidgetEditor.h"
#include "publishing/qt/WebWidgetWindow.h"
#include "resources/WebWidgetIds.h"
#include "shell/ViewTestSupport.h"
#include "storage/Page.h"
#include "storage/PageObjects.h"

namespace {

// The page describes no objects, so the widget host on it comes from the test itself.
const char kWidgetCourse[] = R"(book MAIN.NAV
  page
    title "Widget page"
    background 0x00C0FFFF
  end
end
)";

// Path and error text share one return value: a parse or write failure comes back as the message
// in place of the path. The caller tells them apart by looking for ".vcc", which the path ends in.
std::string BuildWidgetCourse() {
  coursebuilder::CourseBuilder builder;
  std::string error;
  if (!coursebuilder::ParseCourseDescription(kWidgetCourse, "widget.course", "", builder, error)) return error;
  const std::string path = testenv::MakeTempDir("widget-demo") + "/widget-demo.vcc";
  return builder.Write(path, error) ? path : error;
}

// Right-clicks the widget's caption with a person at the screen; work runs once on the editor
// that opens. False when no editor opened.
bool RightClickIntoEditor(publishing::CWebWidgetWindow* window,
                          const std::function<void(publishing::CWebWidgetEditorDlg&)>& work) {
  // The timer has to run before the click is sent: the editor is modal, so the click does not
  // return until the editor closes, and only a tick inside its event loop can reach it. For the
  // same reason work must end by closing the editor.
  bool worked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // The cast gives null both when no modal widget is up and when it is some other dialog, so
    // such a tick passes and the next one, 10 ms later, looks again.
    auto* editor = dynamic_cast<publishing::CWebWidgetEditorDlg*>(QApplication::activeModalWidget());
    if (!editor || worked) return;
    // Set ahead of the call, so that a tick arriving while work runs an event loop of its own does
    // not start it a second time.
    worked = true;
    work(*editor);
  });
  dialog_testing::WithAPerson person;
  poll.start(10);
  const QPointF at(20, 20);
  QMouseEvent press(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(window->Caption(), &press);
  poll.stop();
  return worked;
}

TEST(WebWidgetDemo, ControlCoversTheHostAndRightClickEditsIt) {
  const std::string path = BuildWidgetCourse();
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.ShowFirst();
  CPage* page = course.view.GetCurrentPage();
  ASSERT_NE(page, nullptr);
  CQuestionBase* host = page->InsertQuestionObject(kQuestionWebWidget, 0);
  ASSERT_NE(host, nullptr);
  publishing::WebWidgetFields clock{"<script src='clock.js'></script>", "<div id='clock'></div>", "clock",
                                    "startClock()", "stopClock()", "<!-- top -->", 1};
  CDataChunk chunk = publishing::WidgetChunkOf(clock);
  // Left, top, width and height, stored as chunk values 0 to 3; the geometry check below expects
  // the same four numbers as a QRect.
  const int32_t place[4] = {60, 50, 300, 120};
  for (int32_t i = 0; i < 4; ++i) chunk.SetInt(i, place[i]);
  host->SetDataChunk(chunk);
  host->UpdateDataChunk(0);
  host->ShowWindow(SW_SHOW);
  course.Drain();

  auto* pageWindow = dynamic_cast<CQtPageWindow*>(host->GetPageWindow());
  ASSERT_NE(pageWindow, nullptr);
  auto* window = dynamic_cast<publishing::CWebWidgetWindow*>(pageWindow->Widget());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->geometry(), QRect(60, 50, 300, 120));
  EXPECT_EQ(window->Caption()->text(), "Web Widget Control");
  EXPECT_EQ(window->Caption()->geometry(), window->rect()) << "the control covers the host";
  const std::string folder = testenv::MakeTempDir("widget-shots");
  ASSERT_TRUE(course.view.grab().save(QString::fromStdString(folder + "/page.png")));

  const std::string widgetFile = folder + "/clock.wid";
  // One path answers both Save As and Load, so Load reads back what Save wrote. The chooser holds
  // a reference to a local of this test.
  publishing::SetWidgetFileChooser([&](QWidget*, bool, const std::string&) { return widgetFile; });
  std::vector<std::string> seen;
  const bool worked = RightClickIntoEditor(window, [&](publishing::CWebWidgetEditorDlg& editor) {
    editor.grab().save(QString::fromStdString(folder + "/editor.png"));
    seen.push_back(editor.GetDlgItemText(res::IDC_WIDGET_BODY));
    editor.Item<QAbstractButton>(res::IDC_WIDGET_SAVE)->click();
    // Without this change the second reading of the body would match the first even if Load did
    // nothing.
    editor.SetDlgItemText(res::IDC_WIDGET_BODY, "typed over");
    editor.Item<QAbstractButton>(res::IDC_WIDGET_LOAD)->click();
    seen.push_back(editor.GetDlgItemText(res::IDC_WIDGET_BODY));
    seen.push_back(editor.GetDlgItemText(res::IDC_WIDGET_ONLOAD));
    // Renamed after Load, which would otherwise put the stored name back over it.
    editor.SetDlgItemText(res::IDC_WIDGET_NAME, "renamed");
    editor.Item<QAbstractButton>(platform::kIdOk)->click();
  });
  // Taken out before the next assertion, because a failing ASSERT returns at once and would leave
  // a chooser referring to a dead local.
  publishing::SetWidgetFileChooser(nullptr);
  ASSERT_TRUE(worked);
  EXPECT_EQ(seen, (std::vector<std::string>{"<div id='clock'></div>", "<div id='clock'></div>", "startClock()"}));
  EXPECT_EQ(host->GetDataChunk().GetString(DC_WIDGET_NAME), "renamed") << "OK copied the editor's chunk back";
  EXPECT_EQ(host->m_bDeleteRequested, 0);
  std::printf("screenshots in %s\n", folder.c_str());

  // Delete in the editor, confirmed by the stored answer of "DeleteWebWidget": the view takes the
  // host off the page.
  ASSERT_TRUE(platform::WriteProfileInt(confirm::kSection, publishing::kDeleteWebWidgetKey, platform::kIdOk));
  // Counted while the host is still on the page, so the last check is relative: one question fewer
  // than here.
  const int32_t before = page->GetQuestionCount();
  const bool deleted = RightClickIntoEditor(window, [](publishing::CWebWidgetEditorDlg& editor) {
    editor.Item<QAbstractButton>(res::IDC_WIDGET_DELETE)->click();
  });
  ASSERT_TRUE(deleted);
  // Read before the pending events run, since draining them may take the host away; after that
  // only the page is asked.
  EXPECT_EQ(host->m_bDeleteRequested, 1);
  course.Drain();
  EXPECT_EQ(page->GetQuestionCount(), before - 1);
}

}  // namespace
