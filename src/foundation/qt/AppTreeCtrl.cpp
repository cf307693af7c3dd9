/*
 * Builds a QTreeWidget that callers drive through item handles, where a handle is either a pointer
 * to a real item or one of the TVI_ values that must not be dereferenced. Item methods test the
 * handle with IsRealItem first, so a null or TVI_ handle yields a neutral result or no action.
 * Data, images and state bits are stored in column 0 of the item itself and so live and die with
 * it. InsertPath and CopyItem both create through InsertItem and then fill the new item with the
 * setters; CopyBranch repeats CopyItem over a captured subtree.
 */
#include "foundation/qt/AppTreeCtrl.h"

#include <vector>

#include "foundation/ControlText.h"
#include "platform/qt/Convert.h"

namespace {

// Numbering starts at Qt::UserRole so that these values cannot collide with the roles Qt uses for
// the text and the icon.
enum Role : int { kData = Qt::UserRole, kImage, kSelectedImage, kState };

// Holds the shape of a subtree, not its contents: the items are only pointed to, so they must stay
// alive until the copy is done.
struct Branch {
  QTreeWidgetItem* item;
  std::vector<Branch> children;
};

Branch Capture(QTreeWidgetItem* item) {
  Branch b{item, {}};
  for (int i = 0; i < item->childCount(); ++i) b.children.push_back(Capture(item->child(i)));
  return b;
}

}  // namespace

CAppTreeCtrl::CAppTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
}

// TVI_FIRST and TVI_LAST also end up at the invisible root, as does every handle that is not a
// real item.
QTreeWidgetItem* CAppTreeCtrl::ParentOrRoot(HTREEITEM parent) const {
  return IsRealItem(parent) ? parent : invisibleRootItem();
}

HTREEITEM CAppTreeCtrl::InsertItem(const std::string& label, HTREEITEM parent, HTREEITEM insertAfter) {
  QTreeWidgetItem* under = ParentOrRoot(parent);
  // Appending is the default, kept for TVI_LAST, for null and for an insertAfter that is not a
  // child of this parent. With three children, inserting after the first gives index 1.
  int index = under->childCount();
  if (insertAfter == TVI_FIRST) {
    index = 0;
  } else if (IsRealItem(insertAfter)) {
    const int at = under->indexOfChild(insertAfter);
    if (at >= 0) index = at + 1;
  }
  auto* item = new QTreeWidgetItem();
  item->setText(0, platform::ToQString(label));
  // Without a stored -1, toInt() on the empty value would report image 0 for an item that has
  // none.
  item->setData(0, kImage, -1);
  item->setData(0, kSelectedImage, -1);
  // The parent takes ownership here; the returned pointer is valid only as long as the tree keeps
  // the item.
  under->insertChild(index, item);
  return item;
}

void CAppTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  if (!IsRealItem(item)) return;
  item->setData(0, kImage, image);
  item->setData(0, kSelectedImage, selectedImage);
  // The number is kept even when the list has no such image; the item then just shows no icon. The
  // icon is looked up now, so a later SetImageList does not change it.
  item->setIcon(0, image >= 0 && image < m_images.size() ? m_images[image] : QIcon());
}

int CAppTreeCtrl::GetItemImage(HTREEITEM item) const { return IsRealItem(item) ? item->data(0, kImage).toInt() : -1; }
int CAppTreeCtrl::GetItemSelectedImage(HTREEITEM item) const {
  return IsRealItem(item) ? item->data(0, kSelectedImage).toInt() : -1;
}

void CAppTreeCtrl::SetItemData(HTREEITEM item, intptr_t data) {
  if (IsRealItem(item)) item->setData(0, kData, QVariant::fromValue<qlonglong>(data));
}
intptr_t CAppTreeCtrl::GetItemData(HTREEITEM item) const {
  return IsRealItem(item) ? static_cast<intptr_t>(item->data(0, kData).toLongLong()) : 0;
}

