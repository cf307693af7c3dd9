/*
 * Drives the function-button sheet and nine of its ten pages, partly through a whole sheet and
 * partly through single pages standing alone. A page is given its members first, then
 * EnsureInitialized fills the controls from them; the test edits controls, and OnKillActive moves
 * the values back or refuses with 0. Inside a sheet the action id comes from the sheet, while a
 * lone page uses its own m_nActionId. Message boxes are captured as text, so a refusal is checked
 * by both its return value and its wording. The sheet's registered pages are static state shared
 * between tests, which is why they are cleared whenever a sheet starts or ends.
 */
#include "richtext/qt/FunctionButtonSheet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <cstdlib>
#include <set>

#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/AppTabCtrl.h"
#include "foundation/qt/AppTreeCtrl.h"
#include "foundation/qt/testing/DialogTesting.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/MessageBox.h"
#include "resources/ButtonEditorIds.h"
#include "richtext/NativeReader.h"
#include "richtext/qt/Ter.h"
#include "storage/ModelTestSupport.h"
#include "storage/PmtFile.h"
#include "testsupport/TestEnv.h"

namespace {

// Message boxes answered OK and their texts kept.
class SheetMessages {
 public:
  SheetMessages() {
    // The presenter keeps a pointer to this object, so the object has to stay in place and alive
    // for as long as boxes can appear. Each box is answered at once, so no test waits for a user.
    platform::SetMessageBoxPresenter([this](const platform::MessageBoxRequest& r) {
      texts.push_back(r.text);
      return platform::kIdOk;
    });
  }
  std::vector<std::string> texts;

 private:
  testing_support::CapturedMessages m_scope;  // made first: the presenter above replaces its own
};

// A course of the given entries, opened.
void OpenFixtureCourse(CPmtFile& course, const std::vector<std::pair<std::string, std::string>>& entries) {
  // ASSERT macros need a function returning void, and a failing one leaves only this helper: the
  // calling test is marked failed but runs on. The order is fixed, since the entries must be in
  // the builder before the file is written, and the file must be open before its tables are
  // loaded.
  coursebuilder::CourseBuilder builder;
  for (const auto& [name, bytes] : entries) ASSERT_TRUE(builder.AddSubfile(name, bytes));
  const std::string path = modeltest::WriteCourse(builder);
  ASSERT_TRUE(course.OpenFile(path, 0));
  ASSERT_TRUE(course.LoadTables());
}

// What a page says when it is set up without a course.
template <class Page>
std::vector<std::string> MessagesWithoutACourse() {
  // The messages object comes before the page, so that boxes raised while the page is set up are
  // already captured. m_pmtData keeps its null default here, which is the condition the page
  // reports.
  SheetMessages messages;
  Page page;
  page.EnsureInitialized();
  return messages.texts;
}

// The ten pages, each made by its class name, in tab order.
std::vector<std::unique_ptr<CFunctBtnPage>> MakeAllPages() {
  std::vector<std::unique_ptr<CFunctBtnPage>> pages;
  for (const richtext::ButtonEditorPageRow& row : richtext::ButtonEditorPages())
    pages.push_back(CreateButtonEditorPage(row.className));
  return pages;
}

// Holds a sheet together with the pages it shows. The sheet is given raw pointers, so pages is
// declared first: it is built before the sheet and destroyed after it. The action id is set before
// the pages are added, so they find it when they are initialized. Pages must be registered after
// this object is made, because constructing the sheet clears the registrations.
struct Sheet {
  explicit Sheet(int32_t actionId) : pages(MakeAllPages()), sheet("Function Button", nullptr) {
    sheet.SetActionId(actionId);
    for (auto& page : pages) sheet.AddPage(page.get());
  }
  // Runs before the members are destroyed, so the static pointers are emptied while the pages they
  // may point to still exist.
  ~Sheet() { CSheetFunctBtn::s_registered = {}; }
  std::vector<std::unique_ptr<CFunctBtnPage>> pages;
  CSheetFunctBtn sheet;
};

// Class names, template ids and captions are compared with the rows of the page table, so table
// and factory must change together. The name match is exact: a lower-case spelling gives null, and
// so does the sheet's own class name.
TEST(FunctionButtonSheet, PagesAreMadeByTheirClassNamesOnly) {
  const auto pages = MakeAllPages();
  ASSERT_EQ(pages.size(), 10u);
  for (size_t i = 0; i < pages.size(); ++i) {
    ASSERT_NE(pages[i], nullptr) << i;
    EXPECT_STREQ(pages[i]->GetRuntimeClassName(), richtext::ButtonEditorPages()[i].className);
    EXPECT_EQ(pages[i]->GetPageId(), static_cast<uint32_t>(richtext::ButtonEditorPages()[i].templateId));
    EXPECT_EQ(pages[i]->GetCaption(), richtext::ButtonEditorPages()[i].caption);
  }
  EXPECT_EQ(CreateButtonEditorPage("CSheetFunctBtn"), nullptr);
  EXPECT_EQ(CreateButtonEditorPage("cpagefunctbtntoc"), nullptr);
}

// Icon 1 marks a valid tab and icon 0 an invalid one. The first tab is outside this scheme and
// shows 0, because SetActionId handles only the tabs from the second on.
TEST(FunctionButtonSheet, TenTabsWithIconsAndAScreenshot) {
  SheetMessages messages;
  dialog_testing::SkinLoaded skin(true);
  Sheet s(258);
  s.sheet.EnsureInitialized();
  s.sheet.show();
  CAppTabCtrl* tabs = s.sheet.TabControl();
  ASSERT_EQ(tabs->GetItemCount(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(tabs->GetItemText(i), richtext::ButtonEditorPages()[static_cast<size_t>(i)].caption);
  ASSERT_EQ(s.sheet.TabIcons().size(), 2u);
  EXPECT_EQ(s.sheet.TabIcons()[0].width(), 15);
  // Nothing registers the pages, so every tab from the second on counts as valid.
  EXPECT_EQ(tabs->GetItemImage(0), 0);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(tabs->GetItemImage(i), 1) << i;
  EXPECT_LT(tabs->GetItemRect(9).right(), tabs->width()) << "the tab row stays whole";
  EXPECT_EQ(dialog_testing::ClippedTexts(&s.sheet), std::vector<std::string>{});
  const QImage shot = s.sheet.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // Pictures are written only when the environment names a folder; a normal run skips this block.
  // The loop starts at 1 because the first picture already shows page 0.
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(demo) + "/function-button-sheet.png")));
    // Each page once, as its tab shows it.
    for (int i = 1; i < 10; ++i) {
      ASSERT_TRUE(s.sheet.SetActivePage(i));
      EXPECT_TRUE(s.sheet.grab().save(
          QString::fromStdString(std::string(demo) + "/function-button-sheet-" + std::to_string(i) + ".png")));
    }
  }
}

