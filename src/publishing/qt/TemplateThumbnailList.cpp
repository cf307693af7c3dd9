/*
 * Shows pictures with labels in a scrolling grid and posts a command when the user clicks or
 * double-clicks. Painting drives the work: a pass after a size change only computes the cell size,
 * and later passes place the items and fetch their previews from the cache, which loads a picture
 * on a miss. Items refer to their picture by its position in a shared path list, while the cache
 * is keyed by item index, so removing an item must renumber the one and empty the other. Mouse
 * handling uses the same rectangles as painting.
 */
#include "publishing/qt/TemplateThumbnailList.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <new>

#include "images/Image.h"
#include "images/qt/ImageWindows.h"
#include "platform/qt/Commands.h"
#include "platform/qt/Convert.h"
#include "storage/PageWindow.h"

namespace {

// An item's rectangle starts this far left of its position, as the icon view places it.
constexpr int kItemMargin = 8;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Preview window cache

CPreviewWindowCache::CPreviewWindowCache() = default;

CPreviewWindowCache::~CPreviewWindowCache() { Clear(); }

// Also works on a half-built slot: a window that was never made, or that its parent has already
// deleted, reads as null here, and deleting null does nothing.
void CPreviewWindowCache::Destroy(Slot& slot) {
  // The window shows the image, so it goes first.
  delete slot.window.data();
  slot.window.clear();
  slot.image.reset();
}

// A hit needs both the key and the file name to match. On a miss the slot is built aside and added
// only once complete, so a failure returns null and leaves the cache as it was. The cache keeps
// ownership of the image; the pointer is good until its slot is evicted, removed or cleared.
images::CImage* CPreviewWindowCache::GetWindow(const std::string& fileName, int32_t key) {
  for (const Slot& slot : m_slots)
    if (slot.key == key && slot.image->m_strFileName == fileName) return slot.image.get();
  Slot made;
  made.key = key;
  try {
    made.image = std::make_unique<images::CImage>(nullptr);
    images::CImage& image = *made.image;
    // Scaled into the window with its proportions and centred; the right button does nothing.
    image.m_bScale = image.m_bCenter = image.m_bAspect = 1;
    image.m_bContextMenu = 0;
    image.m_bPageObject = 0;
    if (!image.LoadImage(fileName)) return nullptr;
    if (!image.Create(WS_CHILD, CRect(), -1) || !m_pParent) return nullptr;
    auto* window = new images::CImageWindow(m_pParent, image);
    // Clicks reach the list beneath, which owns selection.
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Stays hidden until DrawItem has given it a place over its item.
    window->hide();
    made.window = window;
  } catch (const std::bad_alloc&) {
    Destroy(made);
    return nullptr;
  }
  // Only the first item's preview realizes its palette in the foreground.
  made.image->m_bBackgroundPalette = key != 0 ? 1 : 0;
  // Eviction waits until the new preview exists, so a failed load costs no cached one. Hits do not
  // reorder the slots, so the one made first goes, not the one least recently used: adding a 101st
  // drops slot 0.
  if (static_cast<int>(m_slots.size()) == kMaxWindows) {
    Destroy(m_slots.front());
    m_slots.erase(m_slots.begin());
  }
  m_slots.push_back(std::move(made));
  return m_slots.back().image.get();
}

void CPreviewWindowCache::HideWindow(int32_t key) {
  for (Slot& slot : m_slots)
    if (slot.key == key) {
      if (slot.window) slot.window->hide();
      return;
    }
}

// Erasing moves the later slots one place forward, so slot numbers held by a caller change. The
// loop must end here because the iterator is no longer valid.
void CPreviewWindowCache::RemoveWindow(int32_t key) {
  for (auto it = m_slots.begin(); it != m_slots.end(); ++it)
    if (it->key == key) {
      Destroy(*it);
      m_slots.erase(it);
      return;
    }
}

void CPreviewWindowCache::Clear() {
  for (Slot& slot : m_slots) Destroy(slot);
  m_slots.clear();
}

images::CImage* CPreviewWindowCache::GetImageAt(int slot) const {
  return slot >= 0 && slot < GetCount() ? m_slots[static_cast<size_t>(slot)].image.get() : nullptr;
}

QWidget* CPreviewWindowCache::GetWindowAt(int slot) const {
  return slot >= 0 && slot < GetCount() ? m_slots[static_cast<size_t>(slot)].window.data() : nullptr;
}

int32_t CPreviewWindowCache::GetKeyAt(int slot) const {
  return slot >= 0 && slot < GetCount() ? m_slots[static_cast<size_t>(slot)].key : -1;
}

// Ignores the file name, so it finds the right window only while a key stands for one picture. The
// list ensures that by clearing the cache whenever item indexes shift.
QWidget* CPreviewWindowCache::FindWindow(int32_t key) const {
  for (const Slot& slot : m_slots)
    if (slot.key == key) return slot.window.data();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Thumbnail list

CTemplateThumbnailList::CTemplateThumbnailList(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  m_textColor = palette().color(QPalette::Text);
  m_backColor = m_backColor2 = palette().color(QPalette::Base);
  viewport()->setAutoFillBackground(true);
}

CTemplateThumbnailList::~CTemplateThumbnailList() {
  // The preview windows are the viewport's children: they go before the viewport does.
  m_cache.Clear();
}

// Items with the same path share one entry in the path list: adding a, b, a gives params 0, 1, 0.
// For a new path the search ends at the old size, which is the position push_back then fills.
int CTemplateThumbnailList::AddItem(const std::string& picturePath, const std::string& label, int imageIndex) {
  const bool wasEmpty = m_pictureFiles.empty();
  auto found = std::find(m_pictureFiles.begin(), m_pictureFiles.end(), picturePath);
  int param = static_cast<int>(found - m_pictureFiles.begin());
  if (found == m_pictureFiles.end()) m_pictureFiles.push_back(picturePath);
  // The cache makes no window without a parent, so it must have the viewport before the first item
  // is painted.
  if (wasEmpty) m_cache.SetParentWnd(viewport());
  m_items.push_back(Item{param, imageIndex, label});
  UpdateScrollRange();
  viewport()->update();
  return static_cast<int>(m_items.size()) - 1;
}

BOOL CTemplateThumbnailList::RemoveItem(int index) {
  if (index < 0 || index >= GetItemCount()) return 0;
  const int param = m_items[static_cast<size_t>(index)].param;
  // The count includes the item being removed, so more than one means another item still needs the
  // path.
  const bool shared = std::count_if(m_items.begin(), m_items.end(), [param](const Item& i) { return i.param == param; }) > 1;
  if (!shared) {
    m_pictureFiles.erase(m_pictureFiles.begin() + param);
    // Later files moved one place to the front, and so do their items' positions.
    for (Item& item : m_items)
      if (item.param > param) --item.param;
  }
  // The keys of the following items change.
  m_cache.Clear();
  m_items.erase(m_items.begin() + index);
  // The selection follows its item: with 3 selected, removing 1 makes it 2, and removing 3 itself
  // leaves none.
  if (m_nSelected == index) m_nSelected = -1;
  else if (m_nSelected > index) --m_nSelected;
  UpdateScrollRange();
  viewport()->update();
  return 1;
}

// Going through RemoveItem also empties the path list and the cache and brings the selection to
// -1.
BOOL CTemplateThumbnailList::ResetContent() {
  while (!m_items.empty()) RemoveItem(0);
  return 1;
}

void CTemplateThumbnailList::SetImageSize(int width, int height, int spacingX, int spacingY) {
  m_nPictureWidth = std::max(width, 1);
  m_nPictureHeight = std::max(height, 1);
  m_nSpacingX = std::max(spacingX, 0);
  m_nSpacingY = std::max(spacingY, 0);
  // The cell size depends on the label font, so it is left to the next paint, which sets the
  // scroll range again.
  m_bLayoutPending = 1;
  UpdateScrollRange();
  viewport()->update();
}

// An index out of range means no selection, so a press on empty space, where ItemAt gives -1,
// deselects.
void CTemplateThumbnailList::SetSelectedItem(int index) {
  m_nSelected = index >= 0 && index < GetItemCount() ? index : -1;
  viewport()->update();
}

int CTemplateThumbnailList::GetItemImage(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)].image : -1;
}

