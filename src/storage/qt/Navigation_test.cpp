// The table of contents, the bookmarks and the word index, each run through its view command
// over a course the course builder made, with the dialog driven as a learner would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "coursebuilder/WordIndex.h"
#include "foundation/qt/AppListCtrl.h"
#include "foundation/testing/ScopedAnswers.h"
#include "foundation/qt/AppTreeCtrl.h"
#include "platform/qt/testing/ModalLoop.h"
#include "resources/Resource.h"
#include "storage/ActionTestSupport.h"
#include "storage/CourseModel.h"
#include "storage/ModelTestSupport.h"
#include "storage/StorageTestSupport.h"
#include "storage/qt/BookMarkDlg.h"
#include "storage/qt/HeadlessViewServices.h"
#include "storage/qt/IndexDlg.h"
#include "storage/qt/NavigationCommands.h"
#include "storage/qt/TocDlg.h"
#include "testsupport/TestEnv.h"

namespace {

using coursebuilder::BookDef;
using coursebuilder::CourseBuilder;
using coursebuilder::PageDef;

PageDef Page(const std::string& title, const std::string& chapter = "", bool hidden = false) {
  PageDef p;
  p.title = title;
  p.chapterStart = chapter.empty() ? 0 : 1;
  p.chapterTitle = chapter;
  p.hidden = hidden ? 1 : 0;
  p.objects.push_back(modeltest::TextChunk(title + std::string(CEditor::kPlainTextEnd)));
  return p;
}

// Two books: "Lessons" (LESSONS.NAV, id 7) with a word index, and "Extra" (EXTRA.NAV, id 9)
// without one.
std::string MakeCourse(const std::string& lessonsIndex = "") {
  BookDef lessons = modeltest::OneBook({Page("Welcome"), Page("Secret", "", true), Page("Cats", "Animals"),
                                        Page("Dogs"), Page("Birds", "Air")},
                                       7);
  lessons.fileName = "LESSONS.NAV";
  lessons.title = "Lessons";
  BookDef extra = modeltest::OneBook({Page("First extra"), Page("Second extra")}, 9);
  extra.fileName = "EXTRA.NAV";
  extra.title = "Extra";
  CourseBuilder builder;
  EXPECT_TRUE(builder.AddBook(lessons)) << builder.Error();
  EXPECT_TRUE(builder.AddBook(extra)) << builder.Error();
  if (lessonsIndex.empty()) {
    coursebuilder::WordIndexDef def;
    def.bookFileName = "LESSONS.NAV";
    def.pageTexts = {"Welcome to the CAT course.", "secret", "Cats and a cat. The Catalog\r\nends", "Dogs chase cats 2000",
                      "Birds watch the Cat"};
    EXPECT_TRUE(coursebuilder::AddWordIndex(builder, def)) << builder.Error();
  } else if (lessonsIndex != "none") {
    EXPECT_TRUE(builder.AddSubfile("LESSONS.IDX", lessonsIndex)) << builder.Error();
  }
  std::string error;
  const std::string path = modeltest::WriteCourse(builder, &error);
  EXPECT_FALSE(path.empty()) << error;
  return path;
}

// The view's services without a window; the words handed to the page's text boxes are recorded
// by the boxes themselves.
class Host : public CHeadlessViewServices {
 public:
  using CHeadlessViewServices::CHeadlessViewServices;
  // The entry the view refuses to show (as the player refuses a page kept for a test), or -1.
  void GoToPage(int32_t index, BOOL save) override {
    if (index == refused) return;
    CHeadlessViewServices::GoToPage(index, save);
  }
  std::vector<std::string> marked;
  int32_t refused = -1;
};

// A text box that records the index words it is asked to mark.
struct MarkingEditor : CEditor {
  MarkingEditor(CModelView* view, CPmtFile* pmt, std::vector<std::string>& words) : CEditor(view, pmt), words(words) {}
  void MarkIndexWord(const std::string& word, uint32_t, int32_t) override { words.push_back(word); }
  std::vector<std::string>& words;
};

struct Session {
  ~Session() { GetPageObjectFactories().editor = previousEditor; }
  std::function<std::unique_ptr<CEditor>(CModelView*, CPmtFile*)> previousEditor = GetPageObjectFactories().editor;
  CCorvaneDoc doc;
  modeltest::TestView view;
  CCourseModel model{&view};
  Host host{model};
  CNavigationCommands commands{model, host};

