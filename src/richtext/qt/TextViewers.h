#pragma once
// The text viewers of actions: the popup text window over the page (action 2) and the modal
// "Extended Text" dialog (action 10); and the start-up step that installs them with the page's
// rich-text box.
#include <memory>

#include "foundation/qt/AppDialog.h"
#include "richtext/qt/Ter.h"
#include "storage/ActionPlayers.h"
#include "storage/qt/PageWindows.h"

namespace richtext {

// Writable, so the learner may type into it; nothing typed is kept.
class CPopupText : public CPopupTextWindow {
 public:
  static constexpr uint32_t kStyle = 0x44002601;
  BOOL Create(CModelView* view, const CRect& rect, int32_t id, const CMemoryBuffer& text) override;
  CTer& Ter() { return m_ter; }

 private:
  CTer m_ter;
};

class CExtendedTextDlg : public CAppDialog {
 public:
  static constexpr uint32_t kViewerStyle = 0x44002409;
  CExtendedTextDlg(const CMemoryBuffer& text, QWidget* parent);
  CTer& Viewer() { return m_viewer; }

 protected:
  BOOL OnInitDialog() override;

 private:
  const CMemoryBuffer& m_text;
  CTer m_viewer;
};

// The page's rich-text box and its window, and the two viewers as the actions' players.
// Installed once; the view does it when it is made.
void InstallRichTextWindows(CQtPageWindowFactory& windows);

}  // namespace richtext
