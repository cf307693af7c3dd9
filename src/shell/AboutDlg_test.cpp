/*
 * Checks the About box's texts, free-space figure, layout and link on real dialogs. Each test
 * builds its own dialog and calls EnsureInitialized before reading a control, because the version,
 * the free space and the link are filled in during initialisation. The link test also changes
 * CORVANE_OPENER for the whole process and puts it back at its end.
 */
#include "shell/AboutDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <cstdlib>
#include <sys/statvfs.h>
#include <string>

#include "foundation/qt/SkinBitmap.h"
#include "platform/testing/ArgRecorder.h"
#include "resources/AboutIds.h"
#include "resources/Resource.h"
#include "testsupport/TestEnv.h"

namespace {

TEST(AboutDlg, IsTheSkinnedTemplateWithItsLines) {
  ASSERT_EQ(LoadSkinBitmaps(), 1);
  CAboutDlg about;
  about.EnsureInitialized();
  EXPECT_EQ(about.GetTemplateId(), 178u);
  EXPECT_EQ(about.GetWindowText(), "About Corvane");
  EXPECT_TRUE(about.HasSkin());
  // rfind from position 0 matches only at the start, so this is a prefix test; the number itself
  // is left open.
  EXPECT_EQ(about.VersionText().rfind("Version ", 0), 0u);
  EXPECT_GT(about.VersionText().size(), std::string("Version ").size());
  struct Line {
    int id;
    const char* text;
  } lines[] = {
      {res::IDC_ABOUT_DISK_SPACE, "Disk Space"},
      {res::IDC_ABOUT_MEMORY, "Memory Available:"},
      {res::IDC_ABOUT_EDITION, "Learner Edition"},
  };
  for (const Line& l : lines) {
    ASSERT_NE(about.GetDlgItem(l.id), nullptr) << l.id;
    EXPECT_EQ(about.GetDlgItemText(l.id), l.text);
  }
  // These texts are only required to be present, not to have a given wording.
  for (int id : {res::IDC_ABOUT_MEMORY_VALUE, res::IDC_ABOUT_PRODUCT, res::IDC_ABOUT_PRODUCT_MORE, res::IDC_ABOUT_WEB}) {
    ASSERT_NE(about.GetDlgItem(id), nullptr) << id;
    EXPECT_FALSE(about.GetDlgItemText(id).empty()) << id;
  }
  EXPECT_EQ(about.LinkAddress(), "https://www.halvenworks.example/");
  // The processor-speed button stays out of sight and out of reach.
  QWidget* cpu = about.GetDlgItem(res::IDC_ABOUT_CPU_SPEED);
  ASSERT_NE(cpu, nullptr);
  // The dialog is not shown in this test, so isVisible() would be false for every control;
  // isHidden() is true only for one hidden explicitly.
  EXPECT_TRUE(cpu->isHidden());
  EXPECT_FALSE(cpu->isEnabled());
}

// "Disk Space" is followed by what the home folder's file system has free, as statvfs says.
TEST(AboutDlg, DiskSpaceShowsTheFreeSpace) {
  CAboutDlg about;
  about.EnsureInitialized();
  const std::string shown = about.GetDlgItemText(res::IDC_ABOUT_DISK_SPACE_VALUE);
  const char* home = std::getenv("HOME");
  struct statvfs fs {};
  ASSERT_EQ(statvfs(home ? home : "/", &fs), 0);
  // f_bavail counts the blocks an unprivileged user may take, in units of f_frsize; the division
  // drops the fraction as DiskSpaceText does.
  const long long megabytes = static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize) / (1024 * 1024);
  std::string digits;
  // Drops the thousands separators, at which stoll would stop: "12,345 MB free" becomes 12345.
  for (char c : shown)
    if (c >= '0' && c <= '9') digits += c;
  // "Unknown" has no digits, and stoll throws on an empty string.
  ASSERT_FALSE(digits.empty()) << shown;
  EXPECT_NE(shown.find(" MB free"), std::string::npos) << shown;
  // Other programs write to the same disk meanwhile.
  EXPECT_NEAR(static_cast<double>(std::stoll(digits)), static_cast<double>(megabytes), 64.0) << shown;
  // One byte short of a megabyte still gives 0. 1000 has four digits, so the comma falls where
  // three remain.
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {{-1, "Unknown"}, {0, "0 MB free"}, {1048575, "0 MB free"}, {1048576LL * 999, "999 MB free"},
               {1048576LL * 1000, "1,000 MB free"}, {1048576LL * 1234567, "1,234,567 MB free"}};
  for (const auto& c : cases) EXPECT_EQ(CAboutDlg::DiskSpaceText(c.bytes), c.text) << c.bytes;
}

// Every text shows whole: nothing is cut at its control's edges.
TEST(AboutDlg, CaptionsAreWhole) {
  CAboutDlg about;
  about.EnsureInitialized();
  about.show();
  int checked = 0;
  for (QLabel* label : about.findChildren<QLabel*>()) {
    if (label->isHidden() || label->text().isEmpty()) continue;
    ++checked;
    // A wrapped label's height depends on its width, so it is asked for the width it has; only
    // unwrapped labels are held to their hinted width below.
    const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    EXPECT_LE(needed, label->height()) << label->text().toStdString();
    if (!label->wordWrap()) {
      EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
    }
    EXPECT_TRUE(about.rect().contains(label->geometry())) << label->text().toStdString();
  }
  for (QAbstractButton* button : about.findChildren<QAbstractButton*>()) {
    if (button->isHidden()) continue;
    ++checked;
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << button->text().toStdString();
    EXPECT_TRUE(about.rect().contains(button->geometry()));
  }
  // Keeps the loops from passing because they found few or no controls.
  EXPECT_GE(checked, 11);
  about.hide();
}

TEST(AboutDlg, TheLinkOpensTheMakersAddress) {
  const std::string dir = testenv::MakeTempDir("about");
  testing_support::ArgRecorder recorder(dir);
  std::string old;
  if (const char* o = std::getenv("CORVANE_OPENER")) old = o;
  ::setenv("CORVANE_OPENER", recorder.Program().c_str(), 1);
  {
    CAboutDlg about;
    about.EnsureInitialized();
    QLabel* link = about.Link();
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->testAttribute(Qt::WA_TransparentForMouseEvents));  // it takes its clicks
    // Stands in for a click: the handler ignores the signal's argument and opens the address
    // stored from the template's text.
    Q_EMIT link->linkActivated(QStringLiteral("https://www.halvenworks.example/"));
    bool ok = false;
    EXPECT_EQ(recorder.Arguments(0, &ok), std::vector<std::string>{"https://www.halvenworks.example/"});
    EXPECT_TRUE(ok);
  }
  if (old.empty())
    ::unsetenv("CORVANE_OPENER");
  else
    ::setenv("CORVANE_OPENER", old.c_str(), 1);
}

}  // namespace