TEST(FunctionButtonSheet, RegisteredPagesSetTheirTabsIcons) {
  SheetMessages messages;
  Sheet s(-1);
  s.sheet.EnsureInitialized();
  // Registration has to follow the construction of the sheet, which empties these slots. Setting a
  // slot changes no icon by itself; the SetActionId calls below do that.
  CSheetFunctBtn::s_registered.jumpPage = s.pages[1].get();
  CSheetFunctBtn::s_registered.media = s.pages[2].get();
  CSheetFunctBtn::s_registered.external = s.pages[7].get();
  CAppTabCtrl* tabs = s.sheet.TabControl();
  struct Case {
    int32_t id;
    int jump, media, external;
  };
  // Each row gives an id and the icons expected on tabs 1, 2 and 7. Id 4 is served by the media
  // page alone, so the row reads 0, 1, 0; id 0 lights only the jump page and id 20 only the
  // external one. Id -2, the value for no selection, suits none of the three.
  for (const Case c : {Case{4, 0, 1, 0}, Case{0, 1, 0, 0}, Case{20, 0, 0, 1}, Case{-2, 0, 0, 0}}) {
    s.sheet.SetActionId(c.id);
    EXPECT_EQ(s.sheet.GetActionId(), c.id);
    EXPECT_EQ(tabs->GetItemImage(1), c.jump) << c.id;
    EXPECT_EQ(tabs->GetItemImage(2), c.media) << c.id;
    EXPECT_EQ(tabs->GetItemImage(7), c.external) << c.id;
    EXPECT_EQ(tabs->GetItemImage(3), 1) << "an unregistered tab counts as valid";
  }
}

// Both the constructor and the destructor of a sheet empty the slots. The page is declared outside
// the inner block, so it outlives the sheet and the pointer stays valid throughout. Any page fits
// any slot, which is why a jump page can stand in the media slot.
TEST(FunctionButtonSheet, ASheetStartsAndEndsWithNoPageRegistered) {
  CPageFunctBtnToc jump;
  CSheetFunctBtn::s_registered.jumpPage = &jump;
  {
    CSheetFunctBtn sheet("Function Button", nullptr);
    EXPECT_EQ(sheet.GetActionId(), -1);
    EXPECT_EQ(CSheetFunctBtn::s_registered.jumpPage, nullptr);
    CSheetFunctBtn::s_registered.media = &jump;
  }
  EXPECT_EQ(CSheetFunctBtn::s_registered.media, nullptr);
}