  explicit Session(const std::string& path) {
    GetPageObjectFactories().editor = [this](CModelView* v, CPmtFile* pmt) {
      return std::make_unique<MarkingEditor>(v, pmt, host.marked);
    };
    view.document = &doc;
    view.settings = &model.GetSettings();
    doc.SetView(&view);
    EXPECT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(model.OpenCourse(&doc), 2);
    Show("Lessons", 0);
  }
  CNavObjBase* Book(const std::string& title) { return model.GetBooks().FindBookByTitle(title, 0); }
  void Show(const std::string& book, int32_t index) { EXPECT_TRUE(model.ShowPage(Book(book), index)); }
  // "book/page title" of the page on show.
  std::string Shown() {
    CNavObjBase* book = model.GetBooks().GetCurrentBook();
    CPage* page = model.GetCurrentPage();
    if (!book || !page) return "none";
    return book->GetTitle() + "/" + page->GetTitle();
  }
  // Runs the command's dialog through act (after the dialog's start, unless it ended there), from
  // inside the window layer's modal loop, where the dialog waits for the learner.
  template <class Dlg>
  void Act(std::function<void(Dlg&)> act) {
    commands.m_runDialog = [act](CTemplateDialog& d) {
      d.setResult(-1);
      d.EnsureInitialized();
      if (d.result() != -1) return d.result();
      testing_support::RunInsideModalLoop([&] { act(dynamic_cast<Dlg&>(d)); });
      return d.result() == -1 ? static_cast<int>(platform::kIdCancel) : d.result();
    };
  }
};

std::vector<std::string> TreeLabels(CAppTreeCtrl* tree) {
  std::vector<std::string> lines;
  QTreeWidgetItemIterator it(tree);
  for (; *it; ++it) lines.push_back(tree->GetItemPath(*it, '\\'));
  return lines;
}

QTreeWidgetItem* FindItem(CAppTreeCtrl* tree, const std::string& path) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if (tree->GetItemPath(*it, '\\') == path) return *it;
  return nullptr;
}

TEST(TableOfContents, LeavesHiddenPagesOutAndShowsTheChosenPage) {
  Session s(MakeCourse());
  s.Show("Lessons", 3);
  std::vector<std::string> labels;
  std::string selectedAtStart;
  s.Act<CTocDlg>([&](CTocDlg& dlg) {
    labels = TreeLabels(dlg.Tree());
    selectedAtStart = dlg.Tree()->GetItemPath(dlg.Tree()->currentItem(), '\\');
    dlg.Tree()->setCurrentItem(FindItem(dlg.Tree(), "course\\Extra\\Second extra"));
    dlg.accept();
  });
  s.commands.OnEditToc();
  const std::vector<std::string> expected = {"course",
                                             "course\\Lessons",
                                             "course\\Lessons\\Welcome",
                                             "course\\Lessons\\Animals",
                                             "course\\Lessons\\Animals\\Cats",
                                             "course\\Lessons\\Animals\\Dogs",
                                             "course\\Lessons\\Air",
                                             "course\\Lessons\\Air\\Birds",
                                             "course\\Extra",
                                             "course\\Extra\\First extra",
                                             "course\\Extra\\Second extra"};
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(selectedAtStart, "course\\Lessons\\Animals\\Dogs");
  EXPECT_EQ(s.Shown(), "Extra/Second extra");

  // A chapter item goes to its first listed page; the page on show chosen again is not reloaded.
  s.Act<CTocDlg>([&](CTocDlg& dlg) {
    dlg.Tree()->setCurrentItem(FindItem(dlg.Tree(), "course\\Lessons\\Air"));
    dlg.accept();
  });
  s.commands.OnEditToc();
  EXPECT_EQ(s.Shown(), "Lessons/Birds");
  const CPage* before = s.model.GetCurrentPage();
  s.Act<CTocDlg>([&](CTocDlg& dlg) { dlg.accept(); });
  const int goTos = s.host.goTos;
  s.commands.OnEditToc();
  EXPECT_EQ(s.model.GetCurrentPage(), before);
  EXPECT_EQ(s.host.goTos, goTos);

  // The course item is refused and the dialog stays open; cancelled, nothing changes.
  storagetest::MessageRecorder messages;
  s.Act<CTocDlg>([&](CTocDlg& dlg) {
    dlg.Tree()->setCurrentItem(FindItem(dlg.Tree(), "course"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), -1);
    dlg.reject();
  });
  s.commands.OnEditToc();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Invalid Page Index"});
  EXPECT_EQ(s.Shown(), "Lessons/Birds");
}

