// "Enter SMTP Server Name": the servers the mail programs offer, listed once and sorted, the list
// opened when no name was given, and the name the score writer gets back.
#include "scoring/qt/SmtpServerDlg.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>

#include "foundation/Registry.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/ProfileStore.h"
#include "resources/Resource.h"
#include "scoring/net/SmtpServerChoice.h"
#include "scoring/qt/MailInstall.h"
#include "scoring/net/testing/SmtpTestServers.h"

namespace {

class ServerDialog : public ::testing::Test {
 protected:
  // What the two mail programs would have written.
  static void Offer(const std::string& accountServer, const std::string& navigatorServer) {
    const std::string accounts = "Software\\Microsoft\\Internet Account Manager";
    const std::string biff = "Software\\Netscape\\Netscape Navigator\\biff";
    // Both lookups take two steps, so the names have to agree: the default account "Office" leads
    // to the key Accounts\Office with its server, and the current user "learner" leads to
    // users\learner.
    const std::pair<std::string, std::pair<const char*, std::string>> values[] = {
        {accounts, {"Default Mail Account", "Office"}},
        {accounts + "\\Accounts\\Office", {"SMTP Server", accountServer}},
        {biff, {"CurrentUser", "learner"}},
        {biff + "\\users\\learner", {"defaultServer", navigatorServer}},
    };
    // Each value gets a CRegistry of its own, so every key path starts again from
    // HKEY_CURRENT_USER and not from the key created before.
    for (const auto& [key, value] : values) {
      CRegistry r;
      ASSERT_TRUE(r.Connect(HKEY_CURRENT_USER));
      ASSERT_TRUE(r.Create(key.c_str()));
      ASSERT_TRUE(r.SetStringValue(value.first, value.second));
    }
  }
  static std::vector<std::string> Entries(CSmtpServerDlg& dlg) {
    std::vector<std::string> out;
    auto* combo = dlg.Item<QComboBox>(res::IDC_SMTP_SERVER_NAME);
    for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
    return out;
  }

 private:
  // gtest builds a new fixture object for each test, so the profile is in place before Offer
  // writes and goes away with the test.
  smtptest::FreshProfile profile_;
};

TEST_F(ServerDialog, TwoEqualLookupsAreListedOnceAndTheListOpensWithoutAName) {
  Offer("mail.example.org", "mail.example.org");
  CSmtpServerDlg dlg(nullptr);
  dlg.show();
  // The dialog queues the opening of its list, so it happens only when events are handled here.
  QCoreApplication::processEvents();
  auto* combo = dlg.Item<QComboBox>(res::IDC_SMTP_SERVER_NAME);
  EXPECT_EQ(Entries(dlg), (std::vector<std::string>{"mail.example.org"}));
  EXPECT_TRUE(combo->isEditable());
  // Filling the list must not leave its first entry in the field: without a given name the field
  // stays empty although there is an entry to choose.
  EXPECT_EQ(combo->currentText().toStdString(), "");
  EXPECT_TRUE(combo->view()->isVisible()) << "no name given: the list is open";
  combo->hidePopup();
}

TEST_F(ServerDialog, AGivenNameComesFirstInTheFieldAndTheListIsSorted) {
  Offer("zeta.example.org", "alpha.example.org");
  CSmtpServerDlg dlg(nullptr);
  dlg.m_strServerName = "mine.example.org";
  dlg.show();
  QCoreApplication::processEvents();
  auto* combo = dlg.Item<QComboBox>(res::IDC_SMTP_SERVER_NAME);
  EXPECT_EQ(Entries(dlg), (std::vector<std::string>{"alpha.example.org", "mine.example.org", "zeta.example.org"}));
  // Sorting changes the order of the list only. The given name stands second there and is still
  // the one in the field.
  EXPECT_EQ(combo->currentText().toStdString(), "mine.example.org");
  EXPECT_FALSE(combo->view()->isVisible());
}

TEST_F(ServerDialog, TheScoreWriterGetsTheTypedNameOrNothing) {
  InstallMailDialogs();
  std::string server;
  {
    // Stands in for the person: the given text goes into the field and the dialog is accepted.
    testing_support::ScopedAnswers answers("text=smtp.example.net");
    EXPECT_EQ(RunSmtpServerChoice(server), platform::kIdOk);
    EXPECT_EQ(server, "smtp.example.net");
  }
  {
    testing_support::ScopedAnswers answers("cancel");
    EXPECT_EQ(RunSmtpServerChoice(server), platform::kIdCancel);
    // Cancel leaves the caller's string as it was, here still holding the name from the run
    // before.
    EXPECT_EQ(server, "smtp.example.net");
  }
  {
    // OK with an empty field gives an empty name.
    testing_support::ScopedAnswers answers("ok");
    std::string none;
    EXPECT_EQ(RunSmtpServerChoice(none), platform::kIdOk);
    EXPECT_EQ(none, "");
  }
  // Takes the presenter out again so that later tests in the process do not run this dialog by
  // surprise.
  SetSmtpServerPresenter(nullptr);
}

TEST_F(ServerDialog, Screenshot) {
  Offer("mail.example.org", "smtp.example.net");
  CSmtpServerDlg dlg(nullptr);
  dlg.show();
  QCoreApplication::processEvents();
  auto* combo = dlg.Item<QComboBox>(res::IDC_SMTP_SERVER_NAME);
  // The open list is a top-level window of its own, so a grab of the dialog does not contain it
  // and the two pictures have to be joined.
  QWidget* popup = combo->view()->window();
  ASSERT_TRUE(popup->isVisible());
  // The dialog with its open list below the field, as a person sees them together.
  const QImage face = dlg.grab().toImage();
  const QImage list = popup->grab().toImage();
  const QPoint at = combo->mapTo(&dlg, QPoint(0, combo->height()));
  // The canvas grows downwards when the list reaches below the dialog: with a dialog 100 high and
  // a list of 80 starting at 60 it becomes 140 high. The width stays that of the dialog.
  QImage picture(face.width(), std::max(face.height(), at.y() + list.height()), QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    // The inner block ends the painter before the picture is saved.
    QPainter p(&picture);
    p.drawImage(0, 0, face);
    p.drawImage(at, list);
  }
  EXPECT_EQ(Entries(dlg), (std::vector<std::string>{"mail.example.org", "smtp.example.net"}));
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
    EXPECT_TRUE(picture.save(QString::fromStdString(std::string(demo) + "/smtp-server-choice.png")));
  }
  combo->hidePopup();
}

}  // namespace
