/*
 * Runs the table of contents: turns the course's books into a flat list of model items, mirrors
 * them in a tree control and turns the learner's pick back into a book serial, a page and titles.
 * The caller sets the input members before the dialog runs; OnInitDialog checks them, installs the
 * tree and calls FillTree, and OnOK writes the results. m_tree and m_treeItems share one index, so
 * they must be refilled together; TreeItemOf and ItemOf cross between the two.
 */
#include "storage/qt/TocDlg.h"

#include <QApplication>
#include <QCursor>

#include "foundation/ConfirmBox.h"
#include "foundation/qt/AppHelp.h"
#include "foundation/qt/AppTreeCtrl.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/ProfileStore.h"
#include "resources/Resource.h"
#include "storage/CorvaneDoc.h"
#include "storage/NavObj.h"
#include "storage/CourseModel.h"
#include "storage/qt/ViewServices.h"
#include "storage/qt/NavigationIcons.h"

namespace {

constexpr uint32_t kMsgTocNoView = kMsgTocNoPage + 10;

// While the tree fills.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  // A copy would restore twice for one override and so pop a cursor that other code had set.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

CTocDlg::CTocDlg(QWidget* parent) : CAppDialog(res::IDD_TOC, parent) {}

// Defined here because deleting m_pClipboard needs the complete CNavObjBase, which the header only
// forward-declares.
CTocDlg::~CTocDlg() = default;

// Null while the control under this id is not a CAppTreeCtrl, as before OnInitDialog swaps one in.
CAppTreeCtrl* CTocDlg::Tree() const { return dynamic_cast<CAppTreeCtrl*>(GetDlgItem(res::IDC_TOC_TREE)); }

// An index outside the list gives null, including the -1 that ItemOf returns for an unknown item.
QTreeWidgetItem* CTocDlg::TreeItemOf(int32_t item) const {
  return item >= 0 && static_cast<size_t>(item) < m_treeItems.size() ? m_treeItems[static_cast<size_t>(item)] : nullptr;
}

int32_t CTocDlg::ItemOf(const QTreeWidgetItem* treeItem) const {
  if (!treeItem) return -1;
  for (size_t i = 0; i < m_treeItems.size(); ++i)
    if (m_treeItems[i] == treeItem) return static_cast<int32_t>(i);
  return -1;
}

// Gives null without a course or for an unknown serial, so each caller tests the result before
// using it.
CNavObjBase* CTocDlg::FindBook(uint64_t serial) const {
  return m_pCourse ? m_pCourse->GetBooks().FindBookBySerial(serial) : nullptr;
}

BOOL CTocDlg::OnInitDialog() {
  // Skipped once the control is a CAppTreeCtrl, so a second run neither replaces the tree nor
  // connects the double click twice. A double click takes the same path as OK.
  if (QWidget* holder = GetDlgItem(res::IDC_TOC_TREE); holder && !dynamic_cast<CAppTreeCtrl*>(holder)) {
    auto* tree = new CAppTreeCtrl;
    ui::ReplaceControl(holder, tree);
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { OnOK(); });
  }
  CAppDialog::OnInitDialog();
  if (!m_pClipboard) {
    m_pClipboard = std::make_unique<CNavObjBase>(m_pCourseFile);
    m_pClipboard->SetTitle("ClipBoard");
    m_pClipboard->SetFileName("ClipBoard.NV");
  }
  // Without a course file the dialog closes silently; a missing view or course is reported first.
  if (!m_pCourseFile) {
    EndDialog(platform::kIdCancel);
    return 1;
  }
  if (!m_pCorvaneView || !m_pCourse) {
    AppMessageBox(kMsgTocNoView, "m_pCorvaneView is NULL!\nImplementation of this feature is incomplete.",
                  platform::kMbIconStop);
    EndDialog(platform::kIdCancel);
    return 1;
  }
  for (int id : {res::IDC_TOC_EDIT, res::IDC_TOC_ADD, res::IDC_TOC_DELETE, res::IDC_TOC_NEW_BOOK, res::IDC_TOC_PASTE,
                 res::IDC_TOC_CUT, res::IDC_TOC_COPY})
    if (QWidget* w = GetDlgItem(id)) w->hide();
  // The default of 1 keeps these buttons when the setting is absent; a stored 0 hides them.
  if (!platform::GetProfileInt("TechSupport", "ViewTechOptions", 1)) {
    for (int id : {res::IDC_TOC_TECH_SUPPORT, res::IDC_TOC_EXPAND_ALL})
      if (QWidget* w = GetDlgItem(id)) w->hide();
  }
  if (!m_nEditMode) {
    for (int id : {res::IDC_TOC_DELETE, res::IDC_TOC_ADD, res::IDC_TOC_EDIT, res::IDC_TOC_NEW_BOOK})
      if (QWidget* w = GetDlgItem(id)) w->setEnabled(false);
  }
  // Created after the early exits, so the message box above does not appear under a wait cursor;
  // it lasts until the function returns.
  WaitCursor wait;
  if (CAppTreeCtrl* tree = Tree()) {
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);  // label editing is always refused
    // FillTree passes each item's image number as an index into this list, so the order here must
    // match the numbers the model gives.
    tree->SetImageList({NavigationIcon(NavIcon::kCourse), NavigationIcon(NavIcon::kBook),
                        NavigationIcon(NavIcon::kChapter), NavigationIcon(NavIcon::kPage)});
    tree->SetLeafMode(1);
    FillTree(1);
    tree->setFocus();
  }
  return 1;
}

