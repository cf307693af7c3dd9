#pragma once
// The base of the system's dialogs. On top of the template dialog it gives every dialog
//   - the skin: the window opens 20 pixels wider and higher than its template with every control
//     10 pixels further right and down, and with the global skin pieces loaded it paints the
//     skin frame behind its controls;
//   - static texts (and read-only or disabled edits) in white on the skin;
//   - tooltips whose texts come from the profile section "ToolTips" (fixed by View/ToolTips when
//     the dialog is made);
//   - help on F1 and on the caption's question-mark button, by dialog id x 10000 + control id;
//   - the translated texts of the translation table, and the translation editor on a right click
//     on the dialog's own surface (static texts let the click through).
// A derived dialog calls CAppDialog::OnInitDialog first from its own.
#include <cstdint>
#include <string>

#include "foundation/DialogKeys.h"
#include "foundation/qt/SkinBitmap.h"
#include "foundation/qt/TemplateDialog.h"
#include "foundation/qt/ToolTipControl.h"

class CAppDialog : public CTemplateDialog {
 public:
  CAppDialog(uint32_t templateId, QWidget* parent);
  CAppDialog(const res::DialogTemplate* dialogTemplate, QWidget* parent);
  ~CAppDialog() override;

  // The steps of OnInitDialog.
  void GrowForSkin();
  // 1 when all ten references are given and each of the nine bitmaps was made; else the dialog
  // keeps its default background.
  int AttachSkin(const SkinPieces& pieces);
  void CreateToolTips();
  void BuildHelpIds();

  // The tooltip text of a tool: "" gives no tip.
  std::string ToolTipText(const QWidget* tool) const;
  // Help on a control (F1, the question-mark button); returns 1.
  BOOL OnHelpInfo(QWidget* item);
  // A right click on a control: its "What's this?" help.
  void OnContextMenu(QWidget* clicked);
  // A right click on the dialog's own surface: the translation editor.
  virtual void OnRButtonDown();
  // Developer aid, called by nothing: names the dialog's class and source files from
  // "Resource.h" in the working folder and the class-wizard file corvane.clw in the folder above
  // the program's, in a warning box.
  void ShowControlSource() const;

  int ToolTipsEnabled() const { return m_toolTipsEnabled; }
  bool HasSkin() const { return m_skinAttached; }
  const SkinPieces& Skin() const { return m_skin; }
  ToolTipControl& ToolTip() { return m_toolTip; }
  const ui::HelpIdTable& HelpIds() const { return m_helpIds; }
  uint32_t GetHelpId() const { return m_helpId; }
  QWidget* GetParentWindow() const { return m_parent; }

 protected:
  BOOL OnInitDialog() override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The direct child that holds the window (null for the dialog itself and foreign windows).
  QWidget* DirectChildOf(QWidget* window) const;
  void WatchDescendants();

  ui::HelpIdTable m_helpIds{};
  QWidget* m_parent;
  ToolTipControl m_toolTip;
  int m_toolTipsEnabled = 0;
  SkinPieces m_skin;
  bool m_skinAttached = false;
  uint32_t m_helpId = 0;
};
