#pragma once
// "Test Configuration ": edits one test configuration of the course (title, flags, minimum
// percent, certificate page and one row per book of the course) and saves it into its TST
// sub-file on OK; "Edit TstCfg Data" edits a single row. Both belong to the authoring side: the
// test selection opens the first, no command of the player reaches either.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/qt/AppDialog.h"
#include "storage/Guid.h"
#include "scoring/TestCfg.h"
#include "scoring/TestEditing.h"

class CNavigationCommands;
class CNavObjArray;
class CNavObjBase;
class CPmtFile;

namespace scoring {

class CTestCfgListCtrl;

// What the configuration dialog asks of the main view: the books by id and the table of
// contents as a page chooser (FALSE when nothing was chosen).
class CTestEditorView {
 public:
  virtual ~CTestEditorView() = default;
  virtual CNavObjBase* FindBook(int32_t bookId) const = 0;
  virtual BOOL OnViewToc(int32_t& bookId, CGuid& guid, std::string& bookTitle) = 0;
};

// The view's own services behind that: its books and its table of contents command.
class CNavigationTestEditorView : public CTestEditorView {
 public:
  CNavigationTestEditorView(CNavigationCommands& navigation, CNavObjArray& books)
      : m_navigation(navigation), m_books(books) {}
  CNavObjBase* FindBook(int32_t bookId) const override;
  BOOL OnViewToc(int32_t& bookId, CGuid& guid, std::string& bookTitle) override;

 private:
  CNavigationCommands& m_navigation;
  CNavObjArray& m_books;
};

class CTestCfgEditDlg : public CAppDialog {
 public:
  explicit CTestCfgEditDlg(QWidget* parent = nullptr);

  CTestCfgElement m_element;

  // The focus handlers of the two counts.
  void OnSetFocusToBeAsked();
  void OnKillFocusToBeAsked();
  void OnKillFocusQuestionTotal();

 protected:
  bool DoDataExchange(bool save) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string m_strRememberedToBeAsked;
};

class CTestCfgDlg : public CAppDialog {
 public:
  explicit CTestCfgDlg(QWidget* parent = nullptr);
  ~CTestCfgDlg() override;

  CPmtFile* m_pCourseFile = nullptr;
  CNavObjArray* m_pBooks = nullptr;
  CTestEditorView* m_pCorvaneView = nullptr;
  std::string m_strTstName;
  BOOL m_bNew = 0;
  int32_t m_nCertificateBookId = -1;
  CGuid m_certificateGuid{1};
  std::string m_strCertificateName;
  int m_nRestrict = 0;
  int m_nShowCertificate = 0;
  int m_nShowScoreDialog = 0;
  std::string m_strCertificatePageTitle;
  int m_nAllowReview = 0;
  double m_dMinimumPercent = 0.0;

  BOOL LoadTestCfg(const std::string& tstName);
  BOOL SaveTestCfg(const std::string& tstName);
  void FillBookList();
  const std::string& GetTitle() const { return m_testCfg.GetTitle(); }
  CTestCfg& GetTestCfg() { return m_testCfg; }
  CTestCfgListCtrl* BookList() const;

  void OnAddElement();
  void OnDeleteElement();
  void OnSelectCertificatePage();
  // The rows as the list holds them now, each tied to its element.
  std::vector<TestCfgRow> ReadRows() const;

  // How the edit dialog of Add runs; tests answer it instead.
  std::function<int(CTestCfgEditDlg&)> m_runEditDialog = [](CTestCfgEditDlg& dlg) { return dlg.DoModal(); };

 protected:
  bool DoDataExchange(bool save) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id, int code) override;

 private:
  void AddRow(const TestCfgRow& row);
  void UpdateDeleteButton();
  void ShowCertificatePageTitle();

  CTestCfg m_testCfg;
  // The element each list row stands for, by row.
  std::vector<int32_t> m_rowElements;
};

}  // namespace scoring
