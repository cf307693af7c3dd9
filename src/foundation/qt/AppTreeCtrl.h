#pragma once
// A tree addressed by separator paths ("Course\Book\Page"): inserting a path reuses the existing
// items of its upper levels and, by default, always adds a new item for the last level. Items
// carry a number of the caller's (item data), an image and a selected image from the control's
// image list, and state-image bits.
#include <QIcon>
#include <QList>
#include <QTreeWidget>
#include <cstdint>
#include <string>

using HTREEITEM = QTreeWidgetItem*;
// Places that stand for no real item: the invisible root above the top level, and the first or
// last position among siblings. Never dereferenced.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));
inline constexpr uint32_t TVIS_STATEIMAGEMASK = 0xF000;

class CAppTreeCtrl : public QTreeWidget {
 public:
  static constexpr size_t kMaxPathLevels = 12;

  explicit CAppTreeCtrl(QWidget* parent = nullptr);

  // 1: the last level of an inserted path is always a new item; -1: an existing item of that
  // label is reused.
  void SetLeafMode(int mode) { m_nLeafMode = mode; }
  int GetLeafMode() const { return m_nLeafMode; }
  void SetImageList(const QList<QIcon>& images) { m_images = images; }

  // Inserts the path (see above); the item of the last level, or null for an empty path. A
  // negative image gives each level its index (0 to 3) and deeper levels the image of the item
  // made last. insertAfter null means TVI_LAST.
  HTREEITEM InsertPath(const std::string& path, intptr_t data, char separator = '\\', int image = -1,
                       int hasChildren = 0, HTREEITEM insertAfter = nullptr);
  // The labels from the top down to the item, at most the 12 nearest the item, joined by the
  // separator (none when it is 0); empty for null and TVI_ROOT.
  std::string GetItemPath(HTREEITEM item, char separator) const;
  // All the labels joined by backslashes.
  std::string GetPath(HTREEITEM item) const;

  // TVI_ROOT stands for the first top-level item and its subtree.
  void ExpandAll(HTREEITEM item = TVI_ROOT);
  void CollapseAll(HTREEITEM item);
  void CollapseTree();

  // The last item in display order below the item (TVI_ROOT: the first top-level item; null: the
  // last top-level item).
  HTREEITEM GetLastItem(HTREEITEM item) const;
  // The last item below the previous sibling, else the parent.
  HTREEITEM GetPrevItem(HTREEITEM item) const;
  int GetItemLevel(HTREEITEM item) const;

  // A copy of the item (text, images, children flag, data, state-image bits) under the parent.
  HTREEITEM CopyItem(HTREEITEM item, HTREEITEM parent, HTREEITEM insertAfter);
  // The item and its whole subtree, as it was before the copy began.
  HTREEITEM CopyBranch(HTREEITEM item, HTREEITEM parent, HTREEITEM insertAfter);

  virtual void OnItemCopied(HTREEITEM source, HTREEITEM copy) { (void)source, (void)copy; }
  virtual int AcceptItem(HTREEITEM item) { return (void)item, 1; }

  // A new item with a label under the parent (null or TVI_ROOT: the top level) after insertAfter.
  HTREEITEM InsertItem(const std::string& label, HTREEITEM parent, HTREEITEM insertAfter);
  void SetItemImage(HTREEITEM item, int image, int selectedImage);
  int GetItemImage(HTREEITEM item) const;
  int GetItemSelectedImage(HTREEITEM item) const;
  void SetItemData(HTREEITEM item, intptr_t data);
  intptr_t GetItemData(HTREEITEM item) const;
  void SetItemState(HTREEITEM item, uint32_t state, uint32_t mask);
  uint32_t GetItemState(HTREEITEM item, uint32_t mask) const;
  void SetItemHasChildren(HTREEITEM item, bool children);
  bool ItemHasChildrenFlag(HTREEITEM item) const;
  std::string GetItemText(HTREEITEM item) const;

  static bool IsRealItem(HTREEITEM item) { return item != nullptr && item != TVI_ROOT && item != TVI_FIRST && item != TVI_LAST; }

 private:
  QTreeWidgetItem* ParentOrRoot(HTREEITEM parent) const;
  void SetExpandedDeep(QTreeWidgetItem* item, bool expanded);
  int m_nLeafMode = 1;
  QList<QIcon> m_images;
};