void CAppTreeCtrl::SetItemState(HTREEITEM item, uint32_t state, uint32_t mask) {
  if (!IsRealItem(item)) return;
  const uint32_t old = item->data(0, kState).toUInt();
  // Bits outside the mask survive: old 0x3001 with state 0x1000 and mask 0xF000 becomes 0x1001.
  item->setData(0, kState, (old & ~mask) | (state & mask));
}
uint32_t CAppTreeCtrl::GetItemState(HTREEITEM item, uint32_t mask) const {
  return IsRealItem(item) ? item->data(0, kState).toUInt() & mask : 0;
}

void CAppTreeCtrl::SetItemHasChildren(HTREEITEM item, bool children) {
  if (!IsRealItem(item)) return;
  // ShowIndicator draws the expander even while the item has no children, which lets a caller fill
  // them in later.
  item->setChildIndicatorPolicy(children ? QTreeWidgetItem::ShowIndicator
                                         : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}
bool CAppTreeCtrl::ItemHasChildrenFlag(HTREEITEM item) const {
  return IsRealItem(item) && item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

std::string CAppTreeCtrl::GetItemText(HTREEITEM item) const {
  return IsRealItem(item) ? platform::ToCp1252(item->text(0)) : std::string();
}

// Walks down one level per part, each found or created item becoming the parent of the next. Data,
// images and the children flag go only to items created by this call; reused ones keep theirs.
HTREEITEM CAppTreeCtrl::InsertPath(const std::string& path, intptr_t data, char separator, int image, int hasChildren,
                                   HTREEITEM insertAfter) {
  const std::vector<std::string> parts = SplitTreePath(path, separator);
  if (insertAfter == nullptr) insertAfter = TVI_LAST;
  HTREEITEM parent = nullptr;
  HTREEITEM result = nullptr;
  int lastImage = -1;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const QString label = platform::ToQString(parts[i]);
    QTreeWidgetItem* under = ParentOrRoot(parent);
    HTREEITEM found = nullptr;
    // In leaf mode 1 the last part skips this search and so gets a new item. The comparison is
    // exact, and the first match among equal labels wins.
    if (!last || m_nLeafMode == -1) {
      for (int c = 0; c < under->childCount() && found == nullptr; ++c)
        if (under->child(c)->text(0) == label) found = under->child(c);
    }
    if (found == nullptr) {
      // insertAfter is offered at every level, but has effect only where it is a child of that
      // level's parent; elsewhere the item is appended.
      found = InsertItem(parts[i], parent, insertAfter);
      SetItemData(found, data);
      SetItemHasChildren(found, hasChildren == 1);
      // With no image given, six new levels get 0, 1, 2, 3, 3, 3. If the first five already exist,
      // lastImage is still -1 at the sixth, which then has no image.
      const int chosen = image >= 0 ? image : (i <= 3 ? static_cast<int>(i) : lastImage);
      SetItemImage(found, chosen, chosen);
      lastImage = chosen;
    }
    parent = result = found;
  }
  return result;
}

std::string CAppTreeCtrl::GetItemPath(HTREEITEM item, char separator) const {
  std::vector<std::string> labels;
  // parent() is null for a top-level item, so the walk ends before the invisible root and its
  // label never enters the path.
  for (HTREEITEM at = IsRealItem(item) ? item : nullptr; at != nullptr; at = at->parent())
    labels.insert(labels.begin(), GetItemText(at));
  return JoinPathTail(labels, separator, kMaxPathLevels);
}

std::string CAppTreeCtrl::GetPath(HTREEITEM item) const {
  std::vector<std::string> labels;
  for (HTREEITEM at = IsRealItem(item) ? item : nullptr; at != nullptr; at = at->parent())
    labels.insert(labels.begin(), GetItemText(at));
  return JoinPathTail(labels, '\\', labels.size());
}

// Accepts null as "nothing to do", which the callers rely on for handles that are not real and for
// an empty tree.
void CAppTreeCtrl::SetExpandedDeep(QTreeWidgetItem* item, bool expanded) {
  if (item == nullptr) return;
  item->setExpanded(expanded);
  for (int i = 0; i < item->childCount(); ++i) SetExpandedDeep(item->child(i), expanded);
}

void CAppTreeCtrl::ExpandAll(HTREEITEM item) {
  SetExpandedDeep(item == TVI_ROOT ? topLevelItem(0) : (IsRealItem(item) ? item : nullptr), true);
  // Expanding moves rows, so the current item is brought back into view.
  if (currentItem() != nullptr) scrollToItem(currentItem());
}

void CAppTreeCtrl::CollapseAll(HTREEITEM item) { SetExpandedDeep(IsRealItem(item) ? item : nullptr, false); }

void CAppTreeCtrl::CollapseTree() {
  for (int i = 0; i < topLevelItemCount(); ++i) SetExpandedDeep(topLevelItem(i), false);
}

HTREEITEM CAppTreeCtrl::GetLastItem(HTREEITEM item) const {
  if (item == TVI_ROOT)
    item = topLevelItem(0);
  else if (item == nullptr)
    item = topLevelItemCount() > 0 ? topLevelItem(topLevelItemCount() - 1) : nullptr;
  else if (!IsRealItem(item))
    return nullptr;
  while (item != nullptr && item->childCount() > 0) item = item->child(item->childCount() - 1);
  return item;
}

HTREEITEM CAppTreeCtrl::GetPrevItem(HTREEITEM item) const {
  if (!IsRealItem(item)) return nullptr;
  // Top-level items have no parent(), so their siblings are found through the invisible root.
  QTreeWidgetItem* under = item->parent() ? item->parent() : invisibleRootItem();
  const int index = under->indexOfChild(item);
  if (index > 0) return GetLastItem(under->child(index - 1));
  // Null for the first top-level item, which ends a backward walk.
  return item->parent();
}

int CAppTreeCtrl::GetItemLevel(HTREEITEM item) const {
  int level = 0;
  if (!IsRealItem(item)) return 0;
  for (HTREEITEM at = item->parent(); at != nullptr; at = at->parent()) ++level;
  return level;
}

HTREEITEM CAppTreeCtrl::CopyItem(HTREEITEM item, HTREEITEM parent, HTREEITEM insertAfter) {
  if (!IsRealItem(item)) return nullptr;
  HTREEITEM copy = InsertItem(GetItemText(item), parent, insertAfter);
  SetItemImage(copy, GetItemImage(item), GetItemSelectedImage(item));
  SetItemHasChildren(copy, ItemHasChildrenFlag(item));
  SetItemData(copy, GetItemData(item));
  SetItemState(copy, GetItemState(item, TVIS_STATEIMAGEMASK), TVIS_STATEIMAGEMASK);
  // Called last, so an override sees the copy with all its values, but before CopyBranch has added
  // any children to it.
  OnItemCopied(item, copy);
  return copy;
}

HTREEITEM CAppTreeCtrl::CopyBranch(HTREEITEM item, HTREEITEM parent, HTREEITEM insertAfter) {
  if (!IsRealItem(item)) return nullptr;
  // The subtree is taken before anything is inserted: a branch copied into itself must not copy
  // its own copies without end.
  const Branch source = Capture(item);
  struct Copier {
    CAppTreeCtrl& tree;
    HTREEITEM Copy(const Branch& b, HTREEITEM under, HTREEITEM after) {
      HTREEITEM copy = tree.CopyItem(b.item, under, after);
      // The parent's copy must exist first, as it is the handle the children go under. Appending
      // keeps their order; the caller's insertAfter counts only for the top item.
      for (const Branch& child : b.children) Copy(child, copy, TVI_LAST);
      return copy;
    }
  } copier{*this};
  return copier.Copy(source, parent, insertAfter);
}