TEST(FunctionButtonSheet, FunctionPageListsTheTableAndHandsItsChoiceToTheSheet) {
  SheetMessages messages;
  Sheet s(516);
  s.sheet.EnsureInitialized();
  auto* function = static_cast<CPageFunctBtnFunction*>(s.pages[0].get());
  CAppTreeCtrl* tree = function->Tree();
  ASSERT_NE(tree, nullptr);
  int leaves = 0;
  std::set<std::string> categories;
  // Categories are the top-level items and actions are their children, so counting children counts
  // the actions: 27 under seven categories.
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    categories.insert(tree->GetItemText(tree->topLevelItem(i)));
    leaves += tree->topLevelItem(i)->childCount();
  }
  EXPECT_EQ(leaves, 27);
  EXPECT_EQ(categories, (std::set<std::string>{"Navigation", "Media", "Course Functions", "Text", "Testing", "General", "Web"}));
  // The tree opens on the sheet's action: id 516 is found under Testing, and the path joins
  // category and item with a backslash.
  EXPECT_EQ(tree->GetPath(tree->currentItem()), "Testing\\Link to an answer");
  EXPECT_EQ(function->SelectedActionId(), 516);
  EXPECT_TRUE(function->GetDlgItem(res::IDC_FB_FUNCTION_LIST)->isHidden());
  // Choosing "Play audio file" makes it the sheet's action.
  QTreeWidgetItem* media = tree->findItems("Media", Qt::MatchExactly).front();
  // The choice reaches the sheet as soon as it is made, without leaving the page.
  tree->setCurrentItem(media->child(0));
  EXPECT_EQ(s.sheet.GetActionId(), 4);
  // In Qt, clearing the selection leaves the current item where it was. The page must therefore
  // follow the selection, not the current item, or the sheet would keep id 4 here instead of
  // getting -2.
  tree->clearSelection();
  EXPECT_EQ(s.sheet.GetActionId(), -2) << "nothing selected";
  // The other pages follow the sheet's id when they are shown.
  tree->setCurrentItem(media->child(0));
  // Showing a page applies the sheet's present id to its controls. With id 4 the media box is
  // enabled on page 2, while the target box on page 7 is disabled.
  s.sheet.SetActivePage(2);
  EXPECT_TRUE(s.pages[2]->GetDlgItem(res::IDC_FB_MEDIA_FILE)->isEnabled());
  s.sheet.SetActivePage(7);
  EXPECT_FALSE(s.pages[7]->GetDlgItem(res::IDC_FB_TARGET)->isEnabled());
}

