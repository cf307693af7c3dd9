/*
 * Checks the table of contents against small books built in memory: which items a fill produces,
 * and what choosing each kind of item yields. The books go into an array, the tree is filled from
 * it, and the result is compared either as a text outline of the whole tree or as the outcome of a
 * choice. Message boxes are captured by a recorder, so a refusal can be told from a silent cancel.
 * The last test empties the array after the fill, to show that the tree's items do not depend on
 * the books staying there.
 */
#include "storage/TocTree.h"

#include <gtest/gtest.h>

#include "storage/NavObj.h"
#include "storage/StorageTestSupport.h"

namespace {

// One page of a test book. A page with a null chapter starts none and so falls under the chapter
// begun before it, if there is one.
struct PageParams {
  const char* title;
  const char* chapter;  // non-null: the page starts this chapter
  bool hidden = false;
};

// Builds a book page by page and adds it to the array. The page indexes follow the order of the
// list, which the expected page numbers in the tests rely on. The returned pointer is for use only
// while the book is still in the array.
CNavObjBase* MakeBook(CNavObjArray& books, const std::string& title, int32_t id, std::vector<PageParams> pages) {
  auto* book = new CNavObjBase(nullptr, id);
  book->SetTitle(title);
  for (const PageParams& p : pages) book->AddNewPage(p.title, p.chapter ? p.chapter : "", p.chapter ? 1 : 0, p.hidden);
  books.Add(book);
  return book;
}

// Every item as "path = page" in tree order.
std::vector<std::string> Outline(const CTocTree& tree) {
  std::vector<std::string> lines;
  std::vector<int32_t> stack;
  // Items without a parent are pushed last to first, so that the first one is popped first.
  for (int32_t i = static_cast<int32_t>(tree.Items().size()) - 1; i >= 0; --i)
    if (tree.Items()[static_cast<size_t>(i)].parent < 0) stack.push_back(i);
  while (!stack.empty()) {
    const int32_t i = stack.back();
    stack.pop_back();
    const TocItem& item = tree.Items()[static_cast<size_t>(i)];
    // The number after the slash is the image, so a line such as "course\Intro = -1 /1" checks
    // path, page and image together.
    lines.push_back(tree.GetItemPath(i) + " = " + std::to_string(item.page) + " /" + std::to_string(item.image));
    // Children go on the stack in reverse for the same reason, which lists a whole subtree before
    // the next sibling.
    for (auto it = item.children.rbegin(); it != item.children.rend(); ++it) stack.push_back(*it);
  }
  return lines;
}

TEST(TocTree, ChaptersPagesAndHiddenPages) {
  CNavObjArray books;
  CNavObjBase* intro = MakeBook(books, "Intro", 1,
                                {{"Cover", nullptr},
                                 {"Start", "Basics"},
                                 {"Secret", nullptr, true},
                                 {"More", nullptr},
                                 {"Again", "Basics"},
                                 {"Deep", "Advanced"}});
  MakeBook(books, "Hidden only", 2, {{"H1", nullptr, true}, {"H2", "C", true}});
  // The item for page 3 gets index 5: course 0, Intro 1, Cover 2, Basics 3, Start 4, More 5, with
  // the hidden page 2 taking no index. A second, separate tree must arrive at the same number.
  const int32_t selected = CTocTree().Fill(books, false, "course", intro, 3);
  CTocTree tree;
  EXPECT_EQ(tree.Fill(books, false, "course", intro, 3), selected);
  const std::vector<std::string> expected = {
      "course = -1 /0",
      "course\\Intro = -1 /1",
      "course\\Intro\\Cover = 0 /2",  // before the first chapter: under the book, chapter image
      "course\\Intro\\Basics = 1 /2",  // two chapters of one title share an item
      "course\\Intro\\Basics\\Start = 1 /3",
      "course\\Intro\\Basics\\More = 3 /3",
      "course\\Intro\\Basics\\Again = 4 /3",
      "course\\Intro\\Advanced = 5 /2",
      "course\\Intro\\Advanced\\Deep = 5 /3",
      "course\\Hidden only = -1 /1",
  };
  EXPECT_EQ(Outline(tree), expected);
  ASSERT_NE(tree.Item(selected), nullptr);
  EXPECT_EQ(tree.Item(selected)->label, "More");
  // The page entries hold their items; a hidden page gets none.
  EXPECT_EQ(intro->GetPageValue(3), selected);
  // Item 0 is the course, so 0 cannot be mistaken for the item of a listed page.
  EXPECT_EQ(intro->GetPageValue(2), 0);

  // A hidden current page selects nothing; during a test only the last book is listed.
  EXPECT_EQ(tree.Fill(books, false, "course", intro, 2), -1);
  tree.Fill(books, true, "course", intro, 3);
  EXPECT_EQ(Outline(tree), (std::vector<std::string>{"course = -1 /0", "course\\Hidden only = -1 /1"}));
}

TEST(TocTree, ListingStopsAtTheFirstEmptyEntry) {
  CNavObjArray books;
  CNavObjBase* book = MakeBook(books, "B", 1, {{"one", nullptr}, {"two", nullptr}, {"three", nullptr}});
  // The new entry is not a valid page and moves "two" to index 2. That page is still valid, yet
  // neither it nor "three" is listed, because the listing ends at index 1.
  ASSERT_TRUE(book->InsertEntryAt(1));
  ASSERT_FALSE(book->IsValidPage(1));
  ASSERT_TRUE(book->IsValidPage(2));
  CTocTree tree;
  tree.Fill(books, false, "c", nullptr, -1);
  EXPECT_EQ(Outline(tree), (std::vector<std::string>{"c = -1 /0", "c\\B = -1 /1", "c\\B\\one = 0 /2"}));
}

TEST(TocTree, ChoosingAnItem) {
  CNavObjArray books;
  MakeBook(books, "Same", 10, {{"A0", nullptr}, {"A1", "Ch"}, {"A2", nullptr}});
  MakeBook(books, "Same", 20, {{"B0", nullptr}, {"B1\\x", nullptr}});
  MakeBook(books, "Empty", 30, {{"E0", nullptr, true}});
  CTocTree tree;
  tree.Fill(books, false, "course", nullptr, -1);
  // Returns the first item with the path, so for the title "Same" it can only reach the first of
  // the two book items.
  auto find = [&](const std::string& path) {
    for (size_t i = 0; i < tree.Items().size(); ++i)
      if (tree.GetItemPath(static_cast<int32_t>(i)) == path) return static_cast<int32_t>(i);
    return -1;
  };
  // Two books titled "Same": their own items, found in order.
  std::vector<int32_t> sameBooks;
  for (size_t i = 0; i < tree.Items().size(); ++i)
    if (tree.Items()[i].level == 1 && tree.Items()[i].label == "Same") sameBooks.push_back(static_cast<int32_t>(i));
  ASSERT_EQ(sameBooks.size(), 2u);
  // Taken as the second child of its book item, so the backslash in the title plays no part in
  // finding it.
  const int32_t secondBookB1 = tree.Items()[static_cast<size_t>(sameBooks[1])].children.at(1);

  // The book id is compared only when the outcome is kOk; refused rows carry 0 there. A null
  // message means that no box may appear.
  struct Case {
    const char* name;
    int32_t item;
    TocChoice::Outcome outcome;
    int32_t bookId;
    int32_t page;
    const char* pageTitle;
    const char* message;
  } cases[] = {
      {"page item", find("course\\Same\\Ch\\A2"), TocChoice::kOk, 10, 2, "A2", nullptr},
      {"chapter item: its first listed page", find("course\\Same\\Ch"), TocChoice::kOk, 10, 1, "A1", nullptr},
      {"book item: page 0", sameBooks[0], TocChoice::kOk, 10, 0, "A0", nullptr},
      {"second book of the same title", sameBooks[1], TocChoice::kOk, 20, 0, "B0", nullptr},
      {"page of the second book, title with a backslash", secondBookB1, TocChoice::kOk, 20, 1, "B1\\x", nullptr},
      {"course item", find("course"), TocChoice::kStayOpen, 0, -1, "", "Invalid Page Index"},
      {"book with only hidden pages", find("course\\Empty"), TocChoice::kStayOpen, 0, -1, "", "No Page Selected"},
      {"nothing selected", -1, TocChoice::kStayOpen, 0, -1, "", "No Page Selected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each case starts with no boxes, so the count below belongs to this choice
    // alone.
    storagetest::MessageRecorder messages;
    const TocChoice choice = ResolveTocChoice(tree, c.item, books);
    EXPECT_EQ(choice.outcome, c.outcome);
    EXPECT_EQ(choice.page, c.page);
    EXPECT_EQ(choice.pageTitle, c.pageTitle);
    if (c.outcome == TocChoice::kOk) {
      ASSERT_NE(choice.book, nullptr);
      EXPECT_EQ(choice.book->GetBookId(), c.bookId);
      EXPECT_EQ(choice.bookTitle, choice.book->GetTitle());
    }
    if (c.message) {
      ASSERT_EQ(messages.boxes.size(), 1u);
      // The comparison is exact, so "No Page Selected" without a full stop also proves which
      // refusal was taken: the one for a missing item, not the one for a missing book.
      EXPECT_EQ(messages.boxes[0].text, c.message);
      // The mask leaves out the button bits, so only the icon is compared.
      EXPECT_EQ(messages.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
    } else {
      EXPECT_TRUE(messages.boxes.empty());
    }
  }
}

// The items outlive the moment they were made: a course that closes under the dialog takes
// its books with it, and choosing one of their items then reads none of them and cancels quietly.
TEST(TocTree, ChoosingAnItemOfABookThatWentCancels) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "the course closed" : "another book of the same title and id took its place");
    CNavObjArray books;
    MakeBook(books, "Lessons", 7, {{"One", nullptr}, {"Two", "Ch"}});
    CTocTree tree;
    tree.Fill(books, false, "course", nullptr, -1);
    const std::vector<TocItem> items = tree.Items();
    books.RemoveAll();
    // The replacement has the same title, id and pages, so only the serial kept in the items can
    // tell it from the book that went.
    if (!closed) MakeBook(books, "Lessons", 7, {{"One", nullptr}, {"Two", "Ch"}});
    // The loop includes the course item. It is resolved through its first book item, whose serial
    // is no longer found, so it cancels before the page check that would otherwise show "Invalid
    // Page Index".
    for (size_t i = 0; i < items.size(); ++i) {
      storagetest::MessageRecorder messages;
      const TocChoice choice = ResolveTocChoice(tree, static_cast<int32_t>(i), books);
      EXPECT_EQ(choice.outcome, TocChoice::kCancel) << tree.GetItemPath(static_cast<int32_t>(i));
      EXPECT_EQ(choice.book, nullptr);
      EXPECT_TRUE(messages.boxes.empty());
    }
  }
}

}  // namespace
