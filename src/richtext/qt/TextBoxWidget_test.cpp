/*
 * Checks the rich-text box window, the popup text and the extended-text dialog with real widgets,
 * sending mouse and key events straight to their text windows. The documents come from one helper
 * that puts a hidden link code between the visible words, so the tests also cover the step from
 * model positions to displayed ones. Where a box needs text, it is loaded through UpdateDataChunk
 * before the widget is made.
 */
#include "richtext/qt/TextBoxWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>

#include "richtext/DocumentAssembler.h"
#include "resources/Resource.h"
#include "richtext/NativeWriter.h"
#include "richtext/qt/TextViewers.h"
#include "storage/ActionTestSupport.h"

namespace richtext {

namespace {

using CEditor = richtext::CEditor;

// The page view: a widget the model knows as its view.
class TestView : public QWidget, public actiontest::RecordingView {
 public:
  TestView() { resize(640, 480); }
};

const char kGuid[] = "0a1b2c3d-1111-2222-3333-444455556666";

// Builds one paragraph from three runs, "Go ", the given code as hidden text and "there" as a
// link, and returns its saved bytes. A viewer therefore shows only "Go there".
std::string SavedDocument(const std::string& code) {
  TerDocument doc;
  DocumentAssembler a(doc);
  a.Text("Go ", FontRecord{});
  FontRecord hidden;
  hidden.style = kLinkCodeStyle;
  a.Text(code, hidden);
  FontRecord link;
  link.style = kHyperlinkStyle;
  a.Text("there", link);
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Finish();
  return *SaveDocumentToBlock(doc);
}

// Clicks the middle of the first character of the display's text that equals `text`.
void ClickText(CTerEdit& edit, const QString& text) {
  const int at = edit.toPlainText().indexOf(text);
  ASSERT_GE(at, 0);
  QTextCursor c(edit.document());
  // The caret rectangle behind the first character gives a point inside the word, away from its
  // leading edge.
  c.setPosition(at + 1);
  const QPoint p = edit.cursorRect(c).center();
  QMouseEvent press(QEvent::MouseButtonPress, p, edit.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, p, edit.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  // The events go to the viewport, which is where a text edit takes its mouse input and whose
  // coordinates p is in.
  QApplication::sendEvent(edit.viewport(), &press);
  QApplication::sendEvent(edit.viewport(), &release);
}

TEST(TextBoxWidget, ShowsTheModelWithoutHiddenTextAndAClickRunsTheLink) {
  actiontest::Log log;
  actiontest::ScopedPlayers players(log);
  TestView view;
  CEditor box(&view, nullptr);
  CAction link;
  link.m_nActionId = kActionPopupText;
  link.m_guid.FromString(kGuid);
  const std::string doc = SavedDocument(LinkCode(link));
  box.GetDataChunk().SetCharArray(CEditor::kDocumentVariable, static_cast<int32_t>(doc.size()), doc.data());
  box.GetDataChunk().SetInt(kTextBoxLinkCount, 1);
  CDataChunk sub;
  sub.SetName("ACTHYPERTXT");
  // With 1 the link writes itself into sub; with 0, below, the box reads its document and link
  // back from its own chunk.
  link.UpdateDataChunk(1, &sub);
  box.GetDataChunk().SetDataChunk(kTextBoxFirstLink, sub);
  box.UpdateDataChunk(0, 0);

  CTextBoxWidget widget(&view, box);
  widget.setGeometry(10, 10, 300, 200);
  view.show();
  CTerEdit& edit = *widget.Ter().Window();
  EXPECT_EQ(edit.toPlainText(), "Go there");
  EXPECT_TRUE(edit.isReadOnly());
  ClickText(edit, "there");
  ASSERT_NE(box.RunningLink(), nullptr);
  EXPECT_EQ(box.RunningLink()->m_guid.ToString(), kGuid);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().rfind("popup", 0), 0u) << log.front();
  // Plain text is no link.
  box.RunningLink()->Stop();
  // Stop ends the link but leaves RunningLink pointing at it, so the click on plain text is judged
  // by the link staying idle, not by a null pointer.
  ClickText(edit, "Go");
  EXPECT_EQ(box.RunningLink(), box.Links().front().get());
  EXPECT_FALSE(box.RunningLink()->IsRunning());
}

TEST(TextBoxWidget, TheBoxGoesBeforeItsWindowSafely) {
  TestView view;
  auto box = std::make_unique<CEditor>(&view, nullptr);
  CTextBoxWidget widget(&view, *box);
  EXPECT_EQ(widget.Box(), box.get());
  // Destroying the box clears the widget's pointer, and ShowModel must then return before it uses
  // the box.
  box.reset();
  EXPECT_EQ(widget.Box(), nullptr);
  widget.ShowModel();  // reaches nothing
}

TEST(TextViewers, ThePopupSitsWhereItIsToldAcceptsTypingAndStoresNothing) {
  TestView view;
  CAction action;
  const std::string doc = SavedDocument(" {x} ");
  action.m_text.SetData(doc.data(), static_cast<uint32_t>(doc.size()));
  CPopupText popup;
  ASSERT_EQ(popup.Create(&view, CRect(155, 130, 405, 280), 77, action.m_text), 1);
  CTerEdit& edit = *popup.Ter().Window();
  // Right and bottom are exclusive: 405 - 155 is 250 wide and 280 - 130 is 150 high.
  EXPECT_EQ(edit.geometry(), QRect(155, 130, 250, 150));
  EXPECT_EQ(edit.parentWidget(), &view);
  EXPECT_FALSE(edit.isReadOnly());
  EXPECT_EQ(edit.toPlainText(), "Go there");
  edit.moveCursor(QTextCursor::End);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  QApplication::sendEvent(&edit, &key);
  EXPECT_EQ(edit.toPlainText(), "Go therex");
  // The model's line is "Go  {x} there", with the code's own x at index 5. The search starts at
  // 10, inside "there", so only a typed x could match.
  EXPECT_EQ(popup.Ter().Document().lines.at(0).text.find('x', 10), std::string::npos);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(action.m_text.GetData()), action.m_text.GetSize()), doc);
  // Without a view that is a window, nothing is made.
  actiontest::RecordingView headless;
  CPopupText none;
  // RecordingView is not a QWidget, so the cast in Create gives null and 0 comes back before a
  // window is made.
  EXPECT_EQ(none.Create(&headless, CRect(155, 130, 405, 280), 78, action.m_text), 0);
}

