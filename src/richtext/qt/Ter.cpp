/*
 * Shows a document model in a text edit and carries out editing commands on what is shown. Loading
 * runs from a byte block through the reader into the model, and Refresh then fills the display
 * from it and rebuilds the map from display places to model positions. Saving takes the opposite
 * way from the model alone, so edits made in the window are not in the saved bytes. Commands pass
 * one check of whether they are enabled before they touch the edit. The edit itself sends link
 * clicks back through callbacks, and the model can be loaded before a window exists.
 */
#include "richtext/qt/Ter.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <istream>

#include "platform/Codepage.h"
#include "platform/qt/ChildWindows.h"
#include "richtext/NativeReader.h"
#include "richtext/NativeWriter.h"
#include "richtext/qt/TerOverlay.h"
#include "storage/Action.h"

// Qt sends ShortcutOverride before it tries shortcuts. Accepting it makes the key an ordinary key
// press for this edit, while ignoring it and returning true skips QTextEdit's own answer and
// leaves the key to the shortcuts.
bool CTerEdit::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)) {
      // A text longer than its box is read with these keys to its end, where they do nothing;
      // the page turns by them only when the text has nothing to scroll.
      const QScrollBar* bar = verticalScrollBar();
      if (bar->maximum() > bar->minimum()) {
        event->accept();
        return true;
      }
      event->ignore();
      return true;
    }
  }
  return QTextEdit::event(event);
}

void CTerEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The link is looked up before the base class handles the release, so that handling cannot
  // change which link was hit.
  const QString href = anchorAt(event->position().toPoint());
  QTextEdit::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  // onLink may delete this window.
  const QPointer<CTerEdit> self(this);
  // The fill stored the hidden code as Latin-1, one character per byte, so toLatin1 gives back the
  // stored bytes. A link without a code has an empty href and is not reported.
  if (!href.isEmpty() && onLink) onLink(href.toLatin1().toStdString());
  if (self && onTextClick) onTextClick();
}

// The hand appears without a button held only because Create turns mouse tracking on.
void CTerEdit::mouseMoveEvent(QMouseEvent* event) {
  viewport()->setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
  QTextEdit::mouseMoveEvent(event);
}

void CTerEdit::paintEvent(QPaintEvent* event) {
  QTextEdit::paintEvent(event);
  QPainter painter(viewport());
  // The overlay works in document coordinates, so its origin moves by the scroll offsets: scrolled
  // down 120, a line at document y 150 is drawn at viewport y 30. It comes after the base class so
  // that it lies over the text.
  richtext::PaintTerOverlay(painter, *document(),
                            QPointF(-horizontalScrollBar()->value(), -verticalScrollBar()->value()),
                            QRectF(event->rect()));
}

CTer::CTer() = default;

// The edit also belongs to its Qt parent, which may have destroyed it already; the QPointer is
// then null and the delete does nothing.
CTer::~CTer() { delete m_edit.data(); }

// Without a parent it returns before the old edit is deleted, so an existing window survives the
// failed call. Otherwise a second call replaces the window and keeps the model.
BOOL CTer::Create(uint32_t style, const CRect& rect, QWidget* parent, int32_t id) {
  if (!parent) return 0;
  if (style == 0) style = GetDefaultStyle();
  delete m_edit.data();
  m_edit = new CTerEdit(parent);
  platform::SetWindowId(m_edit.data(), id);
  m_edit->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  m_edit->setMouseTracking(true);
  // Capturing this is sound because the destructor deletes the edit along with its callback. The
  // receiver is looked up at each click, so it may be set after Create.
  m_edit->onLink = [this](const std::string& code) {
    if (m_receiver) m_receiver(richtext::kTerNotifyHyperlink, code);
  };
  SetBorder(0);
  Refresh();
  // This is the visible bit of a window style. The default 0x50800049 contains it, so a window
  // created with style 0 is shown.
  if (style & 0x10000000u) m_edit->show();
  return 1;
}

