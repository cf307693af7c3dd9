#pragma once
// The base of the system's property pages: a page built from a template, shown in a property
// sheet or as a child window of its own. Like the dialog base it gives tooltips from the profile
// (keyed page id x 10000 + control id for every control, static texts included), translated
// texts, and the translation editor on a right click on its surface; unlike it, a page neither
// grows nor moves its controls and keeps no help ids. Its background is the skin's middle piece,
// tiled.
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/qt/SkinBitmap.h"
#include "foundation/qt/TemplateDialog.h"
#include "foundation/qt/ToolTipControl.h"
#include "platform/qt/WindowBase.h"

class CEditToolTipDlg;

class CAppPropertyPage : public platform::WindowBase<QWidget>, public CTemplateHost {
 public:
  // The caption shown on the page's tab: the template's unless one is given.
  explicit CAppPropertyPage(uint32_t templateId, const char* caption = nullptr);
  explicit CAppPropertyPage(const res::DialogTemplate* dialogTemplate, const char* caption = nullptr);
  ~CAppPropertyPage() override;

  // Builds the page inside parent and initialises it; 1 when done.
  BOOL Create(QWidget* parent);
  void EnsureInitialized();
  bool IsInitialized() const { return m_initialized; }
  uint32_t GetPageId() const { return m_pageId; }
  std::string GetCaption() const;

  // Stores both when the bitmap was made and a palette is given: 1; else 0 and nothing changes.
  int SetBackground(const CSkinBitmap* bitmap, const CSkinPalette* palette);
  const CSkinBitmap* Background() const { return m_background; }
  void CreateToolTips();
  std::string ToolTipText(const QWidget* tool) const;
  // The sheet's Help button: the help file's contents.
  int OnCommandHelp();
  virtual void OnRButtonDown();

  // The sheet's calls.
  virtual BOOL OnSetActive() { return 1; }
  virtual BOOL OnKillActive() { return UpdateData(1); }
  virtual void OnOK() {}
  virtual void OnCancel() {}

  int ToolTipsEnabled() const { return m_toolTipsEnabled; }
  ToolTipControl& ToolTip() { return m_toolTip; }

 protected:
  // Returns 1 always.
  virtual BOOL OnInitDialog();
  virtual void OnCommand(int id, int code);
  QWidget* HostWindow() const override { return const_cast<CAppPropertyPage*>(this); }

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  uint32_t m_pageId = 0;
  const res::DialogTemplate* m_template = nullptr;
  std::string m_caption;
  ToolTipControl m_toolTip;
  int m_toolTipsEnabled = 0;
  const CSkinBitmap* m_background = nullptr;
  const CSkinPalette* m_palette = nullptr;
  bool m_initialized = false;
  // Held for the static texts' own editor; the page itself never opens it.
  std::unique_ptr<CEditToolTipDlg> m_editToolTip;
};