TEST(TableOfContents, DuringATestOnlyTheTestBookAndTheChooserUse) {
  Session s(MakeCourse());
  s.host.testRunning = 1;
  std::vector<std::string> labels;
  s.Act<CTocDlg>([&](CTocDlg& dlg) {
    labels = TreeLabels(dlg.Tree());
    dlg.reject();
  });
  s.commands.OnEditToc();
  EXPECT_EQ(labels.front(), "course");
  EXPECT_EQ(labels.at(1), "course\\Extra");
  EXPECT_EQ(labels.size(), 4u);

  s.host.testRunning = 0;
  s.Show("Extra", 1);
  s.Act<CTocDlg>([&](CTocDlg& dlg) {
    EXPECT_EQ(dlg.Tree()->GetItemPath(dlg.Tree()->currentItem(), '\\'), "course\\Extra\\First extra");
    EXPECT_TRUE(dlg.GetDlgItem(res::IDC_TOC_DELETE)->isHidden());
    EXPECT_FALSE(dlg.GetDlgItem(res::IDC_TOC_EXPAND_ALL)->isHidden());
    dlg.Tree()->setCurrentItem(FindItem(dlg.Tree(), "course\\Lessons\\Animals\\Cats"));
    dlg.accept();
  });
  int32_t bookId = 9;
  CGuid guid = s.Book("Extra")->GetPageGuid(0);
  std::string title;
  ASSERT_EQ(s.commands.OnViewToc(bookId, guid, title), 1);
  EXPECT_EQ(bookId, 7);
  EXPECT_TRUE(guid == s.Book("Lessons")->GetPageGuid(2));
  EXPECT_EQ(title, "Lessons");
  EXPECT_EQ(s.model.GetBooks().GetCurrentBook(), s.Book("Extra"));  // restored
}

TEST(Bookmarks, GotoChangesBookAndPageAndAddedMarkIsSavedOnClose) {
  const std::string path = MakeCourse();
  const std::string bmk = path.substr(0, path.size() - 3) + "BMK";
  Session s(path);
  s.Show("Extra", 1);

  // First opening: add the page on show, close; the file then holds it.
  s.Act<CBookMarkDlg>([&](CBookMarkDlg& dlg) {
    EXPECT_EQ(dlg.GetDlgItemText(res::IDC_BMK_BOOK_NAME), "Extra");
    EXPECT_EQ(dlg.GetDlgItemText(res::IDC_BMK_PAGE_NAME), "Second extra");
    EXPECT_FALSE(dlg.GetDlgItem(res::IDC_BMK_DELETE)->isEnabled());
    dlg.OnAdd();
    dlg.OnAdd();  // once per opening
    EXPECT_FALSE(dlg.GetDlgItem(res::IDC_BMK_ADD)->isEnabled());
    EXPECT_EQ(dlg.BookmarkList()->rowCount(), 1);
    dlg.reject();
  });
  s.commands.OnEditBookmarks();
  CBookMarkList saved;
  saved.m_strFileName = bmk;
  ASSERT_EQ(saved.LoadBookmarks(), 1);
  ASSERT_EQ(saved.m_bookmarks.size(), 1u);
  EXPECT_EQ(saved.m_bookmarks[0]->m_strPageTitle, "Second extra");
  EXPECT_EQ(saved.m_bookmarks[0]->m_dwBookId, 9u);

  // From another book's page, Goto the bookmark: book and page change.
  s.Show("Lessons", 0);
  s.Act<CBookMarkDlg>([&](CBookMarkDlg& dlg) {
    ASSERT_EQ(dlg.BookmarkList()->rowCount(), 1);
    EXPECT_EQ(dlg.BookmarkList()->GetItemText(0, 0), "Extra");
    EXPECT_EQ(dlg.BookmarkList()->GetItemText(0, 1), "Second extra");
    EXPECT_FALSE(dlg.GetDlgItem(res::IDC_BMK_GOTO)->isEnabled());
    dlg.BookmarkList()->selectRow(0);
    EXPECT_TRUE(dlg.GetDlgItem(res::IDC_BMK_GOTO)->isEnabled());
    dlg.OnGoto();
  });
  s.commands.OnEditBookmarks();
  EXPECT_EQ(s.Shown(), "Extra/Second extra");

  // Enter ends without a Goto: the page the dialog was opened on is shown again.
  s.Show("Lessons", 3);
  s.Act<CBookMarkDlg>([&](CBookMarkDlg& dlg) {
    dlg.BookmarkList()->selectRow(0);
    dlg.accept();
  });
  const int goTos = s.host.goTos;
  s.commands.OnEditBookmarks();
  EXPECT_EQ(s.Shown(), "Lessons/Dogs");
  EXPECT_EQ(s.host.goTos, goTos + 1);

  // Deleting the only bookmark and closing leaves an empty file: two zero bytes.
  s.Act<CBookMarkDlg>([&](CBookMarkDlg& dlg) {
    dlg.BookmarkList()->selectRow(0);
    dlg.OnDelete();
    EXPECT_EQ(dlg.BookmarkList()->rowCount(), 0);
    dlg.reject();
  });
  s.commands.OnEditBookmarks();
  std::ifstream in(bmk, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(2, '\0'));
}

