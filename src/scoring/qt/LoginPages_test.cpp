/*
 * Drives the two login editing pages without showing them: one page keeps the field names and
 * their flags, the other keeps the list of users. A test builds a course in memory, points the
 * page at it, initializes the page and then clicks its real controls. Checks are made in two
 * places: the page's own state right after a click, and the record in the course, which receives
 * the users only through OnOK. Message boxes and file choices are replaced by canned answers, so
 * no test waits for a person.
 */
#include "scoring/qt/LoginPages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <fstream>

#include "foundation/testing/ScopedAnswers.h"
#include "resources/TestEditorIds.h"
#include "testsupport/TestEnv.h"
#include "scoring/TestDialogs.h"
#include "scoring/qt/TestEditors_testing.h"

namespace scoring {
namespace {

using testing_support::CapturedMessages;

// The stored form of a user list: one login line per user, each ended by CR LF, the last one too.
// An empty list gives an empty text.
std::string UserLines(const std::vector<std::vector<std::string>>& users) {
  std::string text;
  for (const auto& u : users) text += CLoginList::BuildLoginLine(u) + "\r\n";
  return text;
}

QCheckBox* Box(CPageLoginCfg& page, int id) { return page.Item<QCheckBox>(id); }

// The page must have its course before EnsureInitialized, because opening the page already reads
// the configuration and stores the defaults when there is none.
TEST(LoginPages, FieldNamesWritesTheDefaultsAndCouplesRequiredWithShow) {
  EditorCourse c({});
  ASSERT_EQ(c.course.Read(kLoginConfigName), "<none>");
  CPageLoginCfg page;
  page.m_pCourseFile = &c.course.pmt;
  page.EnsureInitialized();
  std::string defaults;
  for (const std::string& line : EditorDefaultFieldConfig()) defaults += line + "\r\n";
  EXPECT_EQ(c.course.Read(kLoginConfigName), defaults) << "written as soon as the page opens";
  EXPECT_EQ(page.GetDlgItemText(CLoginDlg::kEditIds[1]), "Field Two");
  // By default the first four fields are required and shown, the other four are neither, and no
  // field is a password.
  for (int i = 0; i < kLoginFieldCount; ++i) {
    EXPECT_EQ(Box(page, CPageLoginCfg::kRequiredIds[i])->isChecked(), i < 4) << i;
    EXPECT_EQ(Box(page, CPageLoginCfg::kShowIds[i])->isChecked(), i < 4) << i;
    EXPECT_FALSE(Box(page, CPageLoginCfg::kPasswordIds[i])->isChecked()) << i;
  }
  EXPECT_FALSE(page.IsModified());

  // This tick leaves the page unmodified, yet it reaches the record in the end: it is the "1" at
  // index 6 of the last line stored by OnOK.
  Box(page, CPageLoginCfg::kPasswordIds[6])->click();
  EXPECT_FALSE(page.IsModified()) << "a password box marks nothing";
  EXPECT_FALSE(Box(page, CPageLoginCfg::kShowIds[6])->isChecked());
  Box(page, CPageLoginCfg::kRequiredIds[5])->click();
  EXPECT_TRUE(Box(page, CPageLoginCfg::kShowIds[5])->isChecked()) << "field 6 required is shown";
  EXPECT_TRUE(page.IsModified());
  // The coupling works in both directions: requiring a field shows it, and hiding a field stops
  // requiring it. Field 1 keeps its tick, so only the clicked row is affected.
  Box(page, CPageLoginCfg::kShowIds[1])->click();
  EXPECT_FALSE(Box(page, CPageLoginCfg::kRequiredIds[1])->isChecked()) << "field 2 hidden is not required";
  EXPECT_TRUE(Box(page, CPageLoginCfg::kRequiredIds[0])->isChecked());

  page.Item<QLineEdit>(CLoginDlg::kEditIds[1])->setText("Last Name");
  page.OnOK();
  // Four lines are stored: the names, two flag lines for required and shown, and the password
  // flags. The flags start as 1 1 1 1 for the first four fields; the clicks add index 5 and remove
  // index 1, which gives 1 - 1 1 - 1 - - in both flag lines.
  EXPECT_EQ(c.course.Read(kLoginConfigName),
            CLoginList::BuildLoginLine({"Field One", "Last Name", "Field Three", "Field Four", "Field Five", "Field Six",
                                        "Field Seven", "Field Eight"}) +
                "\r\n" + CLoginList::BuildLoginLine({"1", "", "1", "1", "", "1", "", ""}) + "\r\n" +
                CLoginList::BuildLoginLine({"1", "", "1", "1", "", "1", "", ""}) + "\r\n" +
                CLoginList::BuildLoginLine({"", "", "", "", "", "", "1", ""}) + "\r\n");
}

// A users page opened on its own course. The course is declared before the page because the page
// points into it: members are destroyed in reverse order, so the page goes first.
struct UsersPage {
  EditorCourse course;
  CPageLoginUsers page;
  // With no users the record is left out of the course altogether, instead of being stored empty.
  explicit UsersPage(const std::vector<std::vector<std::string>>& users)
      : course({}, users.empty() ? std::vector<std::pair<std::string, std::string>>{}
                                 : std::vector<std::pair<std::string, std::string>>{{kLoginUsersName, UserLines(users)}}) {
    page.m_pCourseFile = &course.course.pmt;
    page.EnsureInitialized();
  }
  std::string Record() { return page.GetDlgItemText(res::IDC_LUSR_RECORD); }
  bool Enabled(int id) { return page.GetDlgItem(id)->isEnabled(); }
  // Goes through the real button, and Qt ignores click() on a disabled one. A press that should
  // have an effect therefore also shows that the button was enabled.
  void Press(int id) { page.Item<QAbstractButton>(id)->click(); }
};

// This course has no configuration, so the labels come from the default field names.
TEST(LoginPages, AddThenCancelEditOnAnEmptyListShowsNoRecords) {
  UsersPage u({});
  EXPECT_EQ(u.Record(), "No Records");
  EXPECT_EQ(u.page.GetDlgItemText(CLoginDlg::kLabelIds[0]), "Field One");
  EXPECT_FALSE(u.Enabled(res::IDC_LUSR_DELETE));
  EXPECT_FALSE(u.Enabled(res::IDC_LUSR_EDIT));
  u.Press(res::IDC_LUSR_ADD);
  // The record being added already counts in the caption, so an empty list reads "1 of 1" until
  // the edit is saved or cancelled.
  EXPECT_EQ(u.Record(), "1 of 1");
  EXPECT_TRUE(u.Enabled(CLoginDlg::kEditIds[0]));
  u.page.Item<QLineEdit>(CLoginDlg::kEditIds[0])->setText("typed");
  u.Press(res::IDC_LUSR_CANCEL_EDIT);
  EXPECT_EQ(u.Record(), "No Records");
  EXPECT_EQ(u.page.m_users.GetSize(), 0);
  EXPECT_EQ(u.page.GetDlgItemText(CLoginDlg::kEditIds[0]), "");
  EXPECT_FALSE(u.Enabled(CLoginDlg::kEditIds[0]));
}

// Add is pressed while record 1 of 2 is shown, so the "3 of 3" after Save proves that a new user
// goes to the end and not next to the current record.
TEST(LoginPages, AddTypingAndSaveAppendTheLastRecordAndOkStoresIt) {
  UsersPage u({{"Ada", "Lovelace"}, {"Alan", "Turing"}});
  EXPECT_EQ(u.Record(), "1 of 2");
  EXPECT_EQ(u.page.GetDlgItemText(CLoginDlg::kEditIds[1]), "Lovelace");
  u.Press(res::IDC_LUSR_ADD);
  // Edit mode: only Save and Cancel Edit.
  for (int id : {res::IDC_LUSR_FIRST, res::IDC_LUSR_PREVIOUS, res::IDC_LUSR_NEXT, res::IDC_LUSR_LAST, res::IDC_LUSR_ADD,
                 res::IDC_LUSR_DELETE, res::IDC_LUSR_EDIT, res::IDC_LUSR_IMPORT, res::IDC_LUSR_EXPORT})
    EXPECT_FALSE(u.Enabled(id)) << id;
  EXPECT_TRUE(u.Enabled(res::IDC_LUSR_SAVE));
  EXPECT_TRUE(u.Enabled(res::IDC_LUSR_CANCEL_EDIT));
  u.page.Item<QLineEdit>(CLoginDlg::kEditIds[0])->setText("Grace");
  u.page.Item<QLineEdit>(CLoginDlg::kEditIds[1])->setText("Hopper");
  EXPECT_TRUE(u.page.IsModified());
  u.Press(res::IDC_LUSR_SAVE);
  EXPECT_EQ(u.Record(), "3 of 3");
  EXPECT_FALSE(u.Enabled(CLoginDlg::kEditIds[0]));
  EXPECT_FALSE(u.Enabled(res::IDC_LUSR_NEXT));
  EXPECT_TRUE(u.Enabled(res::IDC_LUSR_PREVIOUS));
  // Only two edits were filled, and the stored line equals one built from those two values alone.
  EXPECT_EQ(u.page.m_users.GetAt(2), CLoginList::BuildLoginLine({"Grace", "Hopper"}));
  EXPECT_EQ(u.course.course.Read(kLoginUsersName), UserLines({{"Ada", "Lovelace"}, {"Alan", "Turing"}}))
      << "nothing is written before OK";
  u.page.OnOK();
  EXPECT_EQ(u.course.course.Read(kLoginUsersName),
            UserLines({{"Ada", "Lovelace"}, {"Alan", "Turing"}, {"Grace", "Hopper"}}));
}

// Covers two edits of the same record. The first is saved and survives OK as "Church"; the second
// is still open when OK comes, so "dropped" is lost and the page leaves edit mode.
TEST(LoginPages, EditChangesTheShownRecordAndOkInEditModeDropsTheTyping) {
  UsersPage u({{"Ada", "Lovelace"}, {"Alan", "Turing"}});
  u.Press(res::IDC_LUSR_NEXT);
  u.Press(res::IDC_LUSR_EDIT);
  u.page.Item<QLineEdit>(CLoginDlg::kEditIds[1])->setText("Church");
  u.Press(res::IDC_LUSR_SAVE);
  EXPECT_EQ(u.Record(), "2 of 2");
  u.Press(res::IDC_LUSR_EDIT);
  u.page.Item<QLineEdit>(CLoginDlg::kEditIds[1])->setText("dropped");
  u.page.OnOK();
  EXPECT_FALSE(u.page.m_bEditMode);
  EXPECT_EQ(u.course.course.Read(kLoginUsersName), UserLines({{"Ada", "Lovelace"}, {"Alan", "Church"}}));
}

// Traces the list through every delete: Ada, Alan, Grace at record 3 becomes Ada, Alan at record
// 2; after First, deleting Ada leaves Alan; deleting Alan leaves no record. A No answer changes
// neither the list nor the position.
TEST(LoginPages, DeleteAsksAndTheOnlyRecordLeavesNoRecords) {
  UsersPage u({{"Ada"}, {"Alan"}, {"Grace"}});
  u.Press(res::IDC_LUSR_LAST);
  EXPECT_EQ(u.Record(), "3 of 3");
  {
    // Scoped so that the No answer is gone before the Yes answer below is put in place.
    CapturedMessages boxes(platform::kIdNo);
    u.Press(res::IDC_LUSR_DELETE);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Confirmation");
    EXPECT_EQ(boxes.boxes[0].text, "Are you sure that you want to delete current record?");
    EXPECT_EQ(boxes.boxes[0].type, platform::kMbYesNo | platform::kMbIconQuestion);
  }
  EXPECT_EQ(u.page.m_users.GetSize(), 3);
  EXPECT_EQ(u.Record(), "3 of 3");
  // Stays in force to the end of the test and answers the three remaining deletes.
  CapturedMessages yes(platform::kIdYes);
  u.Press(res::IDC_LUSR_DELETE);
  EXPECT_EQ(u.Record(), "2 of 2") << "the new last record";
  EXPECT_EQ(u.page.GetDlgItemText(CLoginDlg::kEditIds[0]), "Alan");
  u.Press(res::IDC_LUSR_FIRST);
  u.Press(res::IDC_LUSR_DELETE);
  EXPECT_EQ(u.page.GetDlgItemText(CLoginDlg::kEditIds[0]), "Alan");
  u.Press(res::IDC_LUSR_DELETE);
  EXPECT_EQ(u.Record(), "No Records");
  EXPECT_FALSE(u.Enabled(res::IDC_LUSR_DELETE));
  EXPECT_FALSE(u.Enabled(res::IDC_LUSR_EDIT));
}

TEST(LoginPages, NavigationStopsAtTheEnds) {
  UsersPage u({{"Ada"}, {"Alan"}, {"Grace"}});
  EXPECT_FALSE(u.Enabled(res::IDC_LUSR_FIRST));
  EXPECT_FALSE(u.Enabled(res::IDC_LUSR_PREVIOUS));
  EXPECT_TRUE(u.Enabled(res::IDC_LUSR_NEXT));
  // An index outside the list is pulled to the nearest end, and the index really shown is
  // returned: with three records -4 gives 0 and 99 gives 2.
  EXPECT_EQ(u.page.ShowRecord(-4), 0);
  EXPECT_EQ(u.page.ShowRecord(99), 2);
  EXPECT_EQ(u.Record(), "3 of 3");
  EXPECT_FALSE(u.Enabled(res::IDC_LUSR_NEXT));
  EXPECT_FALSE(u.Enabled(res::IDC_LUSR_LAST));
  u.Press(res::IDC_LUSR_PREVIOUS);
  EXPECT_EQ(u.Record(), "2 of 3");
  EXPECT_EQ(u.page.GetDlgItemText(CLoginDlg::kEditIds[0]), "Alan");
}

TEST(LoginPages, UsersAreExportedAndImportedAsTextFiles) {
  const std::string folder = testenv::MakeTempDir("login-users");
  UsersPage u({{"Ada", "Lovelace"}, {"Alan", "Turing"}});
  // Moves off the first record, so that the "1 of 2" after the export shows that exporting goes
  // back to the start.
  u.Press(res::IDC_LUSR_NEXT);
  u.page.m_chooseFile = [&folder](bool save) {
    EXPECT_TRUE(save);
    return folder + "/out.txt";
  };
  u.Press(res::IDC_LUSR_EXPORT);
  EXPECT_EQ(u.Record(), "1 of 2");
  // Binary mode keeps the CR LF pairs as they are on every platform, so the text can be compared
  // byte for byte.
  std::ifstream exported(folder + "/out.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(exported)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, UserLines({{"Ada", "Lovelace"}, {"Alan", "Turing"}}));

  {
    std::ofstream in(folder + "/in.txt", std::ios::binary);
    in << UserLines({{"Grace", "Hopper"}});
  }
  // The successful import comes last because it replaces the list: the two users become one. The
  // missing file and the empty path before it must leave both users in place.
  const struct {
    std::string path;
    int count;
    const char* first;
  } imports[] = {{folder + "/missing.txt", 2, "Ada"}, {"", 2, "Ada"}, {folder + "/in.txt", 1, "Grace"}};
  for (const auto& i : imports) {
    u.page.m_chooseFile = [&i](bool save) {
      EXPECT_FALSE(save);
      return i.path;
    };
    u.Press(res::IDC_LUSR_IMPORT);
    EXPECT_EQ(u.page.m_users.GetSize(), i.count) << i.path;
    EXPECT_EQ(u.page.GetDlgItemText(CLoginDlg::kEditIds[0]), i.first) << i.path;
  }
}

// OnOK stores the list even though nothing was edited here, so a course that refuses writes
// produces one message.
TEST(LoginPages, ARefusedWriteOfTheUsersIsReported) {
  EditorCourse readOnly({}, {{kLoginConfigName, ""}}, false);
  CPageLoginUsers page;
  page.m_pCourseFile = &readOnly.course.pmt;
  page.EnsureInitialized();
  // Created after the page is initialized, so it counts just the boxes that OnOK raises.
  CapturedMessages boxes;
  page.OnOK();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Error while saving list of new users.");
}

}  // namespace
}  // namespace scoring