void CTer::ClearDocument() {
  // The empty document goes through the same loader as a stored one, so model, display and
  // position map change together.
  auto block = std::make_shared<const std::string>("\r");
  SetBuffer(block, std::string(), 1);
}

// Refilling discards whatever was typed into the window, along with its undo history, and hides
// hidden text again. The map pointer is set here so that ModelSelection and DisplayPosition match
// the new display.
void CTer::Refresh() {
  if (!m_edit) return;
  m_options.showHidden = false;
  m_options.positions = &m_positions;
  richtext::FillTextDocument(*m_model, *m_edit->document(), m_options);
}

namespace {

bool HasSelection(const CTerEdit* edit) { return edit && edit->textCursor().hasSelection(); }

// The character style bit a toggling command switches.
uint32_t StyleOfCommand(int command) {
  // Zero means the command is not a character toggle; the callers use that to tell the groups of
  // commands apart.
  switch (command) {
    case kTerBold: return richtext::kStyleBold;
    case kTerUnderline: return richtext::kStyleUnderline;
    case kTerItalic: return richtext::kStyleItalic;
    case kTerStrike: return richtext::kStyleStrike;
    case kTerSuperscript: return richtext::kStyleSuperscript;
    case kTerSubscript: return richtext::kStyleSubscript;
    case kTerDoubleUnderline: return richtext::kStyleDoubleUnderline;
    case kTerBoxed: return richtext::kStyleBoxed;
    default: return 0;
  }
}

bool ParagraphCommand(int command) {
  return command == kTerNormalParagraph || command == kTerCentre || command == kTerRightJustify ||
         command == kTerJustify || command == kTerDoubleSpace;
}

Qt::Alignment AlignmentOf(int command) {
  switch (command) {
    case kTerCentre: return Qt::AlignHCenter;
    case kTerRightJustify: return Qt::AlignRight;
    case kTerJustify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
  }
}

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
    // These change only the selection or the view, so a read-only window allows them too.
    case kTerSelectAll:
    case kTerRuler:
    case kTerToolbar:
    case kTerStatusRibbon:
    case kTerViewHidden: return 1;
    default: break;
  }
  // Formats change what a writable window shows; a read-only one cannot be changed.
  if (StyleOfCommand(command) || ParagraphCommand(command) || command == kTerFonts || command == kTerNormalCharacter)
    return writable ? 1 : 0;
  // Commands of the kit's dialogs and tools (search, styles, tables, frames, pictures, tabs,
  // bookmarks) have no facility here and stay disabled.
  return 0;
}

BOOL CTer::IsCommandChecked(int command) const {
  // These states are members of this object and can be answered without a window; the ones further
  // down are read from the caret.
  switch (command) {
    case kTerRuler: return m_ruler ? 1 : 0;
    case kTerToolbar: return m_toolbar ? 1 : 0;
    case kTerStatusRibbon: return m_ribbon ? 1 : 0;
    case kTerViewHidden: return m_options.showHidden ? 1 : 0;
    default: break;
  }
  if (!m_edit) return 0;
  if (const uint32_t bit = StyleOfCommand(command)) return CurrentFont().style & bit ? 1 : 0;
  const QTextBlockFormat block = m_edit->textCursor().blockFormat();
  if (command == kTerDoubleSpace) return block.lineHeightType() == QTextBlockFormat::ProportionalHeight && block.lineHeight() >= 200;
  // The alignments are separate bits, so one test is enough. The normal paragraph command is left
  // out and reports unchecked.
  if (ParagraphCommand(command) && command != kTerNormalParagraph) return block.alignment() & AlignmentOf(command) ? 1 : 0;
  return 0;
}

