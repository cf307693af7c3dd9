/*
 * The real forms are driven without a user, and their results, messages and members are compared
 * with tables of cases. The book's backslash test runs the dialog modally on scripted answers; the
 * other tests initialise a form directly, change or click its controls and look at the outcome.
 * Options and starting values have to be set before EnsureInitialized, because the form reads them
 * while it starts, so each table row gets a fresh dialog.
 */
#include "shell/AttributeDlgs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "platform/MessageBox.h"
#include "platform/qt/Dialogs.h"
#include "resources/Resource.h"
#include "shell/CourseOpsTemplates.h"
#include "shell/ShellTestSupport.h"

namespace {

struct Outcome {
  int result;
  std::vector<std::string> messages;
};

// The answers must be in place before RunModal, which returns only when the dialog has ended. The
// messages are picked out while the capture object still exists.
template <class Dialog>
Outcome RunDialog(Dialog& dlg, const char* answers) {
  shelltest::AutoAnswer a(answers);
  shelltest::Answered answered;
  const int result = platform::RunModal(dlg);
  return {result, answered.Lines("message: ")};
}

TEST(BookAttrDlg, NamesWithABackslashAreRefused) {
  struct Case {
    const char* typed;
    int result;
    const char* message;  // null: none
  };
  const Case cases[] = {
      {"Introduction", platform::kIdOk, nullptr},
      {"Part\\Two", platform::kIdCancel, "Book names can not use the '\\' character."},
      {"\\Start", platform::kIdCancel, "Book names can not use the '\\' character."},
  };
  for (const Case& c : cases) {
    CBookAttrDlg dlg;
    // A starting name unlike any typed one, so the comparisons below show that the exchange
    // replaced it.
    dlg.m_strBookName = "MAIN";
    // The typed name; when it is refused the message takes OK and the dialog Cancel.
    const Outcome out = RunDialog(dlg, (std::string("text=") + c.typed + ",ok,cancel").c_str());
    // An accepted name ends the dialog with kIdOk and leaves the remaining answers unused; a
    // refused one needs them, which is why its result is kIdCancel.
    EXPECT_EQ(out.result, c.result) << c.typed;
    if (c.message) {
      // ASSERT rather than EXPECT, because the next line indexes the first message.
      ASSERT_EQ(out.messages.size(), 1u) << c.typed;
      EXPECT_NE(out.messages[0].find(c.message), std::string::npos) << out.messages[0];
      EXPECT_EQ(dlg.m_strBookName, c.typed);  // the values stay as typed
    } else {
      EXPECT_TRUE(out.messages.empty());
      EXPECT_EQ(dlg.m_strBookName, c.typed);
    }
  }
}

TEST(BookAttrDlg, StartShowsTheNameAndTheNewBookCaption) {
  CBookAttrDlg dlg;
  // Ten characters more than CBookAttrDlg::kMaxName; the test looks at the limit the exchange
  // gives the edit field, not at the resulting text.
  dlg.m_strBookName = std::string(50, 'x');
  dlg.m_bNewBook = 1;
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.GetWindowText(), "New Book Attributes.");
  EXPECT_EQ(dlg.Item<QLineEdit>(res::IDC_BOOK_NAME)->maxLength(), 40);
  // The hidden controls stay hidden and off.
  for (int id : {res::IDC_ATTR_HIDDEN, res::IDC_BOOK_TECH_INFO}) {
    EXPECT_TRUE(dlg.GetDlgItem(id)->isHidden()) << id;
    EXPECT_FALSE(dlg.GetDlgItem(id)->isEnabled()) << id;
  }
  // With m_bNewBook left at 0 the caption is not replaced.
  CBookAttrDlg plain;
  plain.EnsureInitialized();
  EXPECT_EQ(plain.GetWindowText(), "Edit Book Attributes");
}

TEST(PageAttrDlg, OkChecksTheNames) {
  struct Case {
    const char* chapter;
    const char* page;
    const char* message;  // null: accepted
  };
  // The row with both names empty pins the order of the checks: the chapter name comes first and
  // only one message appears.
  const Case cases[] = {
      {"", "Page", "Invalid Chapter Name"},
      {"Chapter", "", "Invalid Page Name"},
      {"", "", "Invalid Chapter Name"},
      {"Basics\\One", "Page", "Names can not use the '\\' character."},
      {"Basics", "\\Page", "Names can not use the '\\' character."},
      {"   ", "Page", nullptr},  // blanks are a name
      {"Basics", "Welcome", nullptr},
  };
  for (const Case& c : cases) {
    CPageAttrDlg dlg;
    dlg.EnsureInitialized();
    // The texts are set after the start, which would otherwise overwrite them with the members'
    // defaults.
    dlg.SetDlgItemText(res::IDC_ATTR_CHAPTER_NAME, c.chapter);
    dlg.SetDlgItemText(res::IDC_ATTR_PAGE_NAME, c.page);
    shelltest::AutoAnswer a("default");
    shelltest::Answered answered;
    // A known result of 0 beforehand lets the test tell a refused OK, which leaves it alone, from
    // an accepted one, which sets kIdOk.
    dlg.setResult(0);
    dlg.accept();
    const auto messages = answered.Lines("message: ");
    SCOPED_TRACE(std::string(c.chapter) + " / " + c.page);
    if (c.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
      EXPECT_EQ(dlg.result(), 0);  // still open
    } else {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(dlg.result(), platform::kIdOk);
      EXPECT_EQ(dlg.m_strChapterName, c.chapter);
      EXPECT_EQ(dlg.m_strPageName, c.page);
    }
  }
}

