#pragma once
// The "BookMark" dialog: the bookmarks of the course's bookmark file in a list, a new bookmark
// for the page the dialog was opened on (one per opening), Delete, Delete All and Goto. Close
// saves the file; Goto saves it and ends with OK, the chosen bookmark in the current bookmark.
// Either says so when the file cannot be saved.
#include <string>

#include "foundation/qt/AppDialog.h"
#include "storage/BookMark.h"

class CAppListCtrl;

inline constexpr uint32_t kMsgBookmarkSave = 307001;

class CBookMarkDlg : public CAppDialog {
 public:
  explicit CBookMarkDlg(QWidget* parent = nullptr);
  ~CBookMarkDlg() override;

  // Reads the file and lists what it holds (also what was read before damage); FALSE when it
  // cannot be opened or is damaged.
  BOOL LoadBookmarks();
  BOOL SaveBookmarks();

  void OnAdd();
  void OnDelete();
  void OnDeleteAll();
  void OnGoto();
  // Enables and disables the buttons as the list and the selection stand.
  void UpdateControls();

  CAppListCtrl* BookmarkList() const;

  CBookMark m_bookMark;  // on entry the page to offer; on Goto the chosen bookmark
  CBookMarkList m_list;  // the file name and the bookmarks, one per list row
  int32_t m_bAutoSave = 1;
  std::string m_strBookName;
  std::string m_strPageName;

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnCommand(int id, int code) override;
  // Enter: ends with OK, neither saving nor choosing.
  void OnOK() override;
  // Close and Esc: saves when auto save is on (a failure is reported), ends with Cancel.
  void OnCancel() override;

 private:
  void AddRow(const CBookMark& mark);
  bool m_bAdded = false;
};
