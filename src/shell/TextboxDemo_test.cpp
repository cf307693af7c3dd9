// The text boxes demo course in a real view: the delayed box waits, the flying box comes home,
// and the links of box A show popup text, open "Extended Text" and jump.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "coursebuilder/CourseDescription.h"
#include "richtext/qt/TextBoxWidget.h"
#include "richtext/qt/TextViewers.h"
#include "shell/ViewTestSupport.h"
#include "storage/Page.h"

namespace {

// Returns the path of the written course, or the builder's error text when loading or writing
// fails. The caller tells them apart by looking for ".vcc" and prints the string if it is missing.
std::string BuildDemo() {
  coursebuilder::CourseBuilder builder;
  std::string error;
  if (!coursebuilder::LoadCourseDescription(CORVANE_TEXTBOX_DEMO, builder, error)) return error;
  const std::string path = testenv::MakeTempDir("textbox-demo") + "/textbox-demo.vcc";
  return builder.Write(path, error) ? path : error;
}

// Null at any stage gives null: no object, a page window that is not a Qt one, or a widget of
// another kind.
richtext::CTextBoxWidget* WidgetOf(CPageObject* object) {
  auto* window = object ? dynamic_cast<CQtPageWindow*>(object->GetPageWindow()) : nullptr;
  return window ? dynamic_cast<richtext::CTextBoxWidget*>(window->Widget()) : nullptr;
}

richtext::CEditor* Box(viewtest::OpenCourse& course, int32_t i) {
  CPage* page = course.view.GetCurrentPage();
  return page ? dynamic_cast<richtext::CEditor*>(page->GetEditor(i)) : nullptr;
}

// Clicks the first place where the text occurs in the box. A failed ASSERT_GE returns from this
// helper only, so the test goes on to its next check without a click.
void ClickText(CTerEdit& edit, const QString& text) {
  const int at = edit.toPlainText().indexOf(text);
  ASSERT_GE(at, 0) << text.toStdString();
  QTextCursor c(edit.document());
  // One past the start puts the cursor between the first and second letters, so the click falls
  // inside the link and not on its edge.
  c.setPosition(at + 1);
  const QPoint p = edit.cursorRect(c).center();
  const QPoint global = edit.viewport()->mapToGlobal(p);
  QMouseEvent press(QEvent::MouseButtonPress, p, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, p, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // cursorRect gives viewport coordinates, so the events go to the viewport and not to the edit
  // itself. sendEvent delivers them before it returns.
  QCoreApplication::sendEvent(edit.viewport(), &press);
  QCoreApplication::sendEvent(edit.viewport(), &release);
}

TEST(TextboxDemo, BoxesAppearAsSetAndTheLinksAct) {
  const std::string path = BuildDemo();
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.ShowAt(640, 480);
  ASSERT_EQ(course.view.GetCurrentPage()->GetEditorCount(), 4);
  richtext::CEditor* a = Box(course, 0);
  richtext::CEditor* c = Box(course, 2);
  richtext::CEditor* d = Box(course, 3);
  ASSERT_TRUE(a && c && d);
  ASSERT_NE(WidgetOf(a), nullptr);

  // C waits for its delay; D flies in from the left to its home.
  EXPECT_FALSE(c->IsWindowVisible());
  // The timer handlers are called by hand, so the test does not wait for the real delay or flight.
  c->OnTimer(CObjectEffects::kPhaseTimerId);
  EXPECT_TRUE(c->IsWindowVisible());
  const CRect home = d->GetWindowRect();
  d->OnTimer(CObjectEffects::kPhaseTimerId);
  EXPECT_LE(d->GetWindowRect().right, 0) << "placed just left of the page";
  int steps = 0;
  // The limit of 100 ends the loop if the box never reaches home. Its 62 steps of 10 pixels start
  // at x -220 and end at 400.
  for (; steps < 100 && d->GetWindowRect() != home; ++steps) d->OnTimer(CObjectEffects::kFlyTimerId);
  EXPECT_EQ(d->GetWindowRect(), home);
  EXPECT_EQ(steps, 62) << "from just left of the page to x 400: 620 pixels, 10 a step";

  CTerEdit& edit = *WidgetOf(a)->Ter().Window();
  EXPECT_EQ(edit.toPlainText().indexOf("{"), -1) << "link codes stay hidden";
  EXPECT_EQ(edit.toPlainText().count(QChar::ObjectReplacementCharacter), 1) << "the picture";
  EXPECT_EQ(a->Links().size(), 3u);
  ClickText(edit, "popup");
  ASSERT_NE(a->RunningLink(), nullptr);
  CPopupTextWindow* popup = a->RunningLink()->GetPopupWnd();
  ASSERT_NE(popup, nullptr);
  CTerEdit* popupEdit = static_cast<richtext::CPopupText*>(popup)->Ter().Window();
  EXPECT_EQ(popupEdit->geometry(), QRect(155, 130, 250, 150));
  EXPECT_EQ(popupEdit->toPlainText(), "A popup note.");
  // The popup's link is stopped before the next click, after which the running link must be the
  // third one.
  a->RunningLink()->Stop();

  ClickText(edit, "extended text");
  EXPECT_EQ(a->RunningLink(), a->Links()[2].get());

  ClickText(edit, "jump");
  course.Drain();
  EXPECT_EQ(course.view.GetCurrentPage()->GetTitle(), "Target");
}

}  // namespace