TEST(PageAttrDlg, OptionsDecideWhatCanBeChanged) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; it takes the
    // PageAttrValues part of the dialog.
    void (*set)(PageAttrValues&);
    bool cancel, makeFirst, chapterBox, chapterChecked, chapterName, pageName;
  };
  // After the setter, the columns are Cancel, Make First, Chapter enabled, Chapter checked,
  // chapter name and page name. The forced row has Chapter checked but the name closed, and the
  // last row the reverse, since at the start the name field follows its own option and not the
  // box.
  const Case cases[] = {
      {"defaults", [](PageAttrValues&) {}, true, false, true, false, false, true},
      {"chapter start", [](PageAttrValues& v) { v.m_bChapterStart = 1; }, true, false, false, true, false, true},
      {"chapter forced", [](PageAttrValues& v) { v.m_bChapterForced = 1; }, true, false, true, true, false, true},
      {"fixed chapter", [](PageAttrValues& v) { v.m_bChapterChangeable = 0; }, true, false, false, false, false, true},
      {"no cancel, names open",
       [](PageAttrValues& v) {
         v.m_bCancelAllowed = 0;
         v.m_bChapterNameEditable = 1;
         v.m_bPageNameEditable = 0;
         v.m_bMakeFirstAllowed = 1;
       },
       false, true, true, false, true, false},
  };
  for (const Case& c : cases) {
    CPageAttrDlg dlg;
    c.set(dlg);
    dlg.EnsureInitialized();
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dlg.GetDlgItem(res::IDCANCEL)->isEnabled(), c.cancel);
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_ATTR_MAKE_FIRST)->isEnabled(), c.makeFirst);
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_ATTR_CHAPTER)->isEnabled(), c.chapterBox);
    EXPECT_EQ(dlg.Item<QCheckBox>(res::IDC_ATTR_CHAPTER)->isChecked(), c.chapterChecked);
    // The member has to agree with the box right after the start, before any save.
    EXPECT_EQ(dlg.m_bChapter, c.chapterChecked ? 1 : 0);
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_ATTR_CHAPTER_NAME)->isEnabled(), c.chapterName);
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_ATTR_PAGE_NAME)->isEnabled(), c.pageName);
    // Auto-Generate shares the page name's option, hence the same column.
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_ATTR_AUTO_NAME)->isEnabled(), c.pageName);
    EXPECT_EQ(dlg.GetDlgItemText(res::IDC_ATTR_PAGE_NAME), "Page Name");
    EXPECT_EQ(dlg.GetDlgItemText(res::IDC_ATTR_CHAPTER_NAME), "Chapter Name");
  }
  CPageAttrDlg fresh;
  fresh.m_bNewPage = 1;
  fresh.EnsureInitialized();
  EXPECT_EQ(fresh.GetWindowText(), "New Page Attributes");
}

TEST(PageAttrDlg, UncheckingChapterPutsTheStoredNameBack) {
  CPageAttrDlg dlg;
  dlg.m_strChapterName = "Basics";
  dlg.EnsureInitialized();
  auto* chapter = dlg.Item<QCheckBox>(res::IDC_ATTR_CHAPTER);
  // click() is used because it emits clicked, which the form's rule depends on; setChecked() alone
  // would emit only toggled.
  chapter->click();  // checked: the name can be edited
  EXPECT_TRUE(dlg.GetDlgItem(res::IDC_ATTR_CHAPTER_NAME)->isEnabled());
  // This text reaches only the control. The member still holds "Basics", which is what the next
  // click puts back.
  dlg.SetDlgItemText(res::IDC_ATTR_CHAPTER_NAME, "Edited");
  chapter->click();  // unchecked: the edit is undone
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_ATTR_CHAPTER_NAME)->isEnabled());
  EXPECT_EQ(dlg.GetDlgItemText(res::IDC_ATTR_CHAPTER_NAME), "Basics");
}

TEST(PageAttrDlg, MakeFirstChecksChapter) {
  struct Case {
    int32_t chapterStart;
    bool nameOpen;
  };
  // Making a chapter start first keeps its name fixed.
  for (const Case& c : {Case{0, true}, Case{1, false}}) {
    CPageAttrDlg dlg;
    dlg.m_bMakeFirstAllowed = 1;
    dlg.m_bChapterStart = c.chapterStart;
    dlg.EnsureInitialized();
    dlg.Item<QCheckBox>(res::IDC_ATTR_MAKE_FIRST)->click();
    EXPECT_TRUE(dlg.Item<QCheckBox>(res::IDC_ATTR_CHAPTER)->isChecked());
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_ATTR_CHAPTER_NAME)->isEnabled(), c.nameOpen) << c.chapterStart;
  }
}

TEST(PageName, PropertyPageChecksNamesWhenLeft) {
  // Declared before the page, so that it outlives the page created in it.
  QWidget host;
  CPageName page;
  ASSERT_TRUE(page.Create(&host));
  EXPECT_EQ(page.GetCaption(), "Name");
  page.SetDlgItemText(res::IDC_ATTR_PAGE_NAME, "");
  {
    // The inner block ends the scripted answers and the capture before the second attempt, which
    // should need no answer.
    shelltest::AutoAnswer a("default");
    shelltest::Answered answered;
    EXPECT_EQ(page.OnKillActive(), 0);
    const auto messages = answered.Lines("message: ");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Invalid Page Name"), std::string::npos);
  }
  page.SetDlgItemText(res::IDC_ATTR_PAGE_NAME, "Welcome");
  page.Item<QCheckBox>(res::IDC_ATTR_HIDDEN)->setChecked(true);
  // The chapter name was never touched; its default "Chapter Name" is not empty and passes the
  // check.
  EXPECT_EQ(page.OnKillActive(), 1);
  EXPECT_EQ(page.m_strPageName, "Welcome");
  EXPECT_EQ(page.m_bHidden, 1);
}

}  // namespace
