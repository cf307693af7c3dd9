#pragma once
// The forms that edit the names and flags of a book or a page of the course's navigation: the
// book's name (CBookAttrDlg), a page's chapter name, page name, hidden and chapter flags
// (CPageAttrDlg) and the same page form as a property page (CPageName). The caller fills the
// values and options and reads the values back after OK; the forms touch no course data. They
// belong to the authoring side: the player opens none of them.
#include <cstdint>
#include <string>

#include "foundation/qt/AppDialog.h"
#include "foundation/qt/AppPropertyPage.h"

class CBookAttrDlg : public CAppDialog {
 public:
  static constexpr int kMaxName = 40;
  explicit CBookAttrDlg(QWidget* parent = nullptr);

  int32_t m_bNewBook = 0;
  std::string m_strBookName;

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnOK() override;
  void OnCommand(int id, int code) override;
};

// The values and options of the page form, shared by the dialog and the property page.
struct PageAttrValues {
  static constexpr int kMaxName = 128;

  std::string m_strPageName = "Page Name";
  int32_t m_bChapter = 0;
  int32_t m_bHidden = 0;
  std::string m_strChapterName = "Chapter Name";
  int32_t m_bAutoGenerate = 0;
  int32_t m_bMakeFirst = 0;

  // Options set by the caller.
  int32_t m_bCancelAllowed = 1;        // enables Cancel
  int32_t m_bChapterNameEditable = 0;  // enables the chapter name field
  int32_t m_bPageNameEditable = 1;     // enables the page name field and Auto-Generate
  int32_t m_bNewPage = 0;              // caption "New Page Attributes"
  int32_t m_bChapterStart = 0;         // the page already begins a chapter
  int32_t m_bMakeFirstAllowed = 0;     // enables Make First in Chapter
  int32_t m_bChapterForced = 0;        // shows Chapter checked
  int32_t m_bChapterChangeable = 1;    // enables Chapter unless the page is a chapter start
};

class CPageAttrDlg : public CAppDialog, public PageAttrValues {
 public:
  explicit CPageAttrDlg(QWidget* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnOK() override;
  void OnCommand(int id, int code) override;
};

class CPageName : public CAppPropertyPage, public PageAttrValues {
 public:
  CPageName();

  // The sheet's OK: the values from the controls, checked; 0 keeps the sheet open.
  BOOL OnKillActive() override;

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnCommand(int id, int code) override;
};
