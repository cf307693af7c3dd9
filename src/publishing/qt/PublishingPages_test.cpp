/*
 * Drives the publishing pages without a property sheet. A test sets a page's members, calls
 * EnsureInitialized to build and fill the controls, changes the controls, then calls OnKillActive
 * or OnOK and looks at the members again. The e-mail tests work on a fresh profile, because
 * opening that page looks up mail servers in the registry. The HTML page is also shown on screen,
 * since its tests click into the list by position.
 */
#include "publishing/qt/PublishingPages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

#include "foundation/Registry.h"
#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/GroupFrame.h"
#include "foundation/qt/testing/DialogTesting.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/MessageBox.h"
#include "resources/PublishingDialogIds.h"
#include "scoring/net/testing/SmtpTestServers.h"

namespace publishing {
namespace {

// The places the two mail programs keep their outgoing servers.
void WriteMailServers(const std::string& defaultServer, const std::string& navigatorServer) {
  // A failed ASSERT leaves only this lambda: the test is marked as failed, but the writes after it
  // still run.
  auto write = [](const std::string& key, const char* name, const std::string& value) {
    CRegistry r;
    ASSERT_TRUE(r.Connect(HKEY_CURRENT_USER));
    ASSERT_TRUE(r.Create(key.c_str()));
    ASSERT_TRUE(r.SetStringValue(name, value));
  };
  const std::string accounts = "Software\\Microsoft\\Internet Account Manager";
  const std::string biff = "Software\\Netscape\\Netscape Navigator\\biff";
  // Each program is found in two steps: one value names the current account or user, and the key
  // of that name holds the server. An empty argument writes neither, as if the program had never
  // been set up.
  if (!defaultServer.empty()) {
    write(accounts, "Default Mail Account", "Office");
    write(accounts + "\\Accounts\\Office", "SMTP Server", defaultServer);
  }
  if (!navigatorServer.empty()) {
    write(biff, "CurrentUser", "learner");
    write(biff + "\\users\\learner", "defaultServer", navigatorServer);
  }
}

// Reads the entries in list order, so the comparison checks sorting as well as content. A page
// without the list gives an empty result.
std::vector<std::string> ListedServers(const CPageDestEmail& page) {
  std::vector<std::string> out;
  QComboBox* list = page.ServerList();
  for (int i = 0; list && i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
  return out;
}

struct ServerCase {
  const char* what;
  std::string page, defaultServer, navigatorServer;
  std::vector<std::string> listed;
};

// The equal pairs must collapse to one entry. The last case shows that sorting ignores case: by
// byte values "Zeta.example" would come first, as 'Z' (0x5A) is below 'a' (0x61).
TEST(PublishingEmailPage, ListsEachServerOnceSorted) {
  const ServerCase cases[] = {
      {"nothing anywhere", "", "", "", {}},
      {"the page's server is the default account's", "smtp.b.org", "smtp.b.org", "", {"smtp.b.org"}},
      {"Navigator's equals the page's", "smtp.b.org", "", "smtp.b.org", {"smtp.b.org"}},
      {"Navigator's equals the default's", "", "mail.c.net", "mail.c.net", {"mail.c.net"}},
      {"all three differ, sorted", "Zeta.example", "mail.c.net", "alpha.example",
       {"alpha.example", "mail.c.net", "Zeta.example"}},
  };
  for (const ServerCase& c : cases) {
    // Made anew in each round and before the servers are written, so that one case's registry
    // values do not reach the next.
    smtptest::FreshProfile profile;
    WriteMailServers(c.defaultServer, c.navigatorServer);
    CPageDestEmail page;
    // Has to be set before EnsureInitialized, which builds the list from it and shows it in the
    // edit.
    page.m_strSmtpServer = c.page;
    page.EnsureInitialized();
    EXPECT_EQ(ListedServers(page), c.listed) << c.what;
    EXPECT_EQ(page.GetDlgItemText(res::IDC_DEST_SMTP_SERVER), c.page) << c.what << ": the page's server stays shown";
  }
}

TEST(PublishingEmailPage, ValuesComeBackFromTheControls) {
  smtptest::FreshProfile profile;
  CPageDestEmail page;
  page.EnsureInitialized();
  page.SetDlgItemText(res::IDC_DEST_SMTP_SERVER, "typed.example");
  page.SetDlgItemText(res::IDC_DEST_ADDRESS, "to@example.org");
  page.SetDlgItemText(res::IDC_DEST_USER, "from@example.org");
  page.Item<QCheckBox>(res::IDC_DEST_SINGLE_EXE)->setChecked(true);
  // Leaving the page is what copies the controls into the members; setting the controls alone does
  // not.
  ASSERT_TRUE(page.OnKillActive());
  EXPECT_EQ(page.m_strSmtpServer, "typed.example");
  EXPECT_EQ(page.m_strRecipient, "to@example.org");
  EXPECT_EQ(page.m_strSender, "from@example.org");
  EXPECT_EQ(page.m_nSingleFileExe, 1);
}

TEST(PublishingPages, PasswordsAreMaskedAndTheEmailPasswordIsHiddenAndDisabled) {
  CPageDestFtp ftp;
  ftp.EnsureInitialized();
  // Needed before the e-mail page opens and looks up servers; the FTP page makes no such lookup.
  smtptest::FreshProfile profile;
  CPageDestEmail email;
  email.EnsureInitialized();
  auto* ftpPassword = ftp.Item<QLineEdit>(res::IDC_DEST_PASSWORD);
  auto* emailPassword = email.Item<QLineEdit>(res::IDC_DEST_PASSWORD);
  ASSERT_NE(ftpPassword, nullptr);
  ASSERT_NE(emailPassword, nullptr);
  // The page classes set none of these states themselves, so a change to the dialog's description
  // would show up here.
  EXPECT_EQ(ftpPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(emailPassword->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(emailPassword->isHidden());
  EXPECT_FALSE(emailPassword->isEnabled());
  EXPECT_FALSE(ftp.GetDlgItem(res::IDC_DEST_HTML)->isEnabled()) << "the FTP page's HTML box is disabled";
}

// Checks both directions: values set before opening must appear in the controls, and changes made
// in the controls must come back when the page is left.
TEST(PublishingPages, EachPageKeepsItsValues) {
  CPageDestExe exe;
  exe.m_strDestination = "/media/cdrom";
  exe.m_nHtml = 1;
  exe.EnsureInitialized();
  EXPECT_EQ(exe.GetDlgItemText(res::IDC_DEST_FOLDER), "/media/cdrom");
  EXPECT_TRUE(exe.Item<QCheckBox>(res::IDC_DEST_HTML)->isChecked());
  exe.Item<QCheckBox>(res::IDC_DEST_SINGLE_EXE)->setChecked(true);
  ASSERT_TRUE(exe.OnKillActive());
  EXPECT_EQ(exe.m_nSingleFileExe, 1);

  CPageDestFtp ftp;
  ftp.EnsureInitialized();
  ftp.SetDlgItemText(res::IDC_DEST_ADDRESS, "ftp.example.org");
  ftp.SetDlgItemText(res::IDC_DEST_PASSWORD, "secret");
  ftp.SetDlgItemText(res::IDC_DEST_USER, "author");
  ftp.SetDlgItemText(res::IDC_DEST_PROXY, "proxy:8080");
  ASSERT_TRUE(ftp.OnKillActive());
  // Joining the four values lets one comparison catch any two fields that were exchanged with each
  // other.
  EXPECT_EQ(ftp.m_strFtpAddress + " " + ftp.m_strUser + " " + ftp.m_strPassword + " " + ftp.m_strProxy,
            "ftp.example.org author secret proxy:8080");

  CPageDestWeb web;
  web.m_strBuildDirectory = std::string(300, 'd');
  web.EnsureInitialized();
  EXPECT_EQ(web.GetDlgItemText(res::IDC_DEST_FOLDER).size(), 255u) << "the build folder holds at most 255 characters";
}

// The Advanced page left with a name: whether it may be left, and the boxes shown.
struct NameCase {
  const char* name;
  bool leaves;
};

// Covers a blank inside, before and after the name, since none of them is trimmed. The empty name
// may be left.
TEST(PublishingAdvancedPage, RefusesANameWithABlank) {
  const NameCase cases[] = {{"", true}, {"course.htm", true}, {"my course.htm", false}, {" course.htm", false},
                            {"course.htm ", false}};
  for (const NameCase& c : cases) {
    CPageAdvanced page;
    page.EnsureInitialized();
    page.SetDlgItemText(res::IDC_ADVANCED_HTML_NAME, c.name);
    // Declared outside the block so the boxes are still there to compare after the capture has
    // ended.
    std::vector<std::string> boxes;
    {
      testing_support::CapturedMessages log;
      EXPECT_EQ(page.OnKillActive() != 0, c.leaves) << "'" << c.name << "'";
      // The mask drops the button bits and keeps the icon, so the expected 16 is the stop icon.
      for (const auto& box : log.boxes) boxes.push_back(box.text + " " + std::to_string(box.type & platform::kMbIconMask));
    }
    EXPECT_EQ(boxes, c.leaves ? std::vector<std::string>{} : std::vector<std::string>{"Invalid html file name. 16"})
        << "'" << c.name << "'";
    // Holds for refused names too, because the page reads its edit before it checks the name.
    EXPECT_EQ(page.m_strHtmlFileName, c.name);
  }
}

// ---- The course HTML page --------------------------------------------------------------------

std::string MetaRow(const std::string& type, const std::string& name, const std::string& content) {
  // The separator is written out here rather than taken from kRowSeparator, so changing that
  // constant makes these tests fail instead of silently changing the stored form.
  return type + '\x7f' + name + '\x7f' + content;
}

// Opens the page with the given rows and acts on it as a user would. The rows go in before
// EnsureInitialized, which fills the list from them, and the page is shown so that its rows have
// positions to click.
struct MetaPageOnScreen {
  explicit MetaPageOnScreen(const std::vector<std::string>& rows) {
    page.m_metaRows = rows;
    page.EnsureInitialized();
    page.show();
  }
  bool Enabled(int id) const { return page.GetDlgItem(id)->isEnabled(); }
  // QLineEdit::setText signals a change just as typing does, so the page updates its Add button.
  void Type(int id, const std::string& text) { page.Item<QLineEdit>(id)->setText(QString::fromStdString(text)); }
  // A disabled button ignores click(), so a click that works also shows the button was enabled.
  void Click(int id) { page.Item<QAbstractButton>(id)->click(); }
  std::vector<std::string> Cells() const {
    std::vector<std::string> out;
    CAppListCtrl* list = page.List();
    for (int r = 0; r < list->rowCount(); ++r)
      out.push_back(list->GetItemText(r, 0) + "|" + list->GetItemText(r, 1) + "|" + list->GetItemText(r, 2));
    return out;
  }
  // A click in the list's viewport: on a row's middle, or below the rows.
  void ClickList(int row) {
    CAppListCtrl* list = page.List();
    // A row of -1 gives a point 3 pixels above the viewport's lower edge, which is below the rows
    // as long as they do not fill the list.
    const QPoint at = row >= 0 ? list->visualRect(list->model()->index(row, 1)).center()
                               : QPoint(5, list->viewport()->height() - 3);
    // The press lets the list select the row; the release is what the page's event filter waits
    // for.
    dialog_testing::SendMouse(list->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, at);
    dialog_testing::SendMouse(list->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, at);
  }
  CPageCourseHtml page;
};

const std::vector<std::string> kTwoTags = {MetaRow("Name", "keywords", "safety, training"),
                                           MetaRow("HTTP-EQUIV", "Refresh", "30")};

TEST(PublishingCourseHtmlPage, ShowsTheRowsInOrderAndOkWithoutChangesGivesThemBack) {
  MetaPageOnScreen s(kTwoTags);
  EXPECT_EQ(s.Cells(), (std::vector<std::string>{"Name|keywords|safety, training", "HTTP-EQUIV|Refresh|30"}));
  CAppListCtrl* list = s.page.List();
  EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Type");
  EXPECT_EQ(list->horizontalHeaderItem(2)->text(), "Value");
  EXPECT_NE(dynamic_cast<CGroupFrame*>(s.page.GetDlgItem(res::IDC_META_GROUP)), nullptr);
  EXPECT_FALSE(s.Enabled(res::IDC_META_ADD));
  EXPECT_FALSE(s.Enabled(res::IDC_META_DELETE));
  EXPECT_TRUE(s.page.Item<QRadioButton>(res::IDC_META_TYPE_NAME)->isChecked());
  // Emptied so that the rows compared below can only have come from the list.
  s.page.m_metaRows.clear();
  s.page.OnOK();
  EXPECT_EQ(s.page.m_metaRows, kTwoTags);
}

TEST(PublishingCourseHtmlPage, AddNeedsNameAndContentAndWritesTheTypeInCapitals) {
  MetaPageOnScreen s({});
  s.Type(res::IDC_META_NAME, "Expires");
  EXPECT_FALSE(s.Enabled(res::IDC_META_ADD)) << "a name without content";
  s.Type(res::IDC_META_NAME, "");
  s.Type(res::IDC_META_CONTENT, "0");
  EXPECT_FALSE(s.Enabled(res::IDC_META_ADD)) << "content without a name";
  s.Type(res::IDC_META_NAME, "Expires");
  EXPECT_TRUE(s.Enabled(res::IDC_META_ADD));
  s.page.Item<QRadioButton>(res::IDC_META_TYPE_HTTP_EQUIV)->setChecked(true);
  s.Click(res::IDC_META_ADD);
  EXPECT_EQ(s.Cells(), std::vector<std::string>{"HTTP-EQUIV|Expires|0"});
  // Both edits must end up empty; if clearing one made the page read the other again, the old
  // content would return here.
  EXPECT_EQ(s.page.GetDlgItemText(res::IDC_META_NAME), "");
  EXPECT_EQ(s.page.GetDlgItemText(res::IDC_META_CONTENT), "");
  EXPECT_FALSE(s.Enabled(res::IDC_META_ADD));
  EXPECT_TRUE(s.page.Item<QRadioButton>(res::IDC_META_TYPE_HTTP_EQUIV)->isChecked()) << "the type stays";
  // A "|" typed into the content stays in its cell.
  s.page.Item<QRadioButton>(res::IDC_META_TYPE_NAME)->setChecked(true);
  s.Type(res::IDC_META_NAME, "description");
  s.Type(res::IDC_META_CONTENT, "fire | safety");
  s.Click(res::IDC_META_ADD);
  s.page.OnOK();
  // New rows go after the existing ones, so the first tag added comes first.
  EXPECT_EQ(s.page.m_metaRows,
            (std::vector<std::string>{MetaRow("HTTP-EQUIV", "Expires", "0"), MetaRow("Name", "description", "fire | safety")}));
}

TEST(PublishingCourseHtmlPage, DeleteRemovesTheClickedRowOnly) {
  MetaPageOnScreen s(kTwoTags);
  s.ClickList(0);
  EXPECT_TRUE(s.Enabled(res::IDC_META_DELETE));
  s.Click(res::IDC_META_DELETE);
  EXPECT_EQ(s.Cells(), std::vector<std::string>{"HTTP-EQUIV|Refresh|30"});
  EXPECT_FALSE(s.Enabled(res::IDC_META_DELETE));
  // A click beside the rows enables Delete, which then removes nothing.
  s.ClickList(0);
  // Row 0 is selected by the click before. If this click did not clear the selection, Delete would
  // remove the last row.
  s.ClickList(-1);
  EXPECT_TRUE(s.Enabled(res::IDC_META_DELETE));
  s.Click(res::IDC_META_DELETE);
  EXPECT_EQ(s.Cells(), std::vector<std::string>{"HTTP-EQUIV|Refresh|30"});
  EXPECT_FALSE(s.Enabled(res::IDC_META_DELETE));
}

}  // namespace
}  // namespace publishing