void CTocDlg::FillTree(BOOL initial) {
  CAppTreeCtrl* tree = Tree();
  if (!tree || !m_pCorvaneView || !m_pCourse) return;
  // A rebuild keeps the selection: the same book's item of the same number.
  CNavObjBase* keepBook = FindBook(m_nBookSerial);
  // An explicit index wins: 4 selects entry 4 whatever the book's current page is. With -1 and a
  // book on page 7 the result is 7; with no book it stays -1.
  int32_t keepIndex = m_nSelectIndex >= 0 ? m_nSelectIndex : (keepBook ? keepBook->GetCurrentPage() : -1);
  if (!initial) {
    // Must be read before the clearing and refilling below, while the current tree item still maps
    // to the old model.
    const TocItem* item = m_tree.Item(ItemOf(tree->currentItem()));
    keepBook = item ? FindBook(item->bookSerial) : nullptr;
    keepIndex = item ? item->page : -1;
  }
  // Clearing the control deletes its items, so the pointers in m_treeItems must go at the same
  // time.
  tree->clear();
  m_treeItems.clear();
  const std::string title = m_pDocument ? m_pDocument->GetCourseTitle() : std::string("Untitled");
  const int32_t selected =
      m_tree.Fill(m_pCourse->GetBooks(), m_pCorvaneView->IsTestRunning() != 0, title, keepBook, keepIndex);
  // The items go in as built: upper levels are found by item, never by label, so titles that
  // repeat or hold a backslash keep their own items.
  for (size_t i = 0; i < m_tree.Items().size(); ++i) {
    const TocItem& item = m_tree.Items()[i];
    // A parent has to come before its children in the model: an item with parent 1 finds
    // m_treeItems[1] only if that one is already pushed, and would otherwise land at the root.
    QTreeWidgetItem* parent = TreeItemOf(item.parent);
    HTREEITEM made = tree->InsertItem(item.label, parent ? parent : TVI_ROOT, TVI_LAST);
    tree->SetItemImage(made, item.image, item.image);
    // The meaning of the stored number depends on the level: a book serial for levels 0 and 1, a
    // page number below them.
    tree->SetItemData(made, item.level <= 1 ? static_cast<intptr_t>(item.bookSerial) : item.page);
    m_treeItems.push_back(made);
  }
  if (QTreeWidgetItem* item = TreeItemOf(selected)) {
    tree->setCurrentItem(item);
    tree->scrollToItem(item);
  } else if (QTreeWidgetItem* course = TreeItemOf(0)) {
    course->setExpanded(true);
  }
}