TEST(Bookmarks, DuringATestTheCommandOffersToEndIt) {
  Session s(MakeCourse());
  s.host.testRunning = 1;
  int opened = 0;
  s.Act<CBookMarkDlg>([&](CBookMarkDlg& dlg) {
    ++opened;
    dlg.reject();
  });
  s.commands.OnEditBookmarks();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(s.host.endTests, 1);
  EXPECT_TRUE(s.commands.CanEditBookmarks());
}

// The course's bookmark file name taken by another program's file: the dialog closed (Cancel or
// Escape) without a change leaves it as it was and says nothing; closed with a mark added it
// still leaves it as it was, and says the bookmarks could not be saved.
TEST(Bookmarks, ClosingTheDialogNeverWritesOverAnotherProgramsFile) {
  const std::string path = MakeCourse();
  const std::string bmk = path.substr(0, path.size() - 3) + "BMK";
  const std::string other = "[tool]\nlesson=1\n";
  testenv::WriteFileBytes(bmk, other);
  Session s(path);
  s.Show("Extra", 1);
  for (const bool add : {false, true}) {
    SCOPED_TRACE(add ? "a mark added" : "no change");
    testing_support::CapturedMessages boxes;
    s.Act<CBookMarkDlg>([&](CBookMarkDlg& dlg) {
      if (add) dlg.OnAdd();
      dlg.reject();
    });
    s.commands.OnEditBookmarks();
    EXPECT_EQ(testenv::ReadFileBytes(bmk), other);
    if (!add) {
      EXPECT_TRUE(boxes.boxes.empty());
      continue;
    }
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Error saving bookmark file");
  }
}

TEST(WordIndex, BuilderIndexListsFoldsSelectsAndDisplays) {
  Session s(MakeCourse());
  std::vector<std::string> keywords;
  std::string afterCa, afterZz, afterEmpty;
  std::vector<std::string> topics;
  s.Act<CIndexDlg>([&](CIndexDlg& dlg) {
    for (int i = 0; i < dlg.KeywordList()->count(); ++i)
      keywords.push_back(dlg.KeywordList()->item(i)->text().toStdString());
    dlg.FindEdit()->setText("CA");
    afterCa = dlg.m_strChosenKeyword;
    for (int r = 0; r < dlg.TopicList()->rowCount(); ++r)
      topics.push_back(dlg.TopicList()->GetItemText(r, 0) + "|" + dlg.TopicList()->GetItemText(r, 1));
    dlg.FindEdit()->setText("CATS");
    dlg.FindEdit()->setText("CATSX");  // no keyword begins so: the selection stays
    afterZz = dlg.m_strChosenKeyword;
    dlg.TopicList()->selectRow(1);
    dlg.OnDisplay();
  });
  s.commands.OnEditFind();
  // Lower case, each word once, in order ("cat" before its extensions), numbers and the text
  // after a full stop or line break left out.
  const std::vector<std::string> expected = {"a",     "and",  "birds",   "cat", "catalog", "cats", "chase",
                                             "course", "dogs", "secret", "the", "to",      "watch", "welcome"};
  EXPECT_EQ(keywords, expected);
  EXPECT_EQ(afterCa, "cat");
  EXPECT_EQ(topics, (std::vector<std::string>{"cat|Page 1", "cat|Page 3", "cat|Page 5"}));
  EXPECT_EQ(afterZz, "cats");
  // "cats" is on pages 3 and 4: Display of the second row shows page 4 and marks the word.
  EXPECT_EQ(s.Shown(), "Lessons/Dogs");
  EXPECT_EQ(s.host.marked, std::vector<std::string>{"cats"});
}