BOOL CTer::SendCommand(int command) {
  // Past this check m_edit is not null, and the commands that change text have a writable window.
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
      // Refresh would switch hidden text off again, so the display is filled from a copy of the
      // options with the flag turned over. The copy still points to the position map, which is
      // therefore rebuilt for the new display.
      richtext::TerDisplayOptions options = m_options;
      options.showHidden = show;
      richtext::FillTextDocument(*m_model, *m_edit->document(), options);
      m_options.showHidden = show;
      break;
    }
    case kTerNormalCharacter: {
      richtext::FontRecord font = CurrentFont();
      // Only the style bits go; typeface, size and text colour stay as they are at the caret.
      font.style = 0;
      ApplyFont(font);
      break;
    }
    case kTerNormalParagraph: {
      QTextBlockFormat block;
      block.setAlignment(Qt::AlignLeft);
      // setBlockFormat replaces the whole format, so indents, margins, tabs and line spacing are
      // dropped as well. The other paragraph commands merge and keep them.
      m_edit->textCursor().setBlockFormat(block);
      break;
    }
    case kTerDoubleSpace: {
      QTextBlockFormat block;
      block.setLineHeight(IsCommandChecked(command) ? 100 : 200, QTextBlockFormat::ProportionalHeight);
      m_edit->textCursor().mergeBlockFormat(block);
      break;
    }
    case kTerCentre:
    case kTerRightJustify:
    case kTerJustify: {
      // A second time takes the paragraph back to the left.
      QTextBlockFormat block;
      block.setAlignment(IsCommandChecked(command) ? Qt::AlignLeft : AlignmentOf(command));
      m_edit->textCursor().mergeBlockFormat(block);
      break;
    }
    default: {
      const uint32_t bit = StyleOfCommand(command);
      if (!bit) return 0;
      richtext::FontRecord font = CurrentFont();
      // The caret's format decides the direction and is then applied whole, so a mixed selection
      // ends up uniform, in typeface and size too.
      font.style ^= bit;
      // Raised and lowered text exclude each other.
      if (bit == richtext::kStyleSuperscript) font.style &= ~richtext::kStyleSubscript;
      if (bit == richtext::kStyleSubscript) font.style &= ~richtext::kStyleSuperscript;
      ApplyFont(font);
      break;
    }
  }
  return 1;
}

richtext::FontRecord CTer::CurrentFont() const {
  richtext::FontRecord font;
  if (!m_edit) return font;
  const QTextCharFormat fmt = m_edit->textCursor().charFormat();
  const QStringList families = fmt.fontFamilies().toStringList();
  // This is the substituted family: text stored as Arial reads back as Liberation Sans. Passing it
  // to ApplyFont is harmless, since the substitution leaves that name alone.
  if (!families.isEmpty()) font.typeface = families.front().toStdString();
  // Rounds to whole points, 10.5 to 11 and 10.4 to 10. A format without a point size keeps the
  // record's initial value.
  if (fmt.fontPointSize() > 0) font.pointSize = static_cast<int32_t>(fmt.fontPointSize() + 0.5);
  const int decor = fmt.intProperty(richtext::kPropDecor);
  // Qt's underline is on for double underlines too, so the single style is reported only when the
  // decoration property does not say double.
  const std::pair<bool, uint32_t> bits[] = {
      {fmt.fontWeight() >= QFont::Bold, richtext::kStyleBold},
      {fmt.fontItalic(), richtext::kStyleItalic},
      {fmt.fontUnderline() && !(decor & richtext::kDecorDoubleUnderline), richtext::kStyleUnderline},
      {fmt.fontStrikeOut(), richtext::kStyleStrike},
      {fmt.verticalAlignment() == QTextCharFormat::AlignSuperScript, richtext::kStyleSuperscript},
      {fmt.verticalAlignment() == QTextCharFormat::AlignSubScript, richtext::kStyleSubscript},
      {(decor & richtext::kDecorDoubleUnderline) != 0, richtext::kStyleDoubleUnderline},
      {(decor & richtext::kDecorBoxed) != 0, richtext::kStyleBoxed},
      {fmt.isAnchor(), richtext::kStyleHyperlink},
  };
  for (auto [on, bit] : bits)
    if (on) font.style |= bit;
  const QColor text = fmt.foreground().color();
  // Red sits in the lowest byte: pure red is 0x0000FF and pure blue 0xFF0000.
  font.textColour = static_cast<uint32_t>(text.red()) | static_cast<uint32_t>(text.green()) << 8 |
                    static_cast<uint32_t>(text.blue()) << 16;
  return font;
}

