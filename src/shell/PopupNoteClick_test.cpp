// A popup note opens at its fixed place over the page and may cover the link or button that
// opened it; a click on the note's text then ends its action as that second click would, and a
// click on its scroll bar does not.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QScrollBar>
#include <fstream>

#include "richtext/qt/TextBoxWidget.h"
#include "richtext/qt/TextViewers.h"
#include "shell/ViewTestSupport.h"
#include "storage/Page.h"

// Named: the tests of the folder are compiled together.
namespace popup_note_click {

// The note covers the link (at 170,200) and the button (at 200,240): both lie inside 155,130
// 250x150. The button's note is long enough to scroll.
constexpr const char* kCourse = R"(settings
  width 640
  height 480
  screen-size 0
end
book MAIN.NAV
  id 3
  page
    title "P1"
    background 0x00E0C0A0
    solid 1
    textbox
      place 170 200 200 40
      document
        link 0 "Note here"
      end
      link
        id 2
        text "A popup note."
      end
    end
    button
      place 200 240 90 32
      action
        id 2
        text "One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty. One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty. One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty. One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty."
      end
    end
  end
end
)";

// The course of kCourse in a temporary folder: its path, or what went wrong.
std::string BuildCourse(const std::string& name) {
  const std::string description = testenv::MakeTempDir(name) + "/" + name + ".course";
  std::ofstream(description) << kCourse;
  return viewtest::BuildDescribedCourse(description.c_str(), name);
}

CTerEdit* NoteOf(const CAction& action) {
  auto* popup = dynamic_cast<richtext::CPopupText*>(action.GetPopupWnd());
  return popup ? popup->Ter().Window() : nullptr;
}

richtext::CEditor* Box(viewtest::OpenCourse& course) {
  CPage* page = course.view.GetCurrentPage();
  return page ? dynamic_cast<richtext::CEditor*>(page->GetEditor(0)) : nullptr;
}

void ClickLink(richtext::CEditor& box) {
  auto* window = dynamic_cast<CQtPageWindow*>(box.GetPageWindow());
  auto* widget = window ? dynamic_cast<richtext::CTextBoxWidget*>(window->Widget()) : nullptr;
  ASSERT_NE(widget, nullptr);
  CTerEdit& edit = *widget->Ter().Window();
  const int at = edit.toPlainText().indexOf("Note");
  ASSERT_GE(at, 0);
  QTextCursor c(edit.document());
  c.setPosition(at + 1);
  const QPoint p = edit.cursorRect(c).center();
  const QPoint global = edit.viewport()->mapToGlobal(p);
  QMouseEvent press(QEvent::MouseButtonPress, p, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, p, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(edit.viewport(), &press);
  QCoreApplication::sendEvent(edit.viewport(), &release);
}

struct Opener {
  const char* name;
  // Opens the note; the action that opened it.
  CAction* (*open)(viewtest::OpenCourse& course);
};

const Opener kOpeners[] = {
    {"link",
     [](viewtest::OpenCourse& course) -> CAction* {
       richtext::CEditor* box = Box(course);
       if (!box) return nullptr;
       ClickLink(*box);
       course.Drain();
       return box->RunningLink();
     }},
    {"button",
     [](viewtest::OpenCourse& course) -> CAction* {
       richtext::CFunctionButtonWindow* window = course.ButtonWindow(0);
       if (!window) return nullptr;
       course.Click(window);
       return &course.view.GetCurrentPage()->GetButton(0)->m_action;
     }},
};

TEST(PopupNoteClick, AClickOnTheNoteEndsItsActionAsASecondClickDoes) {
  const std::string path = BuildCourse("popup-note-click");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.ShowAt(640, 480);
  for (const Opener& opener : kOpeners) {
    SCOPED_TRACE(opener.name);
    const int32_t before = CAction::GetActiveCount();
    CAction* action = opener.open(course);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->IsRunning());
    const int32_t runs = action->GetRunCount();
    QPointer<CTerEdit> note = NoteOf(*action);
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());

    // A click on the scroll bar of a note that scrolls reads it; the note stays.
    QScrollBar* bar = note->verticalScrollBar();
    if (bar->maximum() > bar->minimum()) {
      course.Click(bar);
      EXPECT_TRUE(note) << "a click on the scroll bar closed the note";
      EXPECT_TRUE(action->IsRunning());
    }

    course.Click(note->viewport());
    EXPECT_FALSE(note) << "the note stays after a click on it";
    EXPECT_FALSE(action->IsRunning());
    EXPECT_EQ(action->GetPopupWnd(), nullptr);
    EXPECT_EQ(action->GetRunCount(), runs) << "ending is not a new run";
    EXPECT_EQ(CAction::GetActiveCount(), before) << "the page's timed actions count on as before the note";

    // It opens again from where it was opened.
    CAction* again = opener.open(course);
    ASSERT_EQ(again, action);
    EXPECT_TRUE(action->IsRunning());
    EXPECT_NE(NoteOf(*action), nullptr);
    action->Stop();
  }
}

TEST(PopupNoteClick, TheButtonsNoteScrolls) {
  // Without a scroll bar the first test would not try one.
  const std::string path = BuildCourse("popup-note-scroll");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::OpenCourse course(path);
  ASSERT_TRUE(course.opened);
  course.ShowAt(640, 480);
  CAction* action = kOpeners[1].open(course);
  ASSERT_NE(action, nullptr);
  CTerEdit* note = NoteOf(*action);
  ASSERT_NE(note, nullptr);
  QScrollBar* bar = note->verticalScrollBar();
  EXPECT_GT(bar->maximum(), bar->minimum());
  EXPECT_TRUE(bar->isVisible());
  action->Stop();
}

}  // namespace popup_note_click
