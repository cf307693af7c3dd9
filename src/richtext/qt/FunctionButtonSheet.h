#pragma once
// The function-button editor: a property sheet of ten pages that edit a button's action and its
// face. The player never constructs it (CAction::Edit cancels at once and the button offers no
// menu); the pages are made only by their class names (CreateButtonEditorPage). What the pages
// check and show is in richtext/FunctionButtonEditor.h; here they move it between members and
// controls.
#include <QPixmap>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qt/AppPropertyPage.h"
#include "foundation/qt/AppPropertySheet.h"
#include "richtext/FunctionButtonEditor.h"
#include "richtext/FunctionButtonRecord.h"
#include "storage/Action.h"
#include "storage/Guid.h"

class CAppListCtrl;
class CAppTreeCtrl;
class CModelView;
class CNavigationCommands;
class CPmtFile;
class CSheetFunctBtn;
class CTer;

// What the pages share: the controls enabled only for the ids a page serves, a validity flag
// shown as its tab's icon, and the wizard steps.
class CFunctBtnPage : public CAppPropertyPage {
 public:
  explicit CFunctBtnPage(richtext::ButtonEditorPage page);
  ~CFunctBtnPage() override;

  richtext::ButtonEditorPage Kind() const { return m_kind; }
  const char* GetRuntimeClassName() const;
  // The action id under edit: the sheet's, or the page's own outside a sheet.
  int32_t ActionId() const;
  // Sets the validity flag for the id and returns it.
  BOOL IsValidFor(int32_t actionId);
  BOOL IsValid() const { return m_bValid; }

  BOOL OnSetActive() override;
  // Wizard steps: 0 goes on to the neighbouring page, -1 stays; finish 1 ends the sheet.
  virtual int OnWizardBack();
  virtual int OnWizardNext();
  virtual BOOL OnWizardFinish();

  int32_t m_nActionId = -1;  // used outside a sheet
  CPmtFile* m_pmtData = nullptr;
  CModelView* m_pView = nullptr;

 protected:
  BOOL OnInitDialog() override;
  CSheetFunctBtn* Sheet() const;
  // Enables or disables every control of the template.
  void EnableControls(bool enable);
  // The text edits of the template keep to their limits.
  void LimitTextFields();
  // The media chooser of the view for a kind; false when there is none or it was cancelled.
  bool ChooseMedia(int32_t kind, std::string& name);
  // Going on with a media name: the result of the check, with its message shown.
  richtext::MediaNameCheck CheckMedia(const std::string& name);

 private:
  richtext::ButtonEditorPage m_kind;
  BOOL m_bValid = 1;
};

class CPageFunctBtnFunction : public CFunctBtnPage {
 public:
  CPageFunctBtnFunction();
  // The rows the creator hands in (ended by id -1) and its helper text.
  const ActionTableEntry* m_pActions = ActionTable;
  std::string m_strHelperText;

  CAppTreeCtrl* Tree() const;
  // The selected item's action id; -2 without a selection.
  int32_t SelectedActionId() const;
  BOOL OnKillActive() override;
  int OnWizardBack() override;
  int OnWizardNext() override;
  BOOL OnWizardFinish() override;

 protected:
  BOOL OnInitDialog() override;

 private:
  void HandOver();
};

class CPageFunctBtnToc : public CFunctBtnPage {
 public:
  CPageFunctBtnToc();
  std::string m_strBookName;
  std::string m_strPageName;
  int m_nScope = 0;
  int32_t m_nBookId = -1;
  CGuid m_guidTarget;
  // The view's table of contents as a chooser; null shows the incomplete-feature message.
  CNavigationCommands* m_pCorvaneView = nullptr;

  void OnTableOfContents();

 protected:
  bool DoDataExchange(bool save) override;
  void OnCommand(int id, int code) override;
};

class CPageFunctBtnSelMedia : public CFunctBtnPage {
 public:
  CPageFunctBtnSelMedia();
  std::string m_strMedia;
  BOOL OnKillActive() override;

 protected:
  bool DoDataExchange(bool save) override;
  void OnCommand(int id, int code) override;
};

class CPageFunctBtnTiming : public CFunctBtnPage {
 public:
  CPageFunctBtnTiming();
  int32_t m_nStart = -1;
  int32_t m_nDuration = -1;
  int32_t m_nReset = -1;
  BOOL m_bStartFixed = 0;
  BOOL OnSetActive() override;