std::string CTemplateThumbnailList::GetItemLabel(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)].label : std::string();
}

// The flag, not the id, decides whether a command is posted, so 0 works as an id.
void CTemplateThumbnailList::SetClickCommand(int id) {
  m_nClickCommand = id;
  m_bClickEnabled = 1;
}

void CTemplateThumbnailList::SetDblClickCommand(int id) {
  m_nDblClickCommand = id;
  m_bDblClickEnabled = 1;
}

// At least 1, because callers divide by it. A cell 106 wide in a viewport of 330 gives 3 columns.
int CTemplateThumbnailList::Columns() const {
  const int cell = m_nCellWidth > 0 ? m_nCellWidth : 1;
  return std::max(1, viewport()->width() / cell);
}

// Empty until the layout pass has set a cell size. With the default sizes a cell is 64 + 16 + 26 =
// 106 wide; in three columns item 4 is in row 1, column 1, with its left edge at 106 + 13 = 119
// and a width of 80.
QRect CTemplateThumbnailList::ItemRect(int index) const {
  if (index < 0 || index >= GetItemCount() || m_nCellWidth <= 0) return {};
  const int columns = Columns();
  const int column = index % columns, row = index / columns;
  const int itemWidth = m_nCellWidth - m_nSpacingX, itemHeight = m_nCellHeight - m_nSpacingY;
  const int x = column * m_nCellWidth + m_nSpacingX / 2 + kItemMargin;
  const int y = row * m_nCellHeight + m_nSpacingY / 2 - verticalScrollBar()->value();
  return QRect(x - kItemMargin, y, itemWidth, itemHeight);
}

