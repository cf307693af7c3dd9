#pragma once
// The "Index" dialog: a find field, the book's words in a sorted keyword list and, for the
// chosen keyword, the pages it occurs on. Display (or a double click on a topic) closes it with
// the page number and the keyword; the view then goes to that page and marks the keyword.
#include <memory>
#include <string>

#include "foundation/qt/AppDialog.h"
#include "storage/IndexTable.h"

class CAppListCtrl;
class CNavObjArray;
class CNavObjBase;
class CPmtFile;
class QLineEdit;
class QListWidget;

// Message numbers of the index dialog.
inline constexpr uint32_t kMsgIndexDamaged = 315001;
inline constexpr const char* kIndexDamagedText = "The index of this book is damaged and cannot be shown.";

class CIndexDlg : public CAppDialog {
 public:
  explicit CIndexDlg(QWidget* parent = nullptr);
  ~CIndexDlg() override;

  // Read Index (586): loads the index and lists its keywords; a sub-file that cannot be opened
  // gives "Index has not been built." and ends the dialog as cancelled.
  void OnReadIndex();
  // List Topics (605), a double click on a keyword: the pages of the selected (else the first)
  // keyword.
  void OnListTopics();
  // A change of the find field: the first keyword that begins with the text, then its topics.
  void OnChangeFind();
  // Display (616), a double click on a topic: the selected (else the first) topic's page.
  void OnDisplay();
  // Exclude (1044): does nothing; its button is hidden.
  void OnExclude() {}
  // Add Pages (574): the developer test that indexes "page1.txt" to "page5.txt".
  void OnAddPages();
  // Export Html (2188): writes the index page and ends the dialog as cancelled.
  void OnExportHtml();

  QLineEdit* FindEdit() const;
  QListWidget* KeywordList() const;
  CAppListCtrl* TopicList() const;
  CIndexTable* GetIndex() const { return m_pIndex.get(); }

  CPmtFile* m_pCourseFile = nullptr;
  std::string m_strIndexName = "DlgTest.ind";
  std::string m_strExcludeListPath = "ExcludeList.txt";
  int32_t m_nChosenPage = -1;
  std::string m_strChosenKeyword;
  int32_t m_nExportMode = 0;
  std::string m_strHtmlPath = "index.htm";
  // The indexed book, by its serial in the course's books: the course may close while the
  // dialog is up, and the book is looked up whenever it is needed.
  const CNavObjArray* m_pBooks = nullptr;
  uint64_t m_nBookSerial = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;

 private:
  void ListTopicsOf(int row);
  CNavObjBase* Book() const;

  std::unique_ptr<CIndexTable> m_pIndex;
};