TEST(TextViewers, ExtendedTextIsReadOnlyInTheFrame) {
  const std::string doc = SavedDocument(" {x} ");
  CMemoryBuffer text;
  text.SetData(doc.data(), static_cast<uint32_t>(doc.size()));
  CExtendedTextDlg dlg(text, nullptr);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.windowTitle(), "Extended Text");
  CTerEdit* viewer = dlg.Viewer().Window();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isReadOnly());
  EXPECT_EQ(viewer->toPlainText(), "Go there");
  const QRect frame = dlg.GetDlgItem(res::IDC_EXTENDED_TEXT_FRAME)->geometry();
  // The viewer reaches one pixel beyond the frame on each side.
  EXPECT_EQ(viewer->geometry(), frame.adjusted(-1, -1, 1, 1));

  // An empty text leaves an empty viewer.
  CMemoryBuffer empty;
  CExtendedTextDlg blank(empty, nullptr);
  ASSERT_TRUE(blank.Create());
  EXPECT_TRUE(blank.Viewer().Window()->toPlainText().isEmpty());
}

}  // namespace

namespace {

// The next-bookmark command puts the caret on the marked word itself, past hidden text.
TEST(TextBoxWidget, TheNextBookmarkPutsTheCaretAtItsCharacter) {
  TestView view;
  CEditor box(&view, nullptr);
  const std::string doc = SavedDocument(" {hidden code} ");
  box.GetDataChunk().SetCharArray(CEditor::kDocumentVariable, static_cast<int32_t>(doc.size()), doc.data());
  box.UpdateDataChunk(0, 0);
  CTextBoxWidget widget(&view, box);
  // The hidden code takes 15 characters, so the word ends at 23 in the model but at 8 on screen.
  // The last check fails if the caret is placed without leaving the hidden text out.
  box.MarkIndexWord("there", 0, 0xFFFF);
  ASSERT_EQ(box.Bookmarks().size(), 1u);
  EXPECT_EQ(box.ExecuteCommand(66), 1);
  const QString shown = widget.Ter().Window()->toPlainText();
  // The bookmark stands after the word, as the caret did when it was added.
  EXPECT_EQ(widget.Ter().Window()->textCursor().position(), shown.indexOf("there") + 5);
}

}  // namespace

}  // namespace richtext
