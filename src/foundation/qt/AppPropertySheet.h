#pragma once
// A property sheet with the skin frame: a skinned tab control (CAppTabCtrl) around the pages, and
// OK, Cancel, Apply and Help below them. Pages are initialised when first shown. The sheet paints the skin like a
// dialog; its pages tile the skin's middle piece themselves.
#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/SkinBitmap.h"
#include "platform/qt/WindowBase.h"

class CAppPropertyPage;
class QPushButton;
class CAppTabCtrl;

class CAppPropertySheet : public platform::WindowBase<QDialog> {
 public:
  CAppPropertySheet(const char* caption, QWidget* parent, uint32_t selectPage = 0);
  ~CAppPropertySheet() override;

  // The page is shown inside the sheet; the caller keeps owning it.
  void AddPage(CAppPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CAppPropertyPage* GetPage(int index) const;
  CAppPropertyPage* GetActivePage() const { return GetPage(m_active); }
  int GetActiveIndex() const { return m_active; }
  BOOL SetActivePage(int index);

  int DoModal();
  void EnsureInitialized();

  // The ten bitmaps (both middles, the first with the palette) and the palette: all given and
  // the bitmaps made, else nothing is attached. The second middle is kept, not painted.
  int AttachSkin(const SkinPieces& pieces, const CSkinBitmap* middleWithoutPalette);
  bool HasSkin() const { return m_skinAttached; }
  CAppTabCtrl* TabControl() const { return m_tabs; }
  QPushButton* HelpButton() const { return m_help; }

  void setVisible(bool visible) override;

 protected:
  virtual BOOL OnInitDialog();
  // Sizes the tabs, the page area and the buttons to the pages and the tab row.
  void LayOut();
  void paintEvent(QPaintEvent* event) override;
  void accept() override;
  void reject() override;

 private:
  std::vector<CAppPropertyPage*> m_pages;
  int m_active = 0;
  SkinPieces m_skin;
  const CSkinBitmap* m_middleWithoutPalette = nullptr;
  bool m_skinAttached = false;
  bool m_initialized = false;
  CAppTabCtrl* m_tabs = nullptr;
  QWidget* m_pageArea = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_apply = nullptr;
  QPushButton* m_help = nullptr;
};