TEST(FunctionButtonSheet, TimingRefusesValuesOutsideItsRangeAndEnablesByCapability) {
  SheetMessages messages;
  CPageFunctBtnTiming timing;
  // Without a sheet the page takes its id from this member, and the test calls OnSetActive itself
  // because no tab change does it.
  timing.m_nActionId = 0;
  timing.EnsureInitialized();
  timing.OnSetActive();
  EXPECT_TRUE(timing.GetDlgItem(res::IDC_FB_START)->isEnabled());
  EXPECT_FALSE(timing.GetDlgItem(res::IDC_FB_DURATION)->isEnabled());
  EXPECT_FALSE(timing.GetDlgItem(res::IDC_FB_RESET)->isEnabled());
  EXPECT_EQ(timing.GetDlgItemText(res::IDC_FB_START), "-1");
  struct Case {
    const char* typed;
    BOOL accepted;
    int32_t stored;
    const char* message;
  };
  // The range includes both ends, so 7200 is taken while 7201 and -2 fall just outside it. Text
  // that is not a number gets a different message from a number out of range, and blanks around a
  // number are ignored.
  const Case cases[] = {
      {"7201", 0, -1, "Please enter an integer between -1 and 7200."},
      {"-2", 0, -1, "Please enter an integer between -1 and 7200."},
      {"soon", 0, -1, "Please enter an integer."},
      {"7200", 1, 7200, nullptr},
      {" 30 ", 1, 30, nullptr},
  };
  for (const Case& c : cases) {
    messages.texts.clear();
    // Put back to -1 each time, so that a refused entry can be seen to leave the member alone and
    // no earlier accepted value is mistaken for it.
    timing.m_nStart = -1;
    timing.SetDlgItemText(res::IDC_FB_START, c.typed);
    EXPECT_EQ(timing.OnKillActive(), c.accepted) << c.typed;
    EXPECT_EQ(timing.m_nStart, c.stored) << c.typed;
    EXPECT_EQ(messages.texts, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.typed;
  }
  timing.m_nActionId = 4;
  timing.m_bStartFixed = 1;
  // Called again so that the new id and the fixed-start flag take effect. Duration is now open
  // while start is closed, the reverse of what id 0 gave.
  timing.OnSetActive();
  EXPECT_FALSE(timing.GetDlgItem(res::IDC_FB_START)->isEnabled());
  EXPECT_TRUE(timing.GetDlgItem(res::IDC_FB_DURATION)->isEnabled());
  EXPECT_FALSE(timing.GetDlgItem(res::IDC_FB_RESET)->isEnabled());
}

TEST(FunctionButtonSheet, ButtonFaceExchangesItsRecordAndChecksItsPictures) {
  SheetMessages messages;
  CPmtFile course;
  // The entry holds just two bytes, so the face check passes for a name found in the course,
  // without needing a complete picture behind it.
  OpenFixtureCourse(course, {{"FACE.BMP", "BM"}});

  CPageFunctBtnSize face;
  face.m_nActionId = 258;
  face.m_pmtData = &course;
  face.m_button.m_nWidth = 80;
  face.m_button.m_nBorder = 3;  // outline
  face.m_button.m_strFaceImage = "FACE.BMP";
  face.m_button.m_strCaption = "Next";
  face.EnsureInitialized();
  EXPECT_EQ(messages.texts, std::vector<std::string>{});
  EXPECT_TRUE(face.GetDlgItem(res::IDC_FB_ROLLOVER_IMAGE)->isHidden());
  EXPECT_TRUE(face.GetDlgItem(res::IDC_FB_ROLLOVER_BROWSE)->isHidden());
  EXPECT_TRUE(face.Item<QAbstractButton>(res::IDC_FB_BORDER_OUTLINE)->isChecked());
  EXPECT_EQ(face.Item<QLineEdit>(res::IDC_FB_CAPTION)->maxLength(), 40);
  EXPECT_EQ(face.GetDlgItemText(res::IDC_FB_WIDTH), "80");
  // The border buttons stand for stored numbers: outline is 3 and sunken is 2, so this click must
  // turn m_nBorder from 3 into 2 on leaving.
  face.Item<QAbstractButton>(res::IDC_FB_BORDER_SUNKEN)->setChecked(true);
  face.SetDlgItemText(res::IDC_FB_HEIGHT, "640");
  EXPECT_EQ(face.OnKillActive(), 1);
  EXPECT_EQ(face.m_button.m_nBorder, 2);
  EXPECT_EQ(face.m_button.m_nHeight, 640);
  EXPECT_EQ(face.m_button.m_strFaceImage, "FACE.BMP") << "a course entry is kept";

  // A name absent from the course is refused, and both the member and the box are emptied. The
  // rejected name therefore cannot raise its message again, and the width check below gets only
  // its own.
  face.SetDlgItemText(res::IDC_FB_FACE_IMAGE, "GONE.BMP");
  EXPECT_EQ(face.OnKillActive(), 0);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Invalid media file specified for button face."});
  EXPECT_EQ(face.m_button.m_strFaceImage, "");
  EXPECT_EQ(face.GetDlgItemText(res::IDC_FB_FACE_IMAGE), "");

  messages.texts.clear();
  // One below the lowest width allowed, 10.
  face.SetDlgItemText(res::IDC_FB_WIDTH, "9");
  EXPECT_EQ(face.OnKillActive(), 0);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Please enter an integer between 10 and 640."});
  course.Close();
  EXPECT_EQ(MessagesWithoutACourse<CPageFunctBtnSize>(), std::vector<std::string>{"CPageFunctBtnSize.m_pmtData == NULL"});
}

TEST(FunctionButtonSheet, MediaAndTestPagesReadTheCourse) {
  SheetMessages messages;
  CPmtFile course;
  // The two tests differ in line ending and in the case of their extension, and both must be
  // listed. The title shown is the line after the [Test] heading.
  OpenFixtureCourse(course, {{"TONE.WAV", "RIFF"}, {"FINAL.TST", "[Test]\r\nFinal Exam\r\n"}, {"quiz.tst", "[Test]\nFirst Quiz\n"}});

  CPageFunctBtnSelMedia media;
  media.m_nActionId = 4;
  media.m_pmtData = &course;
  media.m_strMedia = "TONE.WAV";
  media.EnsureInitialized();
  EXPECT_EQ(media.Item<QLineEdit>(res::IDC_FB_MEDIA_FILE)->maxLength(), 256);
  EXPECT_EQ(media.OnKillActive(), 1);
  media.SetDlgItemText(res::IDC_FB_MEDIA_FILE, "missing.wav");
  EXPECT_EQ(media.OnKillActive(), 0) << "the page stays";
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Media file not found."});

  CPageFunctBtnTest test;
  test.m_pmtData = &course;
  test.m_strTest = "quiz.tst";
  test.EnsureInitialized();
  CAppListCtrl* list = test.List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Name of the Test");
  EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "File Name");
  ASSERT_EQ(list->rowCount(), 2);
  // Collected in a set because the order of the rows is not part of what is checked.
  std::set<std::pair<std::string, std::string>> rows;
  for (int r = 0; r < 2; ++r) rows.insert({list->GetItemText(r, 0), list->GetItemText(r, 1)});
  EXPECT_EQ(rows, (std::set<std::pair<std::string, std::string>>{{"Final Exam", "FINAL.TST"}, {"First Quiz", "quiz.tst"}}));
  ASSERT_FALSE(list->selectedItems().isEmpty());
  EXPECT_EQ(list->GetItemText(list->selectedItems().front()->row(), 1), "quiz.tst");
  // The folder prefix is joined to the chosen file name on leaving: "tests\" and "FINAL.TST" give
  // "tests\FINAL.TST". The row is looked up by file name, since its position is not assumed.
  test.m_strFolder = "tests\\";
  list->selectRow(list->GetItemText(0, 1) == "FINAL.TST" ? 0 : 1);
  EXPECT_EQ(test.OnKillActive(), 1);
  EXPECT_EQ(test.m_strTest, "tests\\FINAL.TST");
  course.Close();
  EXPECT_EQ(MessagesWithoutACourse<CPageFunctBtnTest>(), std::vector<std::string>{"m_pmtData == NULL"});
}

