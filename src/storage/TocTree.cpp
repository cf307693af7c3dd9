/*
 * Keeps the table of contents as one flat vector of items linked by index and turns a selected
 * item into a page to open. Filling walks the books and their pages, appends the items and writes
 * the index of each listed page's item back into its book. Choosing goes the other way: up from
 * the item to its book item, from the serial there to a book in the array, then to the page.
 * Indexes hold until the next fill or clear, because items are otherwise only appended.
 */
#include "storage/TocTree.h"

#include "platform/MessageBox.h"
#include "storage/NavObj.h"

int32_t CTocTree::AddItem(const std::string& label, int32_t parent, int level, const CNavObjBase* book,
                          int32_t page, int image) {
  TocItem item;
  item.label = label;
  item.parent = parent;
  item.level = level;
  item.bookSerial = book ? book->GetSerial() : 0;
  item.page = page;
  item.image = image;
  m_items.push_back(std::move(item));
  const int32_t index = static_cast<int32_t>(m_items.size()) - 1;
  // The parent is reached by index after the push, since growing the vector may move the items. A
  // parent that is not negative must already be in the list.
  if (parent >= 0) m_items[static_cast<size_t>(parent)].children.push_back(index);
  return index;
}

int32_t CTocTree::FindChild(int32_t parent, const std::string& label) const {
  // Top-level items are in no children list, so the whole vector is scanned for them.
  if (parent < 0) {
    for (size_t i = 0; i < m_items.size(); ++i)
      if (m_items[i].parent < 0 && m_items[i].label == label) return static_cast<int32_t>(i);
    return -1;
  }
  for (int32_t child : m_items[static_cast<size_t>(parent)].children)
    if (m_items[static_cast<size_t>(child)].label == label) return child;
  return -1;
}

int32_t CTocTree::Fill(CNavObjArray& books, bool testRunning, const std::string& courseTitle,
                       const CNavObjBase* selectBook, int32_t selectIndex) {
  m_items.clear();
  int32_t selected = -1;
  const int32_t count = books.GetSize();
  // With three books a test run starts at index 2 and makes one round; with no books it starts at
  // -1 and the lower bound ends the loop at once.
  for (int32_t i = testRunning ? count - 1 : 0; i >= 0 && i < count; ++i) {
    CNavObjBase* book = books.GetAt(i);
    if (!book) continue;
    const int32_t item = AddBookToTree(book, courseTitle, book == selectBook ? selectIndex : -1);
    if (item >= 0) selected = item;
  }
  return selected;
}

int32_t CTocTree::AddBookToTree(CNavObjBase* book, const std::string& courseTitle, int32_t indexToSelect) {
  if (!book) return -1;
  int32_t course = FindChild(-1, courseTitle);
  if (course < 0) course = AddItem(courseTitle, -1, 0, book, -1, 0);
  const int32_t bookItem = AddItem(book->GetTitle(), course, 1, book, -1, 1);
  int32_t selected = -1;
  std::string chapterTitle;
  for (int32_t i = 0; i < kMaxPages && book->IsValidPage(i); ++i) {
    const std::string pageTitle = book->GetPageTitle(i);
    // The title is taken before the hidden check and carried on to later pages, so a hidden page
    // that starts a chapter still puts the visible pages after it into that chapter.
    if (book->IsChapterStart(i)) chapterTitle = book->GetChapterTitle(i);
    if (book->IsPageHidden(i)) continue;
    int32_t parent = bookItem;
    int level = 2;
    if (!chapterTitle.empty()) {
      int32_t chapter = FindChild(bookItem, chapterTitle);
      if (chapter < 0) chapter = AddItem(chapterTitle, bookItem, 2, book, i, 2);
      parent = chapter;
      level = 3;
    }
    const int32_t item = AddItem(pageTitle, parent, level, book, i, level == 3 ? 3 : 2);
    book->SetPageValue(i, item);
    if (i == indexToSelect) selected = item;
  }
  return selected;
}

const TocItem* CTocTree::Item(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < m_items.size() ? &m_items[static_cast<size_t>(index)] : nullptr;
}

std::string CTocTree::GetItemPath(int32_t index) const {
  std::string path;
  for (const TocItem* item = Item(index); item; item = Item(item->parent))
    path = path.empty() ? item->label : item->label + "\\" + path;
  return path;
}

int32_t CTocTree::BookItemOf(int32_t index) const {
  // The index moves to the parent before the item is fetched, so both name the same entry when the
  // level is tested. The course item's parent of -1 gives null and ends the climb.
  for (const TocItem* item = Item(index); item; index = item->parent, item = Item(index))
    if (item->level == 1) return index;
  return -1;
}

TocChoice ResolveTocChoice(const CTocTree& tree, int32_t selected, const CNavObjArray& books) {
  TocChoice choice;
  const TocItem* selection = tree.Item(selected);
  int32_t itemIndex = selected;
  // A course or book item is checked through its first child; without children the index becomes
  // -1 and the choice is refused below.
  if (selection && selection->level <= 1)
    itemIndex = selection->children.empty() ? -1 : selection->children.front();
  const TocItem* item = tree.Item(itemIndex);
  if (!item) {
    AppMessageBox(kMsgTocNoPage, "No Page Selected", platform::kMbIconStop);
    return choice;
  }
  const TocItem* bookItem = tree.Item(tree.BookItemOf(itemIndex));
  CNavObjBase* book = bookItem ? books.FindBookBySerial(bookItem->bookSerial) : nullptr;
  if (bookItem && bookItem->bookSerial != 0 && !book) {
    // The course the items were made from closed while they were shown.
    choice.outcome = TocChoice::kCancel;
    return choice;
  }
  if (!book) {
    AppMessageBox(kMsgTocNoPage + 1, "No Page Selected.", platform::kMbIconStop);
    return choice;
  }
  // A selected course item is refused here: its first child is a book item, whose page is -1.
  if (!book->IsValidPage(item->page)) {
    AppMessageBox(kMsgTocNoPage + 2, "Invalid Page Index", platform::kMbIconStop);
    return choice;
  }
  auto choose = [&](int32_t page) {
    choice.outcome = TocChoice::kOk;
    choice.book = book;
    choice.page = page;
    choice.bookTitle = book->GetTitle();
    choice.pageTitle = book->GetPageTitle(page);
  };
  // The selection cannot be null here, because an index without an item has already returned
  // above.
  if (selection->level >= 2) {
    choose(item->page);
  } else if (selection->level == 1) {
    if (book->GetPageCount() == 0) {
      // OK would add a page, which the player never does; either answer keeps the dialog open.
      AppMessageBox(kMsgTocNoPage + 3,
                    "Can't change to the requested page.\nThere are no pages in this book.\n\nPress OK to add a new page.",
                    platform::kMbOkCancel | platform::kMbIconStop);
      return choice;
    }
    choose(0);
  } else {
    choice.outcome = TocChoice::kCancel;
    choice.page = -1;
  }
  return choice;
}