void CTocDlg::OnCommand(int id, int code) {
  switch (id) {
    case res::IDC_TOC_EXPAND_ALL: OnExpandAll(); break;
    case res::IDC_TOC_HELP: OnHelp(); break;
    case res::IDC_TOC_TECH_SUPPORT: OnTechSupport(); break;
    case res::IDC_TOC_RELOAD: OnReload(); break;
    case res::IDC_TOC_EDIT: OnEdit(); break;
    case res::IDC_TOC_ADD: OnAdd(); break;
    case res::IDC_TOC_NEW_BOOK: OnNewBook(); break;
    case res::IDC_TOC_DELETE: OnDelete(); break;
    case res::IDC_TOC_CUT: OnCut(); break;
    case res::IDC_TOC_COPY: OnCopy(); break;
    case res::IDC_TOC_PASTE: OnPaste(); break;
    default: CAppDialog::OnCommand(id, code);
  }
}

void CTocDlg::OnExpandAll() {
  if (CAppTreeCtrl* tree = Tree()) tree->ExpandAll();
}

void CTocDlg::OnHelp() { WinHelp({HelpCommand::Finder, 0, "contents"}); }

// The book's developer dialog belongs to the developer tools, which this dialog never shows.
void CTocDlg::OnTechSupport() {}

void CTocDlg::OnOK() {
  if (!m_pCorvaneView || !m_pCourse || !Tree()) return;
  const TocChoice choice = ResolveTocChoice(m_tree, ItemOf(Tree()->currentItem()), m_pCourse->GetBooks());
  // Staying open leaves all results untouched. A cancel changes m_nPageIndex alone, so the serial
  // and titles then still hold their earlier values.
  if (choice.outcome == TocChoice::kStayOpen) return;
  m_nPageIndex = choice.page;
  if (choice.outcome == TocChoice::kCancel) {
    EndDialog(platform::kIdCancel);
    return;
  }
  m_nBookSerial = choice.book ? choice.book->GetSerial() : 0;
  m_strBookTitle = choice.bookTitle;
  m_strPageTitle = choice.pageTitle;
  EndDialog(platform::kIdOk);
}

void CTocDlg::DragAndDrop(QTreeWidgetItem* source, QTreeWidgetItem* target) {
  if (!m_nEditMode) return;
  const TocItem* from = m_tree.Item(ItemOf(source));
  const CNavObjBase* fromBook = from ? FindBook(from->bookSerial) : nullptr;
  // Items of levels 0 and 1 stand for no page and cannot be dragged. The book and page are checked
  // again because the course may have changed since the tree was filled.
  if (!from || from->level < 2 || !fromBook || !fromBook->IsValidPage(from->page)) {
    AppMessageBox(kMsgTocNoPage + 11, "Invalid Drag Object", platform::kMbIconInformation);
    return;
  }
  if (!target) return;
  for (QTreeWidgetItem* up = target; up; up = up->parent())
    if (up == source) return;  // onto itself or below itself
  if (platform::GetProfileInt("Debug", "TOC", 0)) {
    // The developer notice of a drop; nothing more comes of it.
    confirm::Run("Drag: " + m_tree.GetItemPath(ItemOf(source)) + "\nDrop: " + m_tree.GetItemPath(ItemOf(target)),
                 platform::kMbOk, "TOCDragAndDrop");
  }
  const TocItem* to = m_tree.Item(ItemOf(target));
  const CNavObjBase* toBook = to ? FindBook(to->bookSerial) : nullptr;
  if (!to || to->level < 2 || !toBook || !toBook->IsValidPage(to->page)) {
    AppMessageBox(kMsgTocNoPage + 13, "Invalid Drop Target", platform::kMbIconStop);
    return;
  }
  // OnCut and OnPaste have empty bodies, so what remains of a drop is that the target is selected
  // and expanded.
  Tree()->setCurrentItem(source);
  OnCut();
  Tree()->setCurrentItem(target);
  OnPaste();
  target->setExpanded(true);
}
