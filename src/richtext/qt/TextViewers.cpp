#include "richtext/qt/TextViewers.h"

#include <QApplication>
#include <algorithm>

#include "platform/qt/ChildWindows.h"
#include "platform/qt/Commands.h"
#include "resources/Resource.h"
#include "richtext/qt/MetafilePictures.h"
#include "richtext/qt/TextBoxWidget.h"
#include "storage/Action.h"
#include "storage/ModelView.h"

namespace richtext {

BOOL CPopupText::Create(CModelView* view, const CRect& rect, int32_t id, const CMemoryBuffer& text) {
  auto* parent = dynamic_cast<QWidget*>(view);
  if (!parent || !m_ter.Create(kStyle, rect, parent, id)) return 0;
  m_ter.SetBorder(1);
  // The owner may delete this window when told of the click, so it is told through the view
  // after the click's handler has returned, and not at all once the window has gone.
  m_ter.Window()->onTextClick = [this, parent, edit = QPointer<CTerEdit>(m_ter.Window())] {
    platform::PostToWindow(parent, [this, edit] {
      if (!edit || !onClicked) return;
      // A copy: the call may delete this window and the function with it.
      const std::function<void()> call = onClicked;
      call();
    });
  };
  m_ter.LoadFromMemoryBuffer(text);
  m_ter.Window()->raise();
  m_ter.Window()->show();
  return 1;
}

CExtendedTextDlg::CExtendedTextDlg(const CMemoryBuffer& text, QWidget* parent)
    : CAppDialog(res::IDD_EXTENDED_TEXT, parent), m_text(text) {}

BOOL CExtendedTextDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  CRect place(10, 10, 20, 20);
  if (QWidget* frame = GetDlgItem(res::IDC_EXTENDED_TEXT_FRAME)) {
    const QRect r = frame->geometry().adjusted(-1, -1, 1, 1);
    place = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
  }
  int id = 1;
  for (QWidget* child : platform::ChildWindows(this)) id = std::max(id, platform::WindowId(child) + 1);
  m_viewer.Create(kViewerStyle, place, this, id);
  m_viewer.LoadFromMemoryBuffer(m_text);
  m_viewer.SetReadOnly(1);
  m_viewer.Window()->show();
  return 1;
}

void InstallRichTextWindows(CQtPageWindowFactory& windows) {
  InstallTextBox();
  InstallMetafilePictures();
  windows.SetWidgetMaker(PageObjectKind::kEditor, TextBoxWidgetMaker());
  ActionPlayers& players = GetActionPlayers();
  players.popup = [] { return std::make_unique<CPopupText>(); };
  players.extendedText = [](const CMemoryBuffer& text) {
    CExtendedTextDlg dlg(text, QApplication::activeWindow());
    dlg.DoModal();
  };
}

}  // namespace richtext