void CTer::ApplyFont(const richtext::FontRecord& font) {
  if (!m_edit) return;
  QTextCharFormat fmt = richtext::CharFormatOf(font);
  // CharFormatOf writes decorations and raised or lowered text only when they are on, and a merge
  // leaves absent properties alone. Without these explicit resets, such a style could be switched
  // on but not off.
  if (!(font.style & (richtext::kStyleDoubleUnderline | richtext::kStyleBoxed))) fmt.setProperty(richtext::kPropDecor, 0);
  if (!(font.style & (richtext::kStyleSuperscript | richtext::kStyleSubscript)))
    fmt.setVerticalAlignment(QTextCharFormat::AlignNormal);
  m_edit->mergeCurrentCharFormat(fmt);
  m_edit->viewport()->update();
}

void CTer::Serialize(TerArchive& archive) {
  constexpr size_t kPiece = 0x4000;
  std::iostream& io = archive.stream;
  if (archive.storing) {
    size_t size = 0;
    auto block = GetBuffer(&size);
    // A missing block is stored as size 0 with no bytes after it.
    const std::string bytes = block ? block->substr(0, std::min(size, block->size())) : std::string();
    const auto n = static_cast<uint32_t>(bytes.size());
    // The size is written low byte first whatever the machine's byte order: 0x1234 becomes 34 12
    // 00 00.
    const char head[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                          static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
    io.write(head, 4);
    // 40,000 bytes go out as 16,384, 16,384 and 7,232.
    for (size_t at = 0; at < bytes.size(); at += kPiece)
      io.write(bytes.data() + at, static_cast<std::streamsize>(std::min(kPiece, bytes.size() - at)));
    SetModified(0);
    return;
  }
  unsigned char head[4];
  // Both throws come before SetBuffer, so a stream that ends early leaves the current document
  // untouched.
  if (!io.read(reinterpret_cast<char*>(head), 4)) throw TerArchiveEnd("the archive ends before the document's size");
  // The top byte is made unsigned before the shift, as 0x80 or more would not fit in an int
  // afterwards.
  const uint32_t size = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
  // The bytes come in piece by piece: a size the stream cannot back allocates nothing large.
  std::string bytes;
  char piece[kPiece];
  while (bytes.size() < size) {
    const size_t want = std::min<size_t>(kPiece, size - bytes.size());
    if (!io.read(piece, static_cast<std::streamsize>(want))) throw TerArchiveEnd("the archive ends inside the document");
    bytes.append(piece, want);
  }
  // A std::string ends in a zero of its own; the reader is given the stored bytes alone.
  SetBuffer(std::make_shared<const std::string>(std::move(bytes)), std::string(), 1);
}

bool CTer::ModelSelection(richtext::TerPos& from, richtext::TerPos& to) const {
  if (!HasSelection(m_edit)) return false;
  const QTextCursor cursor = m_edit->textCursor();
  const auto start = static_cast<size_t>(cursor.selectionStart()), end = static_cast<size_t>(cursor.selectionEnd());
  // Blocks and bullets have no place in the model: the selection's ends move onto characters.
  size_t first = start, last = end;
  while (first < last && first < m_positions.size() && m_positions[first] == richtext::TerPos{} && first != 0) ++first;
  // Keeps both lookups below inside the map, and from and to are written only when it passes.
  if (last == 0 || last > m_positions.size() || first >= last) return false;
  from = m_positions[first];
  to = m_positions[last - 1];
  // The end is exclusive: a selection of places 5 to 8 covers 5, 6 and 7, and its end is one
  // column past the character at 7.
  ++to.column;
  return true;
}

int CTer::DisplayPosition(richtext::TerPos at) const {
  auto later = [](const richtext::TerPos& a, const richtext::TerPos& b) {
    return a.line > b.line || (a.line == b.line && a.column >= b.column);
  };
  // Hidden characters have no place in the map, so a position inside a hidden run gives the next
  // shown character. Place 0 is not skipped, because the default position can be a real one there.
  for (size_t i = 0; i < m_positions.size(); ++i) {
    // Places without a character in the model (bullets, table blocks) hold the default position.
    if (i != 0 && m_positions[i] == richtext::TerPos{}) continue;
    if (later(m_positions[i], at)) return static_cast<int>(i);
  }
  // The count includes the final block's end mark, so one less is the last place a cursor can
  // stand.
  return m_edit ? m_edit->document()->characterCount() - 1 : 0;
}

void CTer::InsertAtCaret(const std::string& text, uint32_t styleOn) {
  if (!m_edit) return;
  richtext::FontRecord font = CurrentFont();
  font.style |= styleOn;
  QTextCharFormat fmt = richtext::CharFormatOf(font);
  // The text looks like a link but gets no href, so clicking it reports no code.
  if (font.style & m_options.linkStyle) {
    fmt.setAnchor(true);
    fmt.setForeground(QColor(m_options.linkColour & 0xFF, (m_options.linkColour >> 8) & 0xFF, (m_options.linkColour >> 16) & 0xFF));
  }
  // Inserting replaces any selected text.
  m_edit->textCursor().insertText(QString::fromStdString(platform::Cp1252ToUtf8(text)), fmt);
}

std::shared_ptr<const std::string> CTer::GetBuffer(size_t* size) { return richtext::SaveDocumentToBlock(*m_model, size); }

int CTer::SetBuffer(std::shared_ptr<const std::string> block, const std::string& title, BOOL keep) {
  // Painting is held back so that the window never shows a half-filled document. Without a window
  // only the model is loaded, and Create shows it later.
  if (m_edit) m_edit->setUpdatesEnabled(false);
  const int result = richtext::LoadDocumentFromBlock(*m_model, std::move(block), title, keep != 0);
  Refresh();
  if (m_edit) m_edit->setUpdatesEnabled(true);
  return result;
}

void CTer::LoadFromMemoryBuffer(const CMemoryBuffer& buffer) {
  // An empty buffer leaves the current document in place instead of clearing it.
  if (!buffer.GetData() || buffer.GetSize() == 0) return;
  auto block = std::make_shared<const std::string>(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
  SetBuffer(std::move(block), std::string(), 0);
}

void CTer::SaveToMemoryBuffer(CMemoryBuffer& buffer) {
  // Without a window the buffer is left as it was, even if the model holds a document.
  if (!m_edit) return;
  size_t size = 0;
  auto block = GetBuffer(&size);
  if (block) buffer.SetData(block->data(), static_cast<uint32_t>(std::min(size, block->size())));
}

BOOL CTer::SetReadOnly(BOOL on) {
  if (!m_edit) return 0;
  const BOOL was = m_edit->isReadOnly() ? 1 : 0;
  // setReadOnly sets the interaction flags itself, so the flags below have to follow it or they
  // would be overwritten.
  m_edit->setReadOnly(on != 0);
  // Links stay clickable and text selectable in a read-only window.
  if (on) m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  return was;
}

void CTer::SetBorder(int border) {
  if (!m_edit) return;
  static constexpr QFrame::Shape kShapes[] = {QFrame::NoFrame, QFrame::Box, QFrame::Panel};
  // Values outside 0 to 2 use the last shape, which keeps the index within the array.
  m_edit->setFrameShape(kShapes[border >= 0 && border <= 2 ? border : 2]);
  m_edit->setFrameShadow(border == 2 ? QFrame::Sunken : QFrame::Plain);
  m_edit->setLineWidth(1);
}
