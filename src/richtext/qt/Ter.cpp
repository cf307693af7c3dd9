#include "richtext/qt/Ter.h"

#include <QFrame>
#include <QMouseEvent>
#include <QTextCursor>

#include "platform/qt/ChildWindows.h"
#include "richtext/NativeReader.h"
#include "richtext/NativeWriter.h"
#include "storage/Action.h"

void CTerEdit::mouseReleaseEvent(QMouseEvent* event) {
  const QString href = anchorAt(event->position().toPoint());
  QTextEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && !href.isEmpty() && onLink) onLink(href.toLatin1().toStdString());
}

void CTerEdit::mouseMoveEvent(QMouseEvent* event) {
  viewport()->setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
  QTextEdit::mouseMoveEvent(event);
}

CTer::CTer() = default;

CTer::~CTer() { delete m_edit.data(); }

BOOL CTer::Create(uint32_t style, const CRect& rect, QWidget* parent, int32_t id) {
  if (!parent) return 0;
  if (style == 0) style = GetDefaultStyle();
  delete m_edit.data();
  m_edit = new CTerEdit(parent);
  platform::SetWindowId(m_edit.data(), id);
  m_edit->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  m_edit->setMouseTracking(true);
  m_edit->onLink = [this](const std::string& code) {
    if (m_receiver) m_receiver(richtext::kTerNotifyHyperlink, code);
  };
  SetBorder(0);
  Refresh();
  if (style & 0x10000000u) m_edit->show();
  return 1;
}

void CTer::ClearDocument() {
  auto block = std::make_shared<const std::string>("\r");
  SetBuffer(block, std::string(), 1);
}

void CTer::Refresh() {
  if (!m_edit) return;
  m_options.showHidden = false;
  richtext::FillTextDocument(*m_model, *m_edit->document(), m_options);
}

namespace {

bool HasSelection(const CTerEdit* edit) { return edit && edit->textCursor().hasSelection(); }

}  // namespace

BOOL CTer::IsCommandEnabled(int command) const {
  if (!m_edit) return 0;
  const bool writable = !m_edit->isReadOnly();
  switch (command) {
    case kTerCopy: return HasSelection(m_edit) ? 1 : 0;
    case kTerCut:
    case kTerDeleteSelection: return writable && HasSelection(m_edit) ? 1 : 0;
    case kTerPaste: return writable && m_edit->canPaste() ? 1 : 0;
    case kTerUndo: return writable && m_edit->document()->isUndoAvailable() ? 1 : 0;
    case kTerSelectAll:
    case kTerRuler:
    case kTerToolbar:
    case kTerStatusRibbon:
    case kTerViewHidden: return 1;
    default: return 0;
  }
}

BOOL CTer::IsCommandChecked(int command) const {
  switch (command) {
    case kTerRuler: return m_ruler ? 1 : 0;
    case kTerToolbar: return m_toolbar ? 1 : 0;
    case kTerStatusRibbon: return m_ribbon ? 1 : 0;
    case kTerViewHidden: return m_options.showHidden ? 1 : 0;
    default: return 0;
  }
}

BOOL CTer::SendCommand(int command) {
  if (!IsCommandEnabled(command)) return 0;
  switch (command) {
    case kTerCopy: m_edit->copy(); break;
    case kTerCut: m_edit->cut(); break;
    case kTerPaste: m_edit->paste(); break;
    case kTerUndo: m_edit->undo(); break;
    case kTerSelectAll: m_edit->selectAll(); break;
    case kTerDeleteSelection: m_edit->textCursor().removeSelectedText(); break;
    case kTerRuler: m_ruler = !m_ruler; break;
    case kTerToolbar: m_toolbar = !m_toolbar; break;
    case kTerStatusRibbon: m_ribbon = !m_ribbon; break;
    case kTerViewHidden: {
      const bool show = !m_options.showHidden;
      richtext::TerDisplayOptions options = m_options;
      options.showHidden = show;
      richtext::FillTextDocument(*m_model, *m_edit->document(), options);
      m_options.showHidden = show;
      break;
    }
    default: return 0;
  }
  return 1;
}

std::shared_ptr<const std::string> CTer::GetBuffer(size_t* size) { return richtext::SaveDocumentToBlock(*m_model, size); }

int CTer::SetBuffer(std::shared_ptr<const std::string> block, const std::string& title, BOOL keep) {
  if (m_edit) m_edit->setUpdatesEnabled(false);
  const int result = richtext::LoadDocumentFromBlock(*m_model, std::move(block), title, keep != 0);
  Refresh();
  if (m_edit) m_edit->setUpdatesEnabled(true);
  return result;
}

void CTer::LoadFromMemoryBuffer(const CMemoryBuffer& buffer) {
  if (!buffer.GetData() || buffer.GetSize() == 0) return;
  auto block = std::make_shared<const std::string>(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
  SetBuffer(std::move(block), std::string(), 0);
}

void CTer::SaveToMemoryBuffer(CMemoryBuffer& buffer) {
  if (!m_edit) return;
  size_t size = 0;
  auto block = GetBuffer(&size);
  if (block) buffer.SetData(block->data(), static_cast<uint32_t>(std::min(size, block->size())));
}

BOOL CTer::SetReadOnly(BOOL on) {
  if (!m_edit) return 0;
  const BOOL was = m_edit->isReadOnly() ? 1 : 0;
  m_edit->setReadOnly(on != 0);
  // Links stay clickable and text selectable in a read-only window.
  if (on) m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  return was;
}

void CTer::SetBorder(int border) {
  if (!m_edit) return;
  static constexpr QFrame::Shape kShapes[] = {QFrame::NoFrame, QFrame::Box, QFrame::Panel};
  m_edit->setFrameShape(kShapes[border >= 0 && border <= 2 ? border : 2]);
  m_edit->setFrameShadow(border == 2 ? QFrame::Sunken : QFrame::Plain);
  m_edit->setLineWidth(1);
}
