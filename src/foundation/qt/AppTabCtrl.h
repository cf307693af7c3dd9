#pragma once
// A row of owner-drawn tabs over a skin texture whose tabs carry child windows: the child at
// position n among the control's children (topmost first) belongs to tab n. Selecting a tab hides
// the previous tab's child and shows the new one below the tab row. A control without child
// windows leaves the selection change to its parent (the notices set with SetSelectionNotices).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRgb>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"

// The skin bitmaps tab controls take when they are made: the middle texture and its second copy
// with the skin palette (start-up sets them once the skin is loaded).
struct TabControlSkin {
  const QImage* background = nullptr;
  const QImage* second = nullptr;
  const QList<QRgb>* palette = nullptr;
};
void SetTabControlSkin(const TabControlSkin& skin);

class CAppTabCtrl : public QWidget {
 public:
  using Notice = std::function<void(int selection)>;

  static constexpr size_t kTabTextMax = 79;
  // Item mask bits.
  static constexpr unsigned TCIF_TEXT = 0x1, TCIF_IMAGE = 0x2, TCIF_PARAM = 0x8;

  explicit CAppTabCtrl(QWidget* parent = nullptr);

  // Inserts a tab (text cut to 79 characters) at index, -1 after the last; returns its index.
  int AddTab(const char* text, int index = -1, intptr_t data = 0, int image = -1, unsigned mask = 0);
  int InsertItem(int index, const std::string& text, intptr_t data, int image, unsigned mask);
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  std::string GetItemText(int index) const;
  intptr_t GetItemData(int index) const;
  // The tab's image in the image list (-1 for none); setting one outside the list draws none.
  int GetItemImage(int index) const;
  void SetItemImage(int index, int image);

  // Stores the three when all are given and both bitmaps hold pixels; 1, else 0.
  int SetBackground(const QImage* bitmap, const QImage* second, const QList<QRgb>* palette);
  void SetTabColors(platform::ColorRef selected, platform::ColorRef normal);
  // Copies of the given fonts; the control's own font becomes the taller one's (the selected
  // font when the normal one is smaller, else the normal one).
  void SetTabFonts(const QFont* selected, const QFont* normal);
  void SetTabFontStyles(int selectedWeight, bool selectedItalic, bool selectedUnderline, int normalWeight,
                        bool normalItalic, bool normalUnderline);
  void SetImageList(const QList<QPixmap>& images) { m_images = images, update(); }

  int GetCurSel() const { return m_nCurSel; }
  // Selects without notice, as a program does.
  int SetCurSel(int index);
  // Selects as the user does: the change is announced before and after (see above).
  void ChangeSelection(int index);

  // Where the tab lies in the control.
  QRect GetItemRect(int index) const;
  QRect RowRect() const;

  platform::ColorRef NormalColour() const { return m_crNormal; }
  bool HasBackground() const { return m_pPalette != nullptr; }

  // Draws one tab (nothing for an index out of range).
  void DrawItem(QPainter& painter, int index);

  // What the parent hears of a user's selection change when the control has no child windows:
  // the current tab before the change, the new one after it.
  void SetSelectionNotices(Notice changing, Notice changed) {
    m_onChanging = std::move(changing), m_onChanged = std::move(changed);
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  struct Item {
    std::string text;
    intptr_t data = 0;
    int image = -1;
  };
  // The child window that belongs to a tab, or null.
  QWidget* TabChild(int index) const;
  void EraseBackground(QPainter& painter);

  std::vector<Item> m_items;
  int m_nCurSel = -1;
  const QImage* m_pBackground = nullptr;
  const QImage* m_pSecond = nullptr;
  const QList<QRgb>* m_pPalette = nullptr;
  platform::ColorRef m_crSelected = platform::MakeColorRef(255, 255, 200);
  platform::ColorRef m_crNormal = platform::MakeColorRef(255, 255, 255);
  std::optional<QFont> m_fontSelected;
  std::optional<QFont> m_fontNormal;
  QList<QPixmap> m_images;
  Notice m_onChanging;
  Notice m_onChanged;
};
