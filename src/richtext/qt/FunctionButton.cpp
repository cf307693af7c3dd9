/*
 * Joins the stored function button to the tracking button that draws it. Loading a record moves
 * the window and applies the frame and face, and saving takes the place back from the window.
 * Clicks, timer ticks and window data that reach the widget are passed on to the owning page
 * object. InstallFunctionButtons has to run before a page makes its objects, since it sets both
 * the object maker and the widget maker.
 */
#include "richtext/qt/FunctionButton.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include "storage/DataChunk.h"
#include "richtext/qt/FunctionButtonFace.h"
#include "storage/qt/FunctionButtonWindow.h"
#include "storage/qt/PageWindows.h"

namespace richtext {

BOOL CFunctionButton::UpdateDataChunk(BOOL save) {
  CDataChunk& chunk = GetDataChunk();
  if (save) {
    ::CFunctionButton::UpdateDataChunk(1);
    // Place and size come from the window as it stands, so a move made since loading is what gets
    // stored.
    const CRect& r = GetWindowRect();
    m_record.m_nX = r.left;
    m_record.m_nY = r.top;
    m_record.m_nWidth = r.Width();
    m_record.m_nHeight = r.Height();
    m_record.m_strCaption = m_strCaption;
    m_record.Save(chunk);
    return 1;
  }
  // Starting from a fresh record keeps values of an earlier load from lingering.
  m_record = FunctionButtonRecord();
  m_record.Load(chunk);
  ::CFunctionButton::UpdateDataChunk(0);
  // The record's place, with an empty extent made 100 wide or high.
  MoveWindow(CRect(m_record.m_nX, m_record.m_nY, m_record.m_nX + m_record.m_nWidth, m_record.m_nY + m_record.m_nHeight));
  // Comes after the load, because the look is worked out from the record's border and face file.
  ApplyFaceStyle();
  return 1;
}

// Null in two cases: the object has no Qt page window yet, or its widget is some other kind.
richtext::CTrackingButton* CFunctionButton::Window() const {
  auto* page = dynamic_cast<CQtPageWindow*>(GetPageWindow());
  return page ? dynamic_cast<richtext::CTrackingButton*>(page->Widget()) : nullptr;
}

void CFunctionButton::ApplyFaceStyle() {
  if (richtext::CTrackingButton* window = Window()) {
    // The course file is set before the style, since applying the style may load a face file.
    window->SetCourseFile(GetCourseFile());
    richtext::ApplyFaceStyle(*window, m_record);
  }
}

CFunctionButtonWindow::CFunctionButtonWindow(QWidget* parent, ::CFunctionButton& button)
    : CTrackingButton(parent, 0, trackbutton::kDefaultStyle), m_button(button) {
  connect(this, &QAbstractButton::clicked, this, [this] { m_button.OnClicked(); });
  functionbutton::StartTimer(*this);
}

void CFunctionButtonWindow::OnTimer(int id) {
  // The owner sees each timer id first, then the tracking button handles the same id for its own
  // needs.
  functionbutton::OnTimer(m_button, id);
  CTrackingButton::OnTimer(id);
}

void CFunctionButtonWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  // Swallowed: the press and release around it already made the clicks.
  event->accept();
}

void CFunctionButtonWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The player offers no menu on a button.
  event->accept();
}

void CFunctionButtonWindow::closeEvent(QCloseEvent* event) {
  // Stops the owner's tick before the base handles the close.
  KillTimer(::CFunctionButton::kTimerId);
  CTrackingButton::closeEvent(event);
}

bool CFunctionButtonWindow::OnWindowData(QWidget* sender, uint32_t kind, const QByteArray& data) {
  (void)sender, (void)data;
  return functionbutton::OnWindowData(*this, m_button, kind);
}

void InstallFunctionButtons(CQtPageWindowFactory& factory) {
  GetPageObjectFactories().functionButton = [](CModelView* view, int32_t actionId, const std::string& media) {
    return std::unique_ptr<::CFunctionButton>(std::make_unique<CFunctionButton>(view, actionId, media));
  };
  // Taken before the new maker is set and captured by value, so that objects of other kinds still
  // reach the maker that was there.
  CQtPageWindowFactory::WidgetMaker previous = factory.GetWidgetMaker();
  factory.SetWidgetMaker([previous](QWidget* parent, CPageObject& object, const PageWindowParams& params) -> QWidget* {
    if (auto* button = dynamic_cast<CFunctionButton*>(&object)) {
      auto* window = new CFunctionButtonWindow(parent, *button);
      window->SetWindowText(params.windowName);
      return window;
    }
    return previous ? previous(parent, object, params) : nullptr;
  });
}

}  // namespace richtext