// A German, French and Polish course: the dialog lists the words with their accented letters,
// and the find field selects them by what the learner types in either case (Windows-1252's
// upper case: "ÜB" for "übung", "ŒU" for "œuvre").
TEST(WordIndex, AccentedWordsAreListedAndFound) {
  coursebuilder::WordIndexDef def;
  def.bookFileName = "LESSONS.NAV";
  // Python's "Grüße Übung Prüfung", "Élève ŒUVRE cœur" and "Kraków".encode("cp1252").
  def.pageTexts = {"Gr\xFC\xDF" "e \xDC" "bung Pr\xFC" "fung", "\xC9l\xE8ve \x8C" "UVRE c\x9C" "ur", "Krak\xF3w"};
  Session s(MakeCourse(coursebuilder::MakeWordIndexBytes(def)));
  std::vector<std::string> keywords;
  std::vector<std::pair<std::string, std::string>> chosen;  // typed, chosen keyword
  s.Act<CIndexDlg>([&](CIndexDlg& dlg) {
    for (int i = 0; i < dlg.KeywordList()->count(); ++i)
      keywords.push_back(dlg.KeywordList()->item(i)->text().toStdString());
    for (const char* typed : {"ÜB", "grÜ", "PRÜ", "ŒU", "élÈ", "KRAKÓ", "K"}) {
      dlg.FindEdit()->setText("");
      dlg.FindEdit()->setText(QString::fromUtf8(typed));
      chosen.emplace_back(typed, dlg.m_strChosenKeyword);
    }
    dlg.reject();
  });
  s.commands.OnEditFind();
  // The list sorts as the list box does, by character without regard to case.
  EXPECT_EQ(keywords, (std::vector<std::string>{"cœur", "grüße", "kraków", "prüfung", "élève", "übung", "œuvre"}));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ÜB", "\xFC" "bung"}, {"grÜ", "gr\xFC\xDF" "e"}, {"PRÜ", "pr\xFC" "fung"}, {"ŒU", "\x9C" "uvre"},
      {"élÈ", "\xE9l\xE8ve"}, {"KRAKÓ", "krak\xF3w"}, {"K", "krak\xF3w"}};
  EXPECT_EQ(chosen, expected);
}

// The columns of ink a list item's text leaves on the drawn list: from the first to the last
// column of its rectangle with a pixel unlike the list's background; 0 when none.
int InkWidthOfItem(const QImage& drawn, const QRect& item, const QColor& background) {
  int first = -1, last = -1;
  for (int x = std::max(item.left(), 0); x <= std::min(item.right(), drawn.width() - 1); ++x)
    for (int y = std::max(item.top(), 0); y <= std::min(item.bottom(), drawn.height() - 1); ++y) {
      const QColor c = drawn.pixelColor(x, y);
      if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
              std::abs(c.blue() - background.blue()) > 96) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  return first < 0 ? 0 : last - first + 1;
}

// Every keyword is drawn whole, however much longer than the first it is: the ink of each entry
// on the list as drawn is as wide as the font's own measure of the word.
TEST(WordIndex, KeywordsAreDrawnWhole) {
  coursebuilder::WordIndexDef def;
  def.bookFileName = "LESSONS.NAV";
  def.pageTexts = {"a aboard about", "abbreviations comprehensively", "internationalisation of courses"};
  Session s(MakeCourse(coursebuilder::MakeWordIndexBytes(def)));
  int checked = 0;
  s.Act<CIndexDlg>([&](CIndexDlg& dlg) {
    dlg.show();
    QListWidget* list = dlg.KeywordList();
    list->clearSelection();
    dlg.FindEdit()->setFocus();
    QApplication::processEvents();
    const QFontMetrics metrics(list->font());
    const QColor background = list->palette().color(QPalette::Base);
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      list->scrollToItem(item);
      QApplication::processEvents();
      const QImage drawn = list->viewport()->grab().toImage();
      const QRect place = list->visualItemRect(item);
      const int ink = InkWidthOfItem(drawn, place, background);
      const int word = metrics.boundingRect(item->text()).width();
      EXPECT_NEAR(ink, word, 3) << item->text().toStdString() << " drawn in " << place.width() << " pixels";
      ++checked;
    }
    dlg.reject();
  });
  s.commands.OnEditFind();
  EXPECT_EQ(checked, 8);
}

