#pragma once
// The style list: picks one style of a kind (character or paragraph) from the process-wide style
// store (richtext/StyleSheet.h), and the step that applies the pick to an editing window's styles.
// Nothing in the player opens it. Also the empty host window of the external text control, which
// is never loaded (richtext/TextControlLibrary.h).
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qt/AppDialog.h"
#include "platform/qt/WindowBase.h"
#include "richtext/NativeDocument.h"

class CStyleListDlg : public CAppDialog {
 public:
  CStyleListDlg(int32_t kind, QWidget* parent);

  int32_t m_nKind;       // 1 character, 2 paragraph
  int m_nIndex = -1;     // the chosen store index, -1 for none

  // The list the dialog binds: the template's 2125 (of template 302), else the list box it has.
  class QListWidget* List() const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// Runs the style list for a kind over the window's styles: on OK the chosen store entry's index
// among them (added to them when missing); -1 when nothing was chosen or the list was cancelled.
int PickStyle(int32_t kind, std::vector<richtext::StyleRecord>& windowStyles, QWidget* parent);

// The host window of an external text control; made only by its class name.
class CTXWnd : public platform::WindowBase<QWidget> {
 public:
  explicit CTXWnd(QWidget* parent = nullptr);
  const char* GetRuntimeClassName() const { return "CTXWnd"; }
};
std::unique_ptr<CTXWnd> CreateTextControlHost(const std::string& className, QWidget* parent);
