#pragma once
// The rich-text window: a QTextEdit that shows one stored document. The document model is the
// truth; the display is filled from it and never read back, and saving goes through the writer.
// Typing into a writable window changes only what is shown.
#include <QPointer>
#include <QTextEdit>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <vector>
#include <memory>
#include <string>

#include "foundation/Bool.h"
#include "foundation/Rect.h"
#include "richtext/NativeDocument.h"
#include "richtext/TextBox.h"
#include "richtext/qt/TerDisplay.h"

class CMemoryBuffer;

// The archive a window's document is stored into or loaded from: a byte stream and its direction.
struct TerArchive {
  std::iostream& stream;
  bool storing;
};
// Thrown when a load finds fewer bytes than the stored size promises.
struct TerArchiveEnd : std::runtime_error {
  using std::runtime_error::runtime_error;
};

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
  kTerNormalCharacter = 647,
  kTerBold = 648,
  kTerUnderline = 649,
  kTerItalic = 650,
  kTerStrike = 651,
  kTerSuperscript = 652,
  kTerSubscript = 653,
  kTerFonts = 655,
  kTerNormalParagraph = 656,
  kTerCentre = 657,
  kTerRightJustify = 658,
  kTerDoubleSpace = 661,
  kTerJustify = 663,
  kTerDoubleUnderline = 688,
  kTerBoxed = 725,
};

// The QTextEdit under a CTer: reports clicks on link text with the link's hidden code, and claims
// Page Up and Page Down (before the window's keys that turn the page) while its text can scroll.
class CTerEdit : public QTextEdit {
 public:
  explicit CTerEdit(QWidget* parent) : QTextEdit(parent) {}
  std::function<void(const std::string& code)> onLink;
  // A left click anywhere in the text, after any link's.
  std::function<void()> onTextClick;

 protected:
  bool event(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  // Qt's text, then what Qt does not draw of the document (TerOverlay.h).
  void paintEvent(QPaintEvent* event) override;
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

  // Storing writes the document's size (32 bits) and its bytes in pieces of 16 KiB and marks it
  // unchanged; loading reads them back (TerArchiveEnd when the stream ends first) and keeps the
  // block as the document's own.
  void Serialize(TerArchive& archive);

  // The format at the caret, and a format for the selection (what typing and the font dialog do
  // to a writable window: they change what is shown, never the model).
  richtext::FontRecord CurrentFont() const;
  void ApplyFont(const richtext::FontRecord& font);
  // Inserts text at the caret with the caret's format plus the given style bits.
  void InsertAtCaret(const std::string& text, uint32_t styleOn);
  // The selection in model positions, smaller first; false without one.
  bool ModelSelection(richtext::TerPos& from, richtext::TerPos& to) const;
  // Where a model position is shown: the first character shown at or after it (the end of the
  // display when none is).
  int DisplayPosition(richtext::TerPos at) const;

 protected:
  richtext::TerDocument m_doc;
  richtext::TerDocument* m_model = &m_doc;
  richtext::TerDisplayOptions m_options;
  std::vector<richtext::TerPos> m_positions;
  QPointer<CTerEdit> m_edit;
  Receiver m_receiver;
  // Display states of the authoring bars, which this window never shows.
  bool m_ruler = false, m_toolbar = false, m_ribbon = false;
};