// More keywords than the list shows at once: a scroll bar below the list brings the last column
// into view, where the last keyword is drawn.
TEST(WordIndex, TheLastColumnOfKeywordsScrollsIntoView) {
  coursebuilder::WordIndexDef def;
  def.bookFileName = "LESSONS.NAV";
  std::string words;
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b : {'a', 'e', 'o'}) words += std::string{' ', a, b, 'r', 'd', 'e', 'n'};
  def.pageTexts = {words};
  Session s(MakeCourse(coursebuilder::MakeWordIndexBytes(def)));
  bool checked = false;
  s.Act<CIndexDlg>([&](CIndexDlg& dlg) {
    dlg.show();
    QListWidget* list = dlg.KeywordList();
    list->clearSelection();
    QApplication::processEvents();
    ASSERT_EQ(list->count(), 78);
    QListWidgetItem* last = list->item(list->count() - 1);
    EXPECT_EQ(last->text(), "zorden");
    EXPECT_FALSE(list->viewport()->rect().contains(list->visualItemRect(last))) << "all columns fit: no test";
    QScrollBar* bar = list->horizontalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    const QRect place = list->visualItemRect(last);
    EXPECT_TRUE(list->viewport()->rect().contains(place));
    const QImage drawn = list->viewport()->grab().toImage();
    EXPECT_NEAR(InkWidthOfItem(drawn, place, list->palette().color(QPalette::Base)),
                QFontMetrics(list->font()).boundingRect(last->text()).width(), 3);
    checked = true;
    dlg.reject();
  });
  s.commands.OnEditFind();
  EXPECT_TRUE(checked);
}

