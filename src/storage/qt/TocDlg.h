#pragma once
// The "Table of Contents" dialog: the course as a tree of books, chapters and pages, from which
// the learner picks a page. The course-structure editing of the authoring side stays idle: its
// buttons are hidden and do nothing, and a drop changes nothing.
#include <memory>
#include <string>

#include "foundation/qt/AppDialog.h"
#include "storage/TocTree.h"

class CAppTreeCtrl;
class CCorvaneDoc;
class CNavObjBase;
class CCourseModel;
class CViewServices;
class CPmtFile;
class QTreeWidgetItem;

class CTocDlg : public CAppDialog {
 public:
  explicit CTocDlg(QWidget* parent = nullptr);
  ~CTocDlg() override;

  // Rebuilds the tree; with the initial flag the dialog's book's current page is selected,
  // otherwise the item selected before.
  void FillTree(BOOL initial);
  void OnExpandAll();
  void OnHelp();
  void OnReload() { FillTree(1); }
  void OnTechSupport();
  // The authoring handlers: Edit, Add and New Book do nothing; Delete, Cut, Copy and Paste
  // return at once.
  void OnEdit() {}
  void OnAdd() {}
  void OnNewBook() {}
  void OnDelete() {}
  void OnCut() {}
  void OnCopy() {}
  void OnPaste() {}
  // A drag from one item to another, as the mouse would do it: refused for an item that names
  // no page ("Invalid Drag Object"); a drop on the source or below it does nothing; otherwise
  // Cut and Paste, which change nothing. Only in edit mode.
  void DragAndDrop(QTreeWidgetItem* source, QTreeWidgetItem* target);

  CAppTreeCtrl* Tree() const;
  const CTocTree& Model() const { return m_tree; }
  QTreeWidgetItem* TreeItemOf(int32_t item) const;
  int32_t ItemOf(const QTreeWidgetItem* treeItem) const;
  // The book of that serial while the open course holds it, else null.
  CNavObjBase* FindBook(uint64_t serial) const;

  // Set by the caller before DoModal. The course may close while the dialog is up: the dialog
  // names books by their serials and finds them in the course's books whenever it needs one.
  // On entry the book to preselect in; on OK the chosen book, which the caller looks up again.
  uint64_t m_nBookSerial = 0;
  CPmtFile* m_pCourseFile = nullptr;
  CCorvaneDoc* m_pDocument = nullptr;
  CCourseModel* m_pCourse = nullptr;  // the books the tree shows
  CViewServices* m_pCorvaneView = nullptr;
  int32_t m_nEditMode = 0;
  // The entry to preselect in that book; -1 takes the book's current page.
  int32_t m_nSelectIndex = -1;

  // Results.
  int32_t m_nPageIndex = -1;
  std::string m_strBookTitle;
  std::string m_strPageTitle;

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;
  void OnOK() override;

 private:
  CTocTree m_tree;
  std::vector<QTreeWidgetItem*> m_treeItems;  // the tree control's item of each model item
  std::unique_ptr<CNavObjBase> m_pClipboard;
};
