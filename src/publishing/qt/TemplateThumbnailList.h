#pragma once
// The template manager's thumbnail list: each template of a group as its picture with its name
// below it. The pictures are image objects, each in a real child window placed over its item;
// the preview cache keeps up to 100 of them so scrolling and repainting reuse them instead of
// loading the pictures again.
#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Bool.h"

namespace images {
class CImage;
}

class CPreviewWindowCache {
 public:
  static constexpr int kMaxWindows = 100;

  CPreviewWindowCache();
  virtual ~CPreviewWindowCache();
  CPreviewWindowCache(const CPreviewWindowCache&) = delete;
  CPreviewWindowCache& operator=(const CPreviewWindowCache&) = delete;

  // The window showing that picture file under that key, made (and the picture loaded) when the
  // cache has none; null when the picture cannot be loaded or the window made.
  images::CImage* GetWindow(const std::string& fileName, int32_t key);
  void HideWindow(int32_t key);
  void RemoveWindow(int32_t key);
  void Clear();
  void SetParentWnd(QWidget* parent) { m_pParent = parent; }
  // A true-colour display has no palette to realize when palettes change.
  void OnPaletteChanged() {}

  int GetCount() const { return static_cast<int>(m_slots.size()); }
  images::CImage* GetImageAt(int slot) const;
  QWidget* GetWindowAt(int slot) const;
  int32_t GetKeyAt(int slot) const;
  // The window of the first image with that key; null when none.
  QWidget* FindWindow(int32_t key) const;

 private:
  struct Slot {
    std::unique_ptr<images::CImage> image;
    QPointer<QWidget> window;
    int32_t key = 0;
  };
  static void Destroy(Slot& slot);

  std::vector<Slot> m_slots;  // packed, oldest first
  QWidget* m_pParent = nullptr;
};

class CTemplateThumbnailList : public QAbstractScrollArea {
 public:
  explicit CTemplateThumbnailList(QWidget* parent = nullptr);
  ~CTemplateThumbnailList() override;

  int AddItem(const std::string& picturePath, const std::string& label, int imageIndex);
  BOOL RemoveItem(int index);
  BOOL ResetContent();
  void SetImageSize(int width, int height, int spacingX, int spacingY);
  int GetSelectedItem() const { return m_nSelected; }
  // Selects one item (-1: none) and repaints.
  void SetSelectedItem(int index);
  int GetItemImage(int index) const;
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  std::string GetItemLabel(int index) const;
  void SetClickCommand(int id);
  void SetDblClickCommand(int id);
  // Where the click and double-click commands go once enabled (nothing by default).
  void SetCommandSink(std::function<void(int id)> sink) { m_commandSink = std::move(sink); }

  int GetPictureFileCount() const { return static_cast<int>(m_pictureFiles.size()); }
  CPreviewWindowCache& PreviewCache() { return m_cache; }
  // The item rectangle in the viewport (scroll position applied), as painting places it.
  QRect ItemRect(int index) const;
  // The place of an item's preview inside its item rectangle.
  QRect PreviewRect(const QRect& itemRect) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Item {
    int param = 0;  // position of the picture file
    int image = -1;
    std::string label;
  };
  void DrawItem(QPainter& painter, int index, const QRect& rect);
  int ItemAt(const QPoint& viewportPoint) const;
  int Columns() const;
  void UpdateScrollRange();
  void PostCommand(int id);

  CPreviewWindowCache m_cache;
  int m_nPictureWidth = 64;
  int m_nPictureHeight = 64;
  std::vector<std::string> m_pictureFiles;
  std::vector<Item> m_items;
  int m_bLayoutPending = 1;
  int m_nSpacingX = 26;
  int m_nSpacingY = 26;
  int m_nCellWidth = 0;   // the icon spacing the layout pass set
  int m_nCellHeight = 0;
  int m_nSelected = -1;
  QColor m_textColor, m_backColor, m_backColor2;
  int m_nClickCommand = 0, m_nDblClickCommand = 0;
  int m_bClickEnabled = 0, m_bDblClickEnabled = 0;
  std::function<void(int id)> m_commandSink;
};
