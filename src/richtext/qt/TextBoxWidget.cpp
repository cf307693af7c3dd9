/*
 * Shows a page's rich-text box in a read-only text window and serves the box's requests for
 * timers, dialogs and caret moves. The widget and the box point at each other: the constructor
 * registers with the box, the destructor takes that back, and a box that goes first clears the
 * pointer through Detach, which is why the code tests m_box before reaching through it. The box's
 * document is displayed through m_ter, while link clicks and timer ticks travel back to the box.
 */
#include "richtext/qt/TextBoxWidget.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "platform/Codepage.h"
#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"

namespace richtext {

namespace {

// Red is the lowest byte of the value: 0x00FF8000 gives red 0, green 128 and blue 255.
QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

CTextBoxWidget::CTextBoxWidget(QWidget* parent, CEditor& box) : WindowBase<QWidget>(parent), m_box(&box) {
  m_ter.SetModel(&box.Document());
  m_ter.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), this, 0);
  m_ter.SetReadOnly(1);
  m_ter.SetBorder(0);
  // A click that arrives after the box has detached is answered with 0.
  m_ter.SetReceiver([this](int notification, const std::string& code) {
    return m_box ? m_box->OnHyperlinkClick(notification, code) : 0;
  });
  CTerEdit* edit = m_ter.Window();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit);
  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(edit, &QWidget::customContextMenuRequested, edit, [this](const QPoint& at) { ContextMenu(at); });
  box.AttachWindow(this);
  ShowModel();
}

CTextBoxWidget::~CTextBoxWidget() {
  if (m_box) m_box->AttachWindow(nullptr);
}

void CTextBoxWidget::ShowModel() {
  if (!m_box) return;
  CTerEdit* edit = m_ter.Window();
  m_ter.DisplayOptions().linkColour = m_box->LinkColour();
  m_ter.Refresh();
  // A transparent box lets the page show through everything but its text.
  const bool transparent = m_box->m_bTransparent != 0;
  QPalette pal = edit->palette();
  pal.setColor(QPalette::Base, transparent ? QColor(Qt::transparent) : FromColorRef(m_box->BackgroundColour()));
  edit->setPalette(pal);
  edit->viewport()->setAutoFillBackground(!transparent);
  edit->setAutoFillBackground(!transparent);
  setAttribute(Qt::WA_TranslucentBackground, transparent);
  setAutoFillBackground(false);
}

unsigned CTextBoxWidget::StartTimer(unsigned id, int periodMs) {
  // Gives back the caller's id on success and 0 on failure, so a timer with id 0 could not be told
  // from a failed one.
  return SetTimer(static_cast<int>(id), periodMs) ? id : 0;
}

// The base is named because this overload hides its int version; an unqualified call would call
// itself without end.
void CTextBoxWidget::KillTimer(unsigned id) { WindowBase<QWidget>::KillTimer(static_cast<int>(id)); }

void CTextBoxWidget::OnTimer(int id) {
  if (m_box) m_box->OnTimer(static_cast<unsigned>(id));
}

bool CTextBoxWidget::ChooseColour(uint32_t& colour) {
  QColorDialog dialog(FromColorRef(colour), this);
  if (platform::RunModal(dialog) != platform::kIdOk) return false;
  const QColor chosen = dialog.selectedColor();
  if (!chosen.isValid()) return false;
  // Packs red lowest, the inverse of FromColorRef. On the early returns above, the caller's colour
  // keeps its old value.
  colour = static_cast<uint32_t>(chosen.red()) | static_cast<uint32_t>(chosen.green()) << 8 |
           static_cast<uint32_t>(chosen.blue()) << 16;
  return true;
}

bool CTextBoxWidget::ChooseFont(TerFontChoice& choice) {
  QFont initial(SubstituteFamily(choice.typeface));
  initial.setPixelSize(std::max(1, choice.height));
  initial.setWeight(choice.weight >= 700 ? QFont::Bold : QFont::Normal);
  initial.setItalic(choice.italic);
  initial.setUnderline(choice.underline);
  initial.setStrikeOut(choice.strike);
  QFontDialog dialog(initial, this);
  if (platform::RunModal(dialog) != platform::kIdOk) return false;
  const QFont chosen = dialog.selectedFont();
  choice.typeface = platform::Utf8ToCp1252(chosen.family().toStdString());
  // Given back as a character height, stored negative.
  const double points = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : chosen.pixelSize() * 3.0 / 4.0;
  // Points become pixels at 96 to the inch: 12 points give 16.5, cut to 16 and stored as -16; 10
  // points give 13.83 and so -13.
  choice.height = -static_cast<int32_t>(points * 4 / 3 + 0.5);
  choice.weight = chosen.weight() >= QFont::Bold ? 700 : 400;
  choice.italic = chosen.italic();
  choice.underline = chosen.underline();
  choice.strike = chosen.strikeOut();
  return true;
}

std::string CTextBoxWidget::ChooseImportFile(const std::string& filter) {
  QFileDialog chooser(this);
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setAcceptMode(QFileDialog::AcceptOpen);
  chooser.setFileMode(QFileDialog::ExistingFile);
  chooser.setNameFilters(platform::FileFilterList(filter.c_str()));
  if (platform::RunModal(chooser) != platform::kIdOk || chooser.selectedFiles().isEmpty()) return {};
  return platform::ToFileName(chooser.selectedFiles().front());
}

void CTextBoxWidget::ShowPosition(size_t line, size_t column) {
  if (!m_box) return;
  QTextCursor cursor(m_ter.Window()->document());
  // Line and column count the model's text, hidden text included, while the cursor counts
  // displayed characters, so the position is translated first.
  cursor.setPosition(m_ter.DisplayPosition(TerPos{line, column}));
  m_ter.Window()->setTextCursor(cursor);
  m_ter.Window()->ensureCursorVisible();
}

void CTextBoxWidget::ContextMenu(const QPoint& at) {
  if (!m_box) return;
  m_ter.Window()->setFocus();
  QMenu menu(this);
  QAction* copy = menu.addAction(QStringLiteral("Copy to clipboard"));
  QPointer<CTextBoxWidget> alive(this);
  // The box may detach while the menu is open, so m_box is tested again after RunMenu returns, and
  // only once alive shows that the widget holding it still exists.
  if (platform::RunMenu(menu, m_ter.Window()->mapToGlobal(at)) == copy && alive && m_box) m_box->ExecuteCommand(2);
}

CQtPageWindowFactory::WidgetMaker TextBoxWidgetMaker() {
  return [](QWidget* parent, CPageObject& object, const PageWindowParams&) -> QWidget* {
    auto* box = dynamic_cast<CEditor*>(&object);
    return box ? new CTextBoxWidget(parent, *box) : nullptr;
  };
}

}  // namespace richtext
