/*
 * Draws a row of tabs over a tiled texture and keeps track of the selected one. GetItemRect is the
 * common source of tab geometry for painting, hit testing and placing child windows, so these
 * agree after a change of text, image or font. A click runs through ChangeSelection, which
 * switches the control's child windows or, without any, calls the notices. The skin images and
 * palette are held by pointer and must outlive the controls that use them.
 */
#include "foundation/qt/AppTabCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "foundation/ControlText.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"

namespace {

TabControlSkin& Skin() {
  // Built on first use, so it exists even if a control is made during static initialisation.
  static TabControlSkin skin;
  return skin;
}

constexpr int kRowTop = 2;
constexpr int kRowLeft = 2;
constexpr int kEdge = 2;  // the system edge height by which a tab's top moves

void Tile(QPainter& p, const QImage& bitmap, const QRect& area) {
  // A null image has width and height 0, so the loops below would never advance.
  if (bitmap.isNull()) return;
  p.save();
  // The clip cuts the last tiles: a 64 pixel bitmap over a width of 100 is drawn at 0 and 64, and
  // the second copy ends at 100.
  p.setClipRect(area);
  for (int x = area.left(); x <= area.right(); x += bitmap.width())
    for (int y = area.top(); y <= area.bottom(); y += bitmap.height()) p.drawImage(x, y, bitmap);
  p.restore();
}

}  // namespace

void SetTabControlSkin(const TabControlSkin& skin) { Skin() = skin; }

CAppTabCtrl::CAppTabCtrl(QWidget* parent) : QWidget(parent) {
  // Takes the skin as it is now; a later SetTabControlSkin does not reach this control. With an
  // incomplete skin the call is refused and the palette colours are used.
  SetBackground(Skin().background, Skin().second, Skin().palette);
}

int CAppTabCtrl::AddTab(const char* text, int index, intptr_t data, int image, unsigned mask) {
  if (index == -1) index = GetItemCount();
  // The image argument counts only if the caller passes TCIF_IMAGE; otherwise the tab's image
  // stays -1.
  return InsertItem(index, text ? text : "", data, image, mask | TCIF_TEXT | TCIF_PARAM);
}

int CAppTabCtrl::InsertItem(int index, const std::string& text, intptr_t data, int image, unsigned mask) {
  if (index < 0) return -1;
  index = std::min(index, GetItemCount());
  Item item;
  if (mask & TCIF_TEXT) item.text = CutText(text, kTabTextMax);
  if (mask & TCIF_PARAM) item.data = data;
  if (mask & TCIF_IMAGE) item.image = image;
  m_items.insert(m_items.begin() + index, item);
  // The first tab becomes the selected one. Later insertions at or before the selection shift it,
  // so the same tab stays selected: with 1 selected, inserting at 1 makes it 2.
  if (m_nCurSel < 0)
    m_nCurSel = 0;
  else if (index <= m_nCurSel)
    ++m_nCurSel;
  update();
  return index;
}

std::string CAppTabCtrl::GetItemText(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[index].text : std::string();
}

intptr_t CAppTabCtrl::GetItemData(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[index].data : 0;
}

int CAppTabCtrl::SetBackground(const QImage* bitmap, const QImage* second, const QList<QRgb>* palette) {
  // Checked before anything is stored, so a refused call keeps the earlier three. A set m_pPalette
  // therefore implies both bitmaps, which HasBackground relies on.
  if (bitmap == nullptr || second == nullptr || palette == nullptr || bitmap->isNull() || second->isNull()) return 0;
  m_pBackground = bitmap, m_pSecond = second, m_pPalette = palette;
  update();
  return 1;
}

void CAppTabCtrl::SetTabColors(platform::ColorRef selected, platform::ColorRef normal) {
  m_crSelected = selected, m_crNormal = normal;
  update();
}

void CAppTabCtrl::SetTabFonts(const QFont* selected, const QFont* normal) {
  if (selected) m_fontSelected = *selected;
  if (normal) m_fontNormal = *normal;
  // The control's own font waits until both are known. GetItemRect measures with it, so the taller
  // font keeps the row high enough for either.
  if (!m_fontSelected || !m_fontNormal) return;
  const bool normalSmaller = QFontMetrics(*m_fontNormal).height() < QFontMetrics(*m_fontSelected).height();
  setFont(normalSmaller ? *m_fontSelected : *m_fontNormal);
}

void CAppTabCtrl::SetTabFontStyles(int selectedWeight, bool selectedItalic, bool selectedUnderline, int normalWeight,
                                   bool normalItalic, bool normalUnderline) {
  QFont base = font();
  QFont selected = base, normal = base;
  selected.setWeight(static_cast<QFont::Weight>(std::clamp(selectedWeight, 1, 1000)));
  selected.setItalic(selectedItalic), selected.setUnderline(selectedUnderline);
  normal.setWeight(static_cast<QFont::Weight>(std::clamp(normalWeight, 1, 1000)));
  normal.setItalic(normalItalic), normal.setUnderline(normalUnderline);
  m_fontSelected = selected, m_fontNormal = normal;
  // Here the weights decide, not the heights: 700 against 400 takes the selected font, equal
  // weights the normal one.
  setFont(normalWeight < selectedWeight ? selected : normal);
}

QWidget* CAppTabCtrl::TabChild(int index) const {
  const std::vector<QWidget*> children = platform::ChildWindows(this);
  return index >= 0 && index < static_cast<int>(children.size()) ? children[index] : nullptr;
}