 protected:
  bool DoDataExchange(bool save) override;
};

// One question of the current page as the Answer page lists it: its name, its kind's name and
// its answers (the text shown, the text stored).
struct LinkQuestion {
  std::string name;
  std::string typeName;
  std::vector<std::pair<std::string, std::string>> answers;
};

class CPageFunctBtnMCLink : public CFunctBtnPage {
 public:
  CPageFunctBtnMCLink();
  std::vector<LinkQuestion> m_questions;  // the page's questions, handed in by the creator
  std::string m_strLinkQuestion;
  std::string m_strLinkAnswer;
  BOOL OnKillActive() override;

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;

 private:
  // The questions with a name, in list order.
  std::vector<const LinkQuestion*> Listed() const;
  void ShowAnswers();
};

class CPageFunctBtnText : public CFunctBtnPage {
 public:
  CPageFunctBtnText();
  ~CPageFunctBtnText() override;
  CMemoryBuffer m_text;
  CTer* Editor() const { return m_pTer.get(); }
  BOOL OnKillActive() override;

 protected:
  BOOL OnInitDialog() override;

 private:
  std::unique_ptr<CTer> m_pTer;
};

class CPageFunctBtnTest : public CFunctBtnPage {
 public:
  CPageFunctBtnTest();
  std::string m_strTest;    // the chosen entry, with the folder prefix
  std::string m_strFolder;  // the prefix of the entries' names
  CAppListCtrl* List() const;
  BOOL OnKillActive() override;

 protected:
  BOOL OnInitDialog() override;
};

class CPageFunctBtnExe : public CFunctBtnPage {
 public:
  CPageFunctBtnExe();
  std::string m_strTarget;
  // How the file dialog runs: the path chosen, "" when cancelled. Tests answer it themselves.
  std::function<std::string(const richtext::BrowseChoice&, const std::string& current)> m_chooseFile;

 protected:
  bool DoDataExchange(bool save) override;
  void OnCommand(int id, int code) override;
};

class CPageFunctBtnScript : public CFunctBtnPage {
 public:
  CPageFunctBtnScript();
  std::string m_strScript;

 protected:
  bool DoDataExchange(bool save) override;
};

class CPageFunctBtnSize : public CFunctBtnPage {
 public:
  CPageFunctBtnSize();
  FunctionButtonRecord m_button;
  BOOL OnKillActive() override;
  // The per-action defaults of the profile (nothing calls it).
  void LoadPersistentDefaults() { richtext::ReadPersistentDefaults(static_cast<uint32_t>(ActionId()), m_button); }

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool save) override;
  void OnCommand(int id, int code) override;
};

class CSheetFunctBtn : public CAppPropertySheet {
 public:
  // The pages that can register for the tabs from the second on (nothing registers them here).
  struct RegisteredPages {
    CFunctBtnPage* jumpPage = nullptr;
    CFunctBtnPage* buttonFace = nullptr;
    CFunctBtnPage* media = nullptr;
    CFunctBtnPage* timing = nullptr;
    CFunctBtnPage* answer = nullptr;
    CFunctBtnPage* text = nullptr;
    CFunctBtnPage* test = nullptr;
    CFunctBtnPage* external = nullptr;
  };
  static RegisteredPages s_registered;

  CSheetFunctBtn(const char* caption, QWidget* parent, uint32_t selectPage = 0);
  ~CSheetFunctBtn() override;

  const char* GetRuntimeClassName() const { return "CSheetFunctBtn"; }
  int32_t GetActionId() const { return m_nActionId; }
  // Stores the id and sets the icon of every tab from the second on from its registered page's
  // validity (a tab without one counts as valid).
  void SetActionId(int32_t actionId);
  const std::vector<QPixmap>& TabIcons() const { return m_images; }

 protected:
  BOOL OnInitDialog() override;

 private:
  CFunctBtnPage* RegisteredFor(int tab) const;

  int32_t m_nActionId = -1;
  std::vector<QPixmap> m_images;
};

// The ten pages in tab order, each made by its class name; the editor is never made otherwise.
std::unique_ptr<CFunctBtnPage> CreateButtonEditorPage(const std::string& className);
// The icons of bitmap 271, 15 pixels each, black showing through.
std::vector<QPixmap> LoadTabIcons();
