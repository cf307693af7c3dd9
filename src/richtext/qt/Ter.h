#pragma once
// The rich-text window: a QTextEdit that shows one stored document. The document model is the
// truth; the display is filled from it and never read back, and saving goes through the writer.
// Typing into a writable window changes only what is shown.
#include <QPointer>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Bool.h"
#include "foundation/Rect.h"
#include "richtext/NativeDocument.h"
#include "richtext/TextBox.h"
#include "richtext/qt/TerDisplay.h"

class CMemoryBuffer;

// Editing command ids of the window.
enum : int {
  kTerSelectAll = 625,
  kTerCut = 628,
  kTerCopy = 629,
  kTerPaste = 630,
  kTerUndo = 638,
  kTerDeleteSelection = 606,
  kTerRuler = 680,
  kTerToolbar = 681,
  kTerStatusRibbon = 682,
  kTerViewHidden = 686,
};

// The QTextEdit under a CTer: reports clicks on link text with the link's hidden code.
class CTerEdit : public QTextEdit {
 public:
  explicit CTerEdit(QWidget* parent) : QTextEdit(parent) {}
  std::function<void(const std::string& code)> onLink;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
};

class CTer {
 public:
  using Receiver = std::function<int(int notification, const std::string& data)>;

  CTer();
  virtual ~CTer();
  CTer(const CTer&) = delete;
  CTer& operator=(const CTer&) = delete;

  // Style 0 takes the default style. 0 when there is no parent.
  virtual BOOL Create(uint32_t style, const CRect& rect, QWidget* parent, int32_t id);
  virtual uint32_t GetDefaultStyle() const { return 0x50800049; }
  // A document of one empty paragraph.
  virtual void ClearDocument();

  CTerEdit* Window() const { return m_edit.data(); }
  richtext::TerDocument& Document() { return *m_model; }
  const richtext::TerDocument& Document() const { return *m_model; }
  // Shows a model kept elsewhere (the page's box keeps its own); null goes back to the own one.
  void SetModel(richtext::TerDocument* model) { m_model = model ? model : &m_doc; }
  void SetReceiver(Receiver receiver) { m_receiver = std::move(receiver); }
  richtext::TerDisplayOptions& DisplayOptions() { return m_options; }
  // Shows the model again after it changed.
  void Refresh();

  BOOL SendCommand(int command);
  BOOL IsCommandEnabled(int command) const;
  BOOL IsCommandChecked(int command) const;

  std::shared_ptr<const std::string> GetBuffer(size_t* size);
  int SetBuffer(std::shared_ptr<const std::string> block, const std::string& title, BOOL keep);
  void LoadFromMemoryBuffer(const CMemoryBuffer& buffer);
  void SaveToMemoryBuffer(CMemoryBuffer& buffer);
  BOOL SetReadOnly(BOOL on);
  void SetModified(BOOL on) { m_model->modified = on != 0; }
  // 0 no border, 1 a thin line, 2 a sunken frame.
  void SetBorder(int border);
  void Cut() { SendCommand(kTerCut); }
  void Copy() { SendCommand(kTerCopy); }
  void Paste() { SendCommand(kTerPaste); }
  void Undo() { SendCommand(kTerUndo); }
  BOOL CanUndo() const { return IsCommandEnabled(kTerUndo); }

 protected:
  richtext::TerDocument m_doc;
  richtext::TerDocument* m_model = &m_doc;
  richtext::TerDisplayOptions m_options;
  QPointer<CTerEdit> m_edit;
  Receiver m_receiver;
  // Display states of the authoring bars, which this window never shows.
  bool m_ruler = false, m_toolbar = false, m_ribbon = false;
};