// Returns the previous index, or -1 if refused. It calls no notice, so it can be used from inside
// one.
int CAppTabCtrl::SetCurSel(int index) {
  if (index < 0 || index >= GetItemCount()) return -1;
  const int old = m_nCurSel;
  m_nCurSel = index;
  update();
  return old;
}

void CAppTabCtrl::ChangeSelection(int index) {
  if (index < 0 || index >= GetItemCount() || index == m_nCurSel) return;
  // Decided once, so both halves take the same branch even if the changing notice adds a child
  // window.
  const bool handledHere = !platform::ChildWindows(this).empty();
  if (handledHere) {
    if (QWidget* old = TabChild(m_nCurSel)) old->hide();
  } else {
    if (m_onChanging) m_onChanging(m_nCurSel);
  }
  // Set before the changed notice, so that the receiver can still put the old tab back with
  // SetCurSel.
  m_nCurSel = index;
  update();
  if (handledHere) {
    if (QWidget* page = TabChild(index)) {
      const QRect first = GetItemRect(0);
      // bottom() is the tab's last pixel row, so + 1 is the first row below and 5 the gap. A first
      // tab at (2, 2) and 24 high ends at row 25, which puts the child at (7, 31).
      page->move(first.left() + 5, first.bottom() + 1 + 5);
      page->show();
    }
  } else {
    if (m_onChanged) m_onChanged(index);
  }
}

int CAppTabCtrl::GetItemImage(int index) const {
  if (index < 0 || index >= GetItemCount()) return -1;
  return m_items[static_cast<size_t>(index)].image;
}

void CAppTabCtrl::SetItemImage(int index, int image) {
  if (index < 0 || index >= GetItemCount()) return;
  m_items[static_cast<size_t>(index)].image = image;
  update();
}

QRect CAppTabCtrl::GetItemRect(int index) const {
  if (index < 0 || index >= GetItemCount()) return {};
  const QFontMetrics metrics(font());
  const int height = metrics.height() + 8;
  int x = kRowLeft;
  // Widths add up from the left, measured in the control's font whichever tab is selected. Texts
  // 30 and 40 wide without images give tabs at x 2, width 46, and x 48, width 56.
  for (int i = 0; i < GetItemCount(); ++i) {
    int width = metrics.horizontalAdvance(platform::ToQString(m_items[i].text)) + 16;
    if (m_items[i].image >= 0 && m_items[i].image < m_images.size())
      width += m_images[m_items[i].image].width() + metrics.horizontalAdvance(QLatin1Char(' '));
    if (i == index) return QRect(x, kRowTop, width, height);
    x += width;
  }
  return {};
}

QRect CAppTabCtrl::RowRect() const {
  const QRect first = GetItemRect(0);
  return first.isNull() ? QRect() : QRect(0, 0, width(), first.bottom() + 1);
}

void CAppTabCtrl::EraseBackground(QPainter& p) {
  if (m_pPalette != nullptr && m_pSecond != nullptr)
    Tile(p, *m_pSecond, rect());
  else
    p.fillRect(rect(), palette().color(QPalette::Window));
}

void CAppTabCtrl::DrawItem(QPainter& p, int index) {
  if (index < 0 || index >= GetItemCount()) return;
  const Item& item = m_items[index];
  const bool selected = index == m_nCurSel;
  p.save();
  QRect r = GetItemRect(index);
  r.setTop(r.top() + kEdge);
  if (m_pPalette != nullptr && m_pBackground != nullptr) Tile(p, *m_pBackground, r);
  if (item.image >= 0 && item.image < m_images.size()) {
    // One space before the picture, matching the extra width in GetItemRect. It is measured before
    // the tab's own font is set, while a painter opened on the control still has the control's
    // font.
    r.setLeft(r.left() + QFontMetrics(p.font()).horizontalAdvance(QLatin1Char(' ')));
    p.drawPixmap(r.topLeft(), m_images[item.image]);
    r.setLeft(r.left() + m_images[item.image].width());
  }
  const QString text = platform::ToQString(item.text);
  if (selected) {
    p.setPen(platform::ToQColor(m_crSelected));
    if (m_fontSelected) p.setFont(*m_fontSelected);
    // The selected text gets the 2 pixels back and is centred in the taller area, while the other
    // texts sit at the bottom edge.
    r.setTop(r.top() - kEdge);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
  } else {
    p.setPen(platform::ToQColor(m_crNormal));
    if (m_fontNormal) p.setFont(*m_fontNormal);
    p.drawText(r, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, text);
  }
  p.restore();
}

void CAppTabCtrl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  EraseBackground(p);
  // The frame of the row and of the selected tab, then the tabs themselves.
  const QRect row = RowRect();
  if (!row.isNull()) {
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, row.bottom(), width() - 1, row.bottom());
  }
  for (int i = 0; i < GetItemCount(); ++i) {
    const QRect r = GetItemRect(i);
    p.setPen(palette().color(i == m_nCurSel ? QPalette::Light : QPalette::Mid));
    p.drawLine(r.bottomLeft(), r.topLeft());
    p.drawLine(r.topLeft(), r.topRight());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.topRight(), r.bottomRight());
    DrawItem(p, i);
  }
}

void CAppTabCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    for (int i = 0; i < GetItemCount(); ++i) {
      if (GetItemRect(i).contains(event->position().toPoint())) {
        ChangeSelection(i);
        event->accept();
        return;
      }
    }
  }
  // Other buttons and clicks beside the tabs go to QWidget, which ignores the press so that it can
  // reach the parent.
  QWidget::mousePressEvent(event);
}