// The scope number picks the radio button when the page is set up, 2 being chapter, and is read
// back on leaving, where page gives 3. Browsing with a null m_pCorvaneView only shows the message.
TEST(FunctionButtonSheet, JumpPageWithoutAViewSaysSo) {
  SheetMessages messages;
  CPageFunctBtnToc jump;
  jump.m_nScope = 2;
  jump.m_strBookName = "Book One";
  jump.EnsureInitialized();
  EXPECT_TRUE(jump.Item<QAbstractButton>(res::IDC_FB_SCOPE_CHAPTER)->isChecked());
  EXPECT_EQ(jump.GetDlgItemText(res::IDC_FB_BOOK_NAME), "Book One");
  jump.Item<QAbstractButton>(res::IDC_FB_BROWSE)->click();
  EXPECT_EQ(messages.texts, std::vector<std::string>{"m_pCorvaneView is NULL!\nImplementation of this feature is incomplete."});
  jump.Item<QAbstractButton>(res::IDC_FB_SCOPE_PAGE)->setChecked(true);
  EXPECT_EQ(jump.OnKillActive(), 1);
  EXPECT_EQ(jump.m_nScope, 3);
}

TEST(FunctionButtonSheet, ExternalBrowseOffersProgramsOrCourses) {
  CPageFunctBtnExe exe;
  std::string filter, initial, current;
  // Takes the place of the file dialog, so no window opens. It records what it was offered in
  // locals caught by reference, and returns a path as if the user had chosen it. Id 20 must lead
  // to the VCC filter and the matching initial name.
  exe.m_chooseFile = [&](const richtext::BrowseChoice& choice, const std::string& now) {
    filter = choice.filter, initial = choice.initialName, current = now;
    return std::string("/opt/courses/next.vcc");
  };
  exe.m_nActionId = 20;
  exe.m_strTarget = "old.vcc";
  exe.EnsureInitialized();
  EXPECT_EQ(exe.Item<QLineEdit>(res::IDC_FB_TARGET)->maxLength(), 255);
  exe.Item<QAbstractButton>(res::IDC_FB_BROWSE)->click();
  EXPECT_EQ(filter, "VCC Files (*.vcc)|*.vcc|All Files (*.*)|*.*|");
  EXPECT_EQ(initial, "*.vcc");
  EXPECT_EQ(current, "old.vcc");
  EXPECT_EQ(exe.GetDlgItemText(res::IDC_FB_TARGET), "/opt/courses/next.vcc");
  // An empty result means the dialog was cancelled, so the path from the first click must remain.
  exe.m_chooseFile = [](const richtext::BrowseChoice&, const std::string&) { return std::string(); };
  exe.Item<QAbstractButton>(res::IDC_FB_BROWSE)->click();
  EXPECT_EQ(exe.GetDlgItemText(res::IDC_FB_TARGET), "/opt/courses/next.vcc") << "cancel keeps the box";
}

