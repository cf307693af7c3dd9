#pragma once
// The items of the table of contents and what choosing one of them means, apart from any window:
// a course item, one item per book, a chapter item per distinct chapter title of a book and a
// page item per listed page. The dialog mirrors these items into its tree control.
//
// Each book gets an item of its own even when two books share a title, and a chosen page is
// resolved through the book item it sits under, so every page item opens a page of its own book.
// Levels come from an item's depth, never from counting separators in a label path, so titles
// that contain a backslash list and resolve like any other.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/AppMessageBox.h"

class CNavObjArray;
class CNavObjBase;

struct TocItem {
  std::string label;
  int32_t parent = -1;  // -1: the course item
  int level = 0;        // 0 course, 1 book, 2 chapter (or a page without chapter), 3 page
  // The serial of the book under which the item sits (the course item: the first book's). The
  // items outlive the dialog's moments, and the course may change under it: the book is looked
  // up again by it whenever it is needed.
  uint64_t bookSerial = 0;
  // The item's number: the page index for chapter and page items (a chapter: its first listed
  // page), -1 for the course and book items, whose data is a book and names no page.
  int32_t page = -1;
  int image = 0;  // 0 course, 1 book, 2 chapter or page without chapter, 3 page
  std::vector<int32_t> children;
};

class CTocTree {
 public:
  // Rebuilds the items: every book of the array in order, or only the last one (the test book)
  // while a test runs. The item to select is the page index selectIndex of selectBook; -1 when
  // there is none (or it is hidden).
  int32_t Fill(CNavObjArray& books, bool testRunning, const std::string& courseTitle, const CNavObjBase* selectBook,
               int32_t selectIndex);
  // Lists one book: its pages from index 0 up to the first entry that is not a valid page,
  // hidden pages left out. Each page item's index goes into the page entry's value. Returns the
  // item of indexToSelect, or -1.
  int32_t AddBookToTree(CNavObjBase* book, const std::string& courseTitle, int32_t indexToSelect);
  void Clear() { m_items.clear(); }

  const std::vector<TocItem>& Items() const { return m_items; }
  const TocItem* Item(int32_t index) const;
  // The labels from the course item down to the item, joined by backslashes.
  std::string GetItemPath(int32_t index) const;
  // The book item above an item (the item itself for a book item); -1 for the course item.
  int32_t BookItemOf(int32_t index) const;

 private:
  int32_t AddItem(const std::string& label, int32_t parent, int level, const CNavObjBase* book, int32_t page,
                  int image);
  int32_t FindChild(int32_t parent, const std::string& label) const;

  std::vector<TocItem> m_items;
};

// What OK in the table of contents does with the selected item.
struct TocChoice {
  enum Outcome { kStayOpen, kOk, kCancel } outcome = kStayOpen;
  CNavObjBase* book = nullptr;
  int32_t page = -1;
  std::string bookTitle;
  std::string pageTitle;
};

// A page item chooses its page, a chapter item the chapter's first listed page, a book item
// page 0 of its book; the course item is refused with "Invalid Page Index". Refusals are shown
// here and keep the dialog open. The item's book is looked up in books, which hold the open
// course: when the book has gone with its course the choice is cancelled without a word.
TocChoice ResolveTocChoice(const CTocTree& tree, int32_t selected, const CNavObjArray& books);

// Message numbers of the table of contents.
inline constexpr uint32_t kMsgTocNoPage = 311001;