TEST(WordIndex, ExportHtmlNamesTheBookAndLinksPagesByTheirHtmlNames) {
  Session s(MakeCourse());
  std::string offered, written;
  s.Act<CIndexDlg>([&](CIndexDlg& dlg) {
    offered = dlg.m_strHtmlPath;
    dlg.m_strHtmlPath = testenv::MakeTempDir("index-html") + "/index.htm";
    dlg.OnExportHtml();
    std::ifstream in(dlg.m_strHtmlPath, std::ios::binary);
    written.assign(std::istreambuf_iterator<char>(in), {});
  });
  s.commands.OnEditFind();
  CNavObjBase* book = s.Book("Lessons");
  ASSERT_NE(book, nullptr);
  std::string bookName = book->GetGuid().ToString(0, 0, 1) + ".htm";
  for (char& c : bookName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(offered, "/" + bookName);
  EXPECT_NE(written.find(" <head>\r\n<SCRIPT Language=\"JAVASCRIPT\">\r\n<!--// Hide from old browsers\r\n"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("//-->\r\n</SCRIPT>\r\n\r\n </head>"), std::string::npos) << written;
  // "cat" is on page 1, stored without a name of its own: the page file named ".htm".
  std::string pageName = book->GetPageFileName(0);
  pageName.replace(pageName.size() - 2, 2, "htm");
  EXPECT_NE(written.find("showIt('" + pageName + "')\">Welcome</a>"), std::string::npos) << written;
}

TEST(WordIndex, DisplayTakesTheFirstRowAndCloseReturnsNoPage) {
  Session s(MakeCourse());
  s.Show("Lessons", 3);
  s.Act<CIndexDlg>([&](CIndexDlg& dlg) {
    dlg.FindEdit()->setText("cat");
    dlg.OnDisplay();
  });
  s.commands.OnEditFind();
  EXPECT_EQ(s.Shown(), "Lessons/Welcome");
  EXPECT_EQ(s.host.marked, std::vector<std::string>{"cat"});

  const int goTos = s.host.goTos;
  s.Act<CIndexDlg>([&](CIndexDlg& dlg) {
    dlg.FindEdit()->setText("birds");
    EXPECT_EQ(dlg.TopicList()->rowCount(), 1);
    dlg.accept();  // Close
    EXPECT_EQ(dlg.m_nChosenPage, -1);
  });
  s.commands.OnEditFind();
  EXPECT_EQ(s.host.goTos, goTos);
  EXPECT_EQ(s.Shown(), "Lessons/Welcome");
}

// A page the view refuses to show (a test's question or certificate outside the test): Display
// leaves the page on show as it is, its text boxes asked to mark nothing.
TEST(WordIndex, DisplayOfAPageTheViewRefusesMarksNothing) {
  Session s(MakeCourse());
  s.Show("Lessons", 3);
  s.host.refused = 4;  // "Birds"
  s.Act<CIndexDlg>([&](CIndexDlg& dlg) {
    dlg.FindEdit()->setText("birds");
    dlg.OnDisplay();
  });
  s.commands.OnEditFind();
  EXPECT_EQ(s.Shown(), "Lessons/Dogs");
  EXPECT_TRUE(s.host.marked.empty()) << s.host.marked.front();
}

TEST(TableOfContents, DragAndDropChangesNothing) {
  Session s(MakeCourse());
  storagetest::MessageRecorder messages;
  s.Act<CTocDlg>([&](CTocDlg& dlg) {
    CAppTreeCtrl* tree = dlg.Tree();
    const std::vector<std::string> before = TreeLabels(tree);
    // A book names no page; a drop on the source or below it does nothing; a drop between
    // pages reaches Cut and Paste, which change nothing.
    dlg.DragAndDrop(FindItem(tree, "course\\Extra"), FindItem(tree, "course\\Lessons\\Welcome"));
    dlg.DragAndDrop(FindItem(tree, "course\\Lessons\\Animals"), FindItem(tree, "course\\Lessons\\Animals\\Cats"));
    dlg.DragAndDrop(FindItem(tree, "course\\Lessons\\Welcome"), FindItem(tree, "course\\Lessons\\Welcome"));
    dlg.DragAndDrop(FindItem(tree, "course\\Lessons\\Welcome"), FindItem(tree, "course\\Extra"));
    dlg.DragAndDrop(FindItem(tree, "course\\Lessons\\Welcome"), FindItem(tree, "course\\Extra\\First extra"));
    EXPECT_EQ(TreeLabels(tree), before);
    EXPECT_EQ(tree->GetItemPath(tree->currentItem(), '\\'), "course\\Extra\\First extra");
    dlg.reject();
  });
  s.commands.OnEditToc();
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Invalid Drag Object", "Invalid Drop Target"}));
  EXPECT_EQ(s.Book("Lessons")->GetPageCount(), 5);
  EXPECT_EQ(s.Shown(), "Lessons/Welcome");
}

TEST(WordIndex, FailuresGoNowhere) {
  // "a" on page 40, which the book does not have.
  auto record = [](int16_t ch, int32_t parent, int32_t lower, int32_t equal, int32_t higher) {
    corvane::ByteWriter w;
    w.i16le(ch);
    w.i32le(parent);
    w.i32le(lower);
    w.i32le(equal);
    w.i32le(higher);
    return w.str();
  };
  const std::string removedPage =
      record('a', -1, -1, 1, -1) + record(0, 0, -1, 2, -1) + record(40, -1, -1, -1, -1);
  const std::string cyclic = record('a', -1, 0, 1, -1) + record(0, 0, -1, -1, -1);
  // The words "a" to 300 letters, each on page 1: the index builder stores none over 255 bytes.
  std::string tooLong;
  for (int32_t k = 0; k < 300; ++k)
    tooLong += record('a', k > 0 ? 3 * k - 3 : -1, -1, 3 * k + 1, -1) +
               record(0, 3 * k, -1, 3 * k + 2, k + 1 < 300 ? 3 * k + 3 : -1) + record(1, -1, -1, -1, -1);
  struct Case {
    const char* name;
    std::string index;
    std::vector<std::string> messages;
  } cases[] = {
      {"no index", "none", {"Index has not been built."}},
      {"damaged index", cyclic, {kIndexDamagedText}},
      {"words over 255 bytes", tooLong, {kIndexDamagedText}},
      {"page that is gone", removedPage, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(MakeCourse(c.index));
    s.Show("Lessons", 3);
    storagetest::MessageRecorder messages;
    int acted = 0;
    s.Act<CIndexDlg>([&](CIndexDlg& dlg) {
      ++acted;
      dlg.OnDisplay();
    });
    s.commands.OnEditFind();
    EXPECT_EQ(messages.Texts(), c.messages);
    EXPECT_EQ(acted, c.messages.empty() ? 1 : 0);
    EXPECT_EQ(s.Shown(), "Lessons/Dogs");
    EXPECT_TRUE(s.host.marked.empty());
  }
}

TEST(WordIndex, FindDuringATestOffersToEndIt) {
  Session s(MakeCourse());
  s.host.testRunning = 1;
  s.host.queryEndTestAnswer = 0;
  int opened = 0;
  s.Act<CIndexDlg>([&](CIndexDlg& dlg) {
    ++opened;
    dlg.reject();
  });
  s.commands.OnEditFind();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(s.host.endTests, 0);
  EXPECT_EQ(s.host.testRunning, 1);
}

// ----- The dialogs over a page that acts by itself -------------------------------------------------

// A timed "next page" of the page, ticked as the page's one-second timer would tick it.
struct TimedNext {
  actiontest::RecordingView view;
  CEditor owner{&view, nullptr};
  CAction action;
  TimedNext() {
    action.m_pView = &view;
    action.m_pParentWnd = &owner;
    action.m_nActionId = 258;
    action.m_nStartTick = 1;
  }
  // The view's requests after n more ticks.
  actiontest::Log Tick(int n) {
    for (int i = 0; i < n; ++i) action.OnTick();
    return view.log;
  }
};

// Each dialog is opened by its command, something happens while it is up (inside), then the
// learner chooses a page in it as they would.
struct NavigationDialog {
  const char* name;
  std::function<void(Session&, const std::function<void()>&)> chooseAfter;
};

const std::vector<NavigationDialog>& NavigationDialogs() {
  static const std::vector<NavigationDialog> dialogs = {
      {"Table of Contents",
       [](Session& s, const std::function<void()>& inside) {
         s.Act<CTocDlg>([inside](CTocDlg& dlg) {
           inside();
           dlg.Tree()->setCurrentItem(FindItem(dlg.Tree(), "course\\Extra\\Second extra"));
           dlg.accept();
         });
         s.commands.OnEditToc();
       }},
      {"Index",
       [](Session& s, const std::function<void()>& inside) {
         s.Act<CIndexDlg>([inside](CIndexDlg& dlg) {
           dlg.FindEdit()->setText("dogs");
           inside();
           dlg.OnDisplay();
         });
         s.commands.OnEditFind();
       }},
      {"Bookmarks",
       [](Session& s, const std::function<void()>& inside) {
         s.Act<CBookMarkDlg>([inside](CBookMarkDlg& dlg) {
           dlg.OnAdd();
           inside();
           dlg.BookmarkList()->selectRow(0);
           dlg.OnGoto();
         });
         s.commands.OnEditBookmarks();
       }},
  };
  return dialogs;
}

// The page's timed actions stand still while any of these dialogs is up and go on when it closes.
TEST(NavigationDialogs, ThePagesTimedActionsStandStillWhileOneIsUp) {
  for (const NavigationDialog& dialog : NavigationDialogs()) {
    SCOPED_TRACE(dialog.name);
    Session s(MakeCourse());
    s.Show("Lessons", 3);
    TimedNext timed;
    timed.Tick(1);
    actiontest::Log inside;
    dialog.chooseAfter(s, [&] { inside = timed.Tick(5); });
    EXPECT_TRUE(inside.empty()) << "the page's timed action fired under the dialog";
    EXPECT_FALSE(CActionHold::IsHeld());
    EXPECT_EQ(timed.Tick(1), actiontest::Log{"view 32907"}) << "the count went on where it stood";
  }
}

// A course that closes while one of these dialogs is up (a timed close, another course opened in
// its place) takes its books along: what the learner then chooses in the dialog goes nowhere,
// and nothing of the closed course is read.
TEST(NavigationDialogs, ACourseClosedUnderOneIsNotRead) {
  for (const NavigationDialog& dialog : NavigationDialogs()) {
    for (const bool reopened : {false, true}) {
      SCOPED_TRACE(std::string(dialog.name) + (reopened ? ", the course opened again" : ", the course closed"));
      Session s(MakeCourse());
      s.Show("Lessons", 3);
      storagetest::MessageRecorder messages;
      const int goTos = s.host.goTos;
      dialog.chooseAfter(s, [&] {
        s.model.CloseCourse();
        if (reopened) s.model.OpenCourse(&s.doc);
      });
      EXPECT_EQ(s.Shown(), "none");
      EXPECT_EQ(s.host.goTos, goTos);
      EXPECT_EQ(s.model.GetBooks().GetSize(), reopened ? 2 : 0);
      EXPECT_TRUE(messages.Texts().empty());
    }
  }
}

// The chooser use of the table of contents gives nothing when its course closed meanwhile, and
// leaves the current book of the course that took its place as it is.
TEST(TableOfContents, TheChooserUseGivesNothingOfAClosedCourse) {
  Session s(MakeCourse());
  s.Act<CTocDlg>([&](CTocDlg& dlg) {
    EXPECT_TRUE(CActionHold::IsHeld());
    s.model.CloseCourse();
    s.model.OpenCourse(&s.doc);
    s.model.GetBooks().SetCurrentBook(s.Book("Extra"));
    dlg.Tree()->setCurrentItem(FindItem(dlg.Tree(), "course\\Lessons\\Animals\\Cats"));
    dlg.accept();
  });
  int32_t bookId = 7;
  CGuid guid = s.Book("Lessons")->GetPageGuid(0);
  const CGuid asked = guid;
  std::string title = "unchanged";
  EXPECT_EQ(s.commands.OnViewToc(bookId, guid, title), 0);
  EXPECT_EQ(bookId, 7);
  EXPECT_TRUE(guid == asked);
  EXPECT_EQ(title, "unchanged");
  EXPECT_EQ(s.model.GetBooks().GetCurrentBook(), s.Book("Extra"));
}

}  // namespace
