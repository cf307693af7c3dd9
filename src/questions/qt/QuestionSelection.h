#pragma once
// Two small choosers of the authoring side that no command of the player opens: a wizard page
// that offers a list of numbered entries beside a guide text and returns the chosen entry's id,
// and "Question Selection", which lists the questions of a page and returns the key by which an
// answer link names the chosen one.
#include <cstdint>
#include <string>

#include "foundation/qt/AppDialog.h"
#include "foundation/qt/AppPropertyPage.h"

class CPage;
class QListWidget;

namespace questions {

// One entry of the generic list: an id, its text and a value the page does not read. A table of
// entries ends with the entry whose id is -1.
struct GenericListEntry {
  int32_t id;
  const char* text;
  intptr_t extra;
};

// What the page asks of the wizard sheet that holds it.
class CWizardSheet {
 public:
  enum : uint32_t { kWizardBack = 0x1, kWizardNext = 0x2, kWizardFinish = 0x4 };
  virtual ~CWizardSheet() = default;
  virtual bool IsLastPage(const CAppPropertyPage* page) const = 0;
  virtual void SetWizardButtons(uint32_t buttons) = 0;
  virtual void SetFinishText(const std::string& text) = 0;
};

class CPageGenericList : public CAppPropertyPage {
 public:
  CPageGenericList();

  BOOL OnSetActive() override;
  // OK, Apply and Finish take the selected entry's id first (-1 with no selection).
  void OnOK() override;
  BOOL OnApply();
  int OnWizardBack();
  int OnWizardNext();
  BOOL OnWizardFinish();

  QListWidget* List() const;

  // Preselected on entry; the chosen entry's id on exit (-1 when nothing was chosen).
  int32_t m_nSelectedId = -1;
  CWizardSheet* m_pSheet = nullptr;
  // Null keeps the template's "Helper Text".
  const char* m_pszGuideText = nullptr;
  const GenericListEntry* m_pItems = nullptr;
  // 0 renames the last page's Finish button "&Next >".
  int32_t m_bFinishText = 1;
  int32_t m_nSelectedIndex = -1;

 protected:
  BOOL OnInitDialog() override;

 private:
  void AddItem(const GenericListEntry& entry);
  void TakeSelection();
};

class CQuestionSelectDlg : public CAppDialog {
 public:
  explicit CQuestionSelectDlg(QWidget* parent = nullptr);

  // Without a page the dialog closes at once as Cancel.
  int DoModal();
  // "Help": the help file's contents. "Add" does nothing.
  void OnHelp();
  QListWidget* List() const;

  CPage* m_pPage = nullptr;
  std::string m_strQuestionKey;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id, int code) override;

 private:
  bool m_bClosedAtStart = false;
};

}  // namespace questions