TEST(FunctionButtonSheet, AnswerPageListsNamedQuestionsAndTakesTheStoredAnswer) {
  CPageFunctBtnMCLink link;
  // The second question has no name and is left out of the list, so list rows and vector positions
  // differ: Q3 is at index 2 here but at row 1 on the page. Each answer pairs the text shown with
  // the text stored.
  link.m_questions = {
      {"Q1", "Multiple Choice", {{"Red", "R"}, {"Blue", "B"}}},
      {"", "True/False", {{"True", "T"}}},
      {"Q3", "True/False", {{"True", "T"}, {"False", "F"}}},
  };
  link.m_strLinkQuestion = "Q3";
  link.m_strLinkAnswer = "F";
  link.EnsureInitialized();
  auto* questions = link.Item<QListWidget>(res::IDC_FB_QUESTIONS);
  auto* answers = link.Item<QListWidget>(res::IDC_FB_ANSWERS);
  ASSERT_EQ(questions->count(), 2);
  EXPECT_EQ(questions->item(0)->text(), "Q1\tMultiple Choice");
  EXPECT_EQ(questions->currentRow(), 1);
  ASSERT_EQ(answers->count(), 2);
  // The stored text "F" matches the second answer of Q3, so row 1 is selected, although the list
  // shows "False".
  EXPECT_EQ(answers->currentRow(), 1);
  EXPECT_FALSE(link.GetDlgItem(res::IDC_FB_ANSWER_ADD)->isEnabled());
  // Changing the question refills the answers. Q1 and Q3 both have two, so the count alone would
  // not prove the refill; the text "Red" does.
  questions->setCurrentRow(0);
  ASSERT_EQ(answers->count(), 2);
  EXPECT_EQ(answers->item(0)->text(), "Red");
  EXPECT_EQ(answers->currentRow(), 0) << "the link answer is not among them: the first";
  // Row 1 shows "Blue", but leaving the page must store its other half, "B", together with the
  // name of the question now selected.
  answers->setCurrentRow(1);
  EXPECT_EQ(link.OnKillActive(), 1);
  EXPECT_EQ(link.m_strLinkQuestion, "Q1");
  EXPECT_EQ(link.m_strLinkAnswer, "B");
}

TEST(FunctionButtonSheet, TextPageEditsInItsOwnWindowAndSavesTheDocument) {
  CPageFunctBtnText text;
  const std::string plain = "Read the notes first.\r";
  // The buffer starts as plain text, which the editor has to accept as well as its own format.
  text.m_text.SetData(plain.data(), static_cast<uint32_t>(plain.size()));
  text.EnsureInitialized();
  ASSERT_NE(text.Editor(), nullptr);
  ASSERT_NE(text.Editor()->Window(), nullptr);
  EXPECT_EQ(text.Editor()->Window()->geometry(), QRect(10, 10, 365, 215));
  EXPECT_EQ(text.Editor()->Window()->toPlainText().trimmed(), "Read the notes first.");
  EXPECT_EQ(text.OnKillActive(), 1);
  // The buffer now holds the window's document in the native format, with the same text.
  const std::string stored(reinterpret_cast<const char*>(text.m_text.GetData()), text.m_text.GetSize());
  ASSERT_FALSE(stored.empty());
  EXPECT_NE(stored, plain);
  // Reading the bytes back through the loader shows that they form a native document, which
  // comparing them with the plain text alone could not.
  richtext::TerDocument reread;
  ASSERT_EQ(richtext::LoadDocumentFromBlock(reread, std::make_shared<const std::string>(stored), "", false), 1);
  EXPECT_EQ(reread.formatAsRead, richtext::kFormatNative);
  ASSERT_FALSE(reread.lines.empty());
  // Compares just the 21 characters of the sentence, so a line ending kept after them does not
  // matter.
  EXPECT_EQ(reread.lines[0].text.substr(0, 21), "Read the notes first.");
}

}  // namespace