QRect CTemplateThumbnailList::PreviewRect(const QRect& itemRect) const {
  return QRect(itemRect.left() + (itemRect.width() - m_nPictureWidth) / 2, itemRect.top(), m_nPictureWidth,
               m_nPictureHeight);
}

// The spacing between items belongs to none of them, so a point there gives -1.
int CTemplateThumbnailList::ItemAt(const QPoint& point) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (ItemRect(i).contains(point)) return i;
  return -1;
}

// Rows are rounded up: 7 items in 3 columns need (7 + 2) / 3 = 3. The range is in pixels, since
// ItemRect subtracts the bar's value directly.
void CTemplateThumbnailList::UpdateScrollRange() {
  if (m_nCellHeight <= 0) return;
  const int rows = (GetItemCount() + Columns() - 1) / Columns();
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(std::max(1, m_nCellHeight / 4));
  verticalScrollBar()->setRange(0, std::max(0, rows * m_nCellHeight - viewport()->height()));
}

void CTemplateThumbnailList::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), m_backColor2);
  if (m_bLayoutPending) {
    // The layout pass: the icon spacing follows the item size; nothing is drawn in this pass.
    m_bLayoutPending = 0;
    const int labelHeight = fontMetrics().height() + 4;
    m_nCellWidth = m_nPictureWidth + 2 * kItemMargin + m_nSpacingX;
    m_nCellHeight = m_nPictureHeight + labelHeight + m_nSpacingY;
    UpdateScrollRange();
    viewport()->update();
    return;
  }
  const QRect client = viewport()->rect();
  for (int i = 0; i < GetItemCount(); ++i) {
    const QRect rect = ItemRect(i);
    // A preview is a child window that keeps its last place, so one scrolled out of view must be
    // hidden or it would cover other items.
    if (rect.bottom() < client.top() || rect.top() > client.bottom()) {
      m_cache.HideWindow(i);
      continue;
    }
    DrawItem(painter, i, rect.adjusted(0, 0, 0, -2));
  }
}

void CTemplateThumbnailList::DrawItem(QPainter& painter, int index, const QRect& rect) {
  const Item& item = m_items[static_cast<size_t>(index)];
  painter.setFont(font());
  const bool selected = index == m_nSelected;
  QColor text = m_textColor;
  if (selected) {
    text = palette().color(QPalette::HighlightedText);
    painter.fillRect(rect, palette().color(QPalette::Highlight));
  } else {
    painter.fillRect(rect, m_backColor);
  }
  const QRect place = PreviewRect(rect);
  // Without a preview the background and label are still drawn. Failures are not cached, so the
  // load is tried again at the next paint.
  if (images::CImage* image = m_cache.GetWindow(m_pictureFiles[static_cast<size_t>(item.param)], index)) {
    (void)image;
    if (QWidget* window = m_cache.FindWindow(index)) {
      if (window->geometry() != place) {
        window->setGeometry(place);
        window->show();
        window->update();
      } else {
        window->show();
      }
    }
  }
  // The label takes what is left below the picture: font height + 4 from the layout pass, less the
  // 2 pixels paintEvent trims.
  const QRect labelRect(place.left(), place.bottom() + 1, place.width(), std::max(0, rect.bottom() - place.bottom()));
  painter.setPen(text);
  const QString label = painter.fontMetrics().elidedText(platform::ToQString(item.label), Qt::ElideRight, labelRect.width());
  painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, label);
  if (selected && hasFocus()) {
    painter.setPen(QPen(text, 1, Qt::DotLine));
    // A one-pixel pen draws a rectangle one pixel larger than its size, so this keeps the focus
    // frame inside the item.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  }
}

void CTemplateThumbnailList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new width can change the number of columns, and with it the rows to scroll.
  UpdateScrollRange();
}

void CTemplateThumbnailList::scrollContentsBy(int, int) {
  // Items and their previews are placed afresh by the next paint.
  viewport()->update();
}

// The sink is looked up when the posted function runs, not at the click; with none set by then,
// the command is dropped.
void CTemplateThumbnailList::PostCommand(int id) {
  platform::PostToWindow(this, [this, id] {
    if (m_commandSink) m_commandSink(id);
  });
}

void CTemplateThumbnailList::mousePressEvent(QMouseEvent* event) {
  // Selection comes before the command, so the handler can read the clicked item from
  // GetSelectedItem.
  SetSelectedItem(ItemAt(event->position().toPoint()));
  if (m_bClickEnabled) PostCommand(m_nClickCommand);
}

// Qt sends an ordinary press for the first click, so a double click posts the click command and
// then this one, where both are enabled.
void CTemplateThumbnailList::mouseDoubleClickEvent(QMouseEvent* event) {
  SetSelectedItem(ItemAt(event->position().toPoint()));
  if (m_bDblClickEnabled) PostCommand(m_nDblClickCommand);
}
