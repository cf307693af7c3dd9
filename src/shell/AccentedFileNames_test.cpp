// A course kept where a German author keeps it on a UTF-8 desktop: in "Kurse/Schüler", named
// "Übung.vcc", beside "Nächster Kurs.vcc", with a clip "Übung.avi", a document "Docs/Übersicht.txt"
// and a score folder "Schüler/Ergebnisse". The description and every file and folder are made here
// in UTF-8, as the desktop names them; the course keeps its texts in Windows-1252. The real player
// finds each of them and shows the course's name as the desktop does.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "foundation/testing/ScopedAnswers.h"
#include "images/Image.h"
#include "platform/qt/Commands.h"
#include "scoring/qt/LoginWnd.h"
#include "shell/CorvaneApp.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "shell/ShellTestSupport.h"
#include "shell/ViewTestSupport.h"
#include "storage/qt/PageWindows.h"
#include "storage/qt/NavigationCommands.h"
#include "testsupport/TestEnv.h"

namespace {

namespace fs = std::filesystem;

// "Ü", "ü", "ä" as a desktop writes them in a file name.
const std::string kUe = "\xC3\x9C", kue = "\xC3\xBC", kae = "\xC3\xA4";

struct AccentedCourse {
  std::string base;      // the author's folder of courses ("Kurse/Schüler")
  std::string course;    // "Übung.vcc"
  std::string next;      // "Nächster Kurs.vcc"
  std::string document;  // "Docs/Übersicht.txt", named by its full path
  std::string scores;    // "Schüler/Ergebnisse", there before the test
  std::string picture;   // "Bilder/Bild-ü.bmp", 40 x 30, named by its full path
  std::string error;
};

// Writes the description of a course with a button of each action id given, its target or media
// as given, and a video of the clip; builds it with the course builder.
AccentedCourse MakeAccentedCourse(bool withClip) {
  AccentedCourse c;
  const std::string root = testenv::MakeTempDir("accented");
  c.base = root + "/Kurse/Sch" + kue + "ler";
  c.course = c.base + "/" + kUe + "bung.vcc";
  c.next = c.base + "/N" + kae + "chster Kurs.vcc";
  c.document = root + "/Docs/" + kUe + "bersicht.txt";
  c.scores = root + "/Sch" + kue + "ler/Ergebnisse";
  fs::create_directories(c.base);
  fs::create_directories(root + "/Docs");
  fs::create_directories(c.scores);
  fs::create_directories(root + "/Bilder");
  c.picture = root + "/Bilder/Bild-" + kue + ".bmp";
  QProcess convert;
  convert.start("convert", {"-size", "40x30", "xc:red", QString::fromStdString("BMP3:" + c.picture)});
  if (!convert.waitForFinished(60000) || convert.exitCode() != 0) {
    c.error = "ImageMagick could not make the picture";
    return c;
  }
  std::ofstream(c.document) << "Inhalt";
  std::ofstream(c.base + "/Handbuch.txt") << "Handbuch";
  const std::string clip = kUe + "bung.avi";
  if (withClip) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=160x120:rate=10", "-frames:v", "30", "-c:v", "mjpeg",
                            QString::fromStdString(c.base + "/" + clip)});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
      c.error = "ffmpeg could not make the clip";
      return c;
    }
  }
  std::ostringstream d;
  d << "settings\n  width 640\n  height 480\n  screen-size 0\n  track 1\n  include-key 1\n"
    << "  score-folder \"" << c.scores << "\"\nend\n";
  d << "subfile " << kUe << "bung.txt file Handbuch.txt\n";
  if (withClip) d << "subfile " << clip << " file " << clip << "\n";
  d << "test FINAL.TST\n  title \"Final exam\"\n  score-dialog 0\n  book QUESTIONS.NAV ask 0 order forward\nend\n";
  d << "login-config\n  names \"First Name\" \"Last Name\"\n  required \"\" 1\n  shown \"\" 1\n  password \"\" \"\"\nend\n";
  d << "book MAIN.NAV\n  title \"Main\"\n  id 1\n  page\n    title \"Welcome\"\n";
  const std::pair<int, std::string> buttons[] = {
      {6, "target \"" + c.document + "\""},
      {12, "media \"" + kUe + "bung.txt\""},
      {20, "target \"N" + kae + "chster Kurs.vcc\""},
      {260, "nav-object FINAL.TST"},
  };
  int y = 10;
  for (const auto& [id, what] : buttons) {
    d << "    button\n      place 10 " << y << " 150 30\n      caption \"" << id << "\"\n      action\n        id " << id
      << "\n        " << what << "\n      end\n    end\n";
    y += 40;
  }
  d << "    image\n      file \"" << c.picture << "\"\n      x 200\n      y 200\n      width 40\n      height 30\n    end\n";
  if (withClip) d << "    video\n      place 300 10 160 120\n      auto-play 1\n      play-bar 0\n      file " << clip << "\n    end\n";
  d << "  end\nend\n";
  d << "book QUESTIONS.NAV\n  title \"Questions\"\n  id 2\n  page\n    title \"Capitals\"\n"
    << "    question MC\n      place 40 40 400 160\n      name \"Capital of France\"\n"
    << "      answer correct 10 \"Paris\"\n      answer incorrect 0 \"Lyon\"\n    end\n  end\nend\n";
  coursebuilder::CourseBuilder builder;
  if (!coursebuilder::ParseCourseDescription(d.str(), "accented.course", c.base, builder, c.error)) return c;
  if (!builder.Write(c.course, c.error)) return c;
  fs::copy_file(c.course, c.next);
  return c;
}

QWidget* ButtonWidget(CCorvaneView& view, int index) {
  CPage* page = view.GetCurrentPage();
  if (!page || index >= page->GetButtonCount()) return nullptr;
  auto* holder = dynamic_cast<CQtPageWindow*>(page->GetButton(index)->GetPageWindow());
  return holder ? holder->Widget() : nullptr;
}

TEST(AccentedFileNames, TheContentsShowTheCourseFileNameAsTheTitleDoes) {
  AccentedCourse c = MakeAccentedCourse(false);
  ASSERT_EQ(c.error, "");
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({c.course}));
  ASSERT_TRUE(app.HasCourse());
  // What the desktop shows: Qt's own reading of the file name.
  const QString name = QFileInfo(QString::fromUtf8(c.course)).completeBaseName();
  ASSERT_EQ(name.size(), 5);
  EXPECT_TRUE(app.MainFrame()->windowTitle().contains(" - " + name)) << app.MainFrame()->windowTitle().toStdString();
  // The table of contents as the player opens it; its first item is the course.
  QString first;
  app.View()->Navigation().m_runDialog = [&first](CTemplateDialog& dialog) {
    dialog.EnsureInitialized();
    if (auto* tree = dialog.findChild<QTreeWidget*>(); tree && tree->topLevelItemCount() > 0)
      first = tree->topLevelItem(0)->text(0);
    return static_cast<int>(platform::kIdCancel);
  };
  app.View()->Navigation().OnEditToc();
  app.View()->Navigation().m_runDialog = RunNavigationDialog;
  EXPECT_EQ(first, name) << first.toStdString();
}

// A course file copied from the author's machine keeps its Windows-1252 name ("\xDCbung.vcc", not
// UTF-8): the window title shows that name as the contents do, each byte as the Windows-1252
// character it is (read here by the C library's converter), never as a replacement character.
TEST(AccentedFileNames, AFileNameThatIsNotUtf8ReadsInTheTitleAsInTheContents) {
  AccentedCourse c = MakeAccentedCourse(false);
  ASSERT_EQ(c.error, "");
  const std::string authorName = "\xDC" "bung";
  const std::string copied = c.base + "/" + authorName + ".vcc";
  fs::copy_file(c.course, copied);
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({copied}));
  ASSERT_TRUE(app.HasCourse());
  const QString name = QString::fromUtf8(testenv::IconvCp1252ToUtf8(authorName));
  ASSERT_EQ(name.size(), 5);
  const QString title = app.MainFrame()->windowTitle();
  EXPECT_TRUE(title.contains(" - " + name)) << title.toStdString();
  EXPECT_FALSE(title.contains(QChar(QChar::ReplacementCharacter))) << title.toStdString();
  QString first;
  app.View()->Navigation().m_runDialog = [&first](CTemplateDialog& dialog) {
    dialog.EnsureInitialized();
    if (auto* tree = dialog.findChild<QTreeWidget*>(); tree && tree->topLevelItemCount() > 0)
      first = tree->topLevelItem(0)->text(0);
    return static_cast<int>(platform::kIdCancel);
  };
  app.View()->Navigation().OnEditToc();
  app.View()->Navigation().m_runDialog = RunNavigationDialog;
  EXPECT_EQ(first, name) << first.toStdString();
}

// Actions 6, 12 and 20 press by press: the desktop opener (a recorder here) gets the document's
// UTF-8 name and a copy of the course's "Übung.txt" under the same name, outside the course's
// cache, so that it is still there once the course has closed and the player has ended; the next
// course is opened from beside this one.
TEST(AccentedFileNames, DocumentsAndTheNextCourseAreFoundUnderTheirNames) {
  AccentedCourse c = MakeAccentedCourse(false);
  ASSERT_EQ(c.error, "");
  const std::string dir = testenv::MakeTempDir("accented-opener");
  const std::string opened = dir + "/opened.txt";
  shelltest::RecordingOpener opener(dir, opened);
  testing_support::CapturedMessages boxes;
  std::string cached;
  {
    CCorvaneApp app;
    ASSERT_TRUE(app.InitInstance({c.course}));
    ASSERT_TRUE(testing_support::RunUntil([&] { return app.View()->GetCurrentPage() != nullptr; }));

    viewtest::ClickMiddle(ButtonWidget(*app.View(), 0));
    ASSERT_TRUE(testing_support::RunUntil([&] { return std::ifstream(opened).good(); }));
    EXPECT_EQ(opener.Opened(), c.document);

    std::remove(opened.c_str());
    viewtest::ClickMiddle(ButtonWidget(*app.View(), 1));
    ASSERT_TRUE(testing_support::RunUntil([&] { return std::ifstream(opened).good(); }));
    cached = opener.Opened();
    EXPECT_EQ(fs::path(cached).filename().string(), kUe + "bung.txt");
    EXPECT_EQ(testenv::ReadFileBytes(cached), "Handbuch");

    viewtest::ClickMiddle(ButtonWidget(*app.View(), 2));
    ASSERT_TRUE(testing_support::RunUntil([&] { return app.CoursePath() == c.next; })) << app.CoursePath();
    // The first course has closed: its cache is gone, the copy handed to the desktop is not.
    EXPECT_FALSE(fs::exists(c.course + ".cache"));
    EXPECT_EQ(testenv::ReadFileBytes(cached), "Handbuch");
    EXPECT_EQ(platform::SendCommand(app.MainFrame(), kIdFileClose), platform::CommandResult::Ran);
    std::vector<std::string> texts;
    for (const platform::MessageBoxRequest& r : boxes.boxes) texts.push_back(r.text);
    EXPECT_EQ(texts, std::vector<std::string>{});
    app.ExitInstance();
  }
  // The player has ended; an editor could still save the copy in its folder.
  EXPECT_EQ(testenv::ReadFileBytes(cached), "Handbuch");
  EXPECT_EQ(::access(fs::path(cached).parent_path().c_str(), W_OK), 0);
}

// The clip "Übung.avi" plays from the course, its cache file named as the desktop names it; the
// picture "Bild-ü.bmp" named by its full path shows.
TEST(AccentedFileNames, TheClipPlaysAndThePictureShows) {
  AccentedCourse c = MakeAccentedCourse(true);
  if (c.error.find("could not make") != std::string::npos) CORVANE_SKIP_UNLESS_CI(c.error);
  ASSERT_EQ(c.error, "");
  testing_support::CapturedMessages boxes;
  viewtest::CourseInView<CCorvaneView> course(c.course);
  ASSERT_TRUE(course.opened);
  course.view.resize(640, 480);
  course.view.show();
  ASSERT_TRUE(testing_support::RunUntil([&] { return course.view.GetCurrentPage() != nullptr; }));
  CPage* page = course.view.GetCurrentPage();
  // The picture named by its full path, as ImageMagick wrote it.
  ASSERT_EQ(page->GetImageCount(), 1);
  auto* image = dynamic_cast<images::CImage*>(page->GetImage(0));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(testing_support::RunUntil([&] { return !image->Picture().Empty(); }));
  EXPECT_EQ(image->Picture().width, 40);
  EXPECT_EQ(image->Picture().height, 30);
  ASSERT_EQ(page->GetVideoCount(), 1);
  EXPECT_TRUE(testing_support::RunUntil([&] { return page->GetVideo(0)->IsPlaying() != 0; }, 30000));
  std::vector<std::string> texts;
  for (const platform::MessageBoxRequest& r : boxes.boxes) texts.push_back(r.text);
  EXPECT_EQ(texts, std::vector<std::string>{});
  std::vector<std::string> cache;
  for (const auto& e : fs::directory_iterator(c.base + "/" + kUe + "bung.vcc.cache"))
    if (e.path().filename() != "mmcache.idx") cache.push_back(e.path().filename().string());
  EXPECT_EQ(cache, std::vector<std::string>{kUe + "bung.avi"});
}

// The test's end writes the tracking file into the course's score folder, the one the author
// made, and the learner "Łukasz" was told before it was written how the name is recorded.
TEST(AccentedFileNames, TheTrackingFileGoesIntoTheConfiguredFolder) {
  AccentedCourse c = MakeAccentedCourse(false);
  ASSERT_EQ(c.error, "");
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({c.course}));
  ASSERT_TRUE(testing_support::RunUntil([&] { return app.View()->GetCurrentPage() != nullptr; }));
  scoring::InstallLoginDialog(app.MainFrame());
  testing_support::ScopedAnswers answers("text=\xC5\x81ukasz,ok");
  testing::internal::CaptureStderr();
  viewtest::ClickMiddle(ButtonWidget(*app.View(), 3));
  const bool started = testing_support::RunUntil([&] { return app.View()->IsTestRunning() != 0; });
  if (started) {
    ASSERT_TRUE(testing_support::RunUntil([&] { return viewtest::PressAnswer(*app.View(), "Paris"); }));
    app.View()->OnPageNext();
    EXPECT_TRUE(testing_support::RunUntil([&] { return !app.View()->IsTestRunning(); }));
  }
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started) << err;
  EXPECT_NE(err.find("Last Name: \"Lukasz\""), std::string::npos) << err;
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(c.scores)) written.push_back(e.path().string());
  ASSERT_EQ(written.size(), 1u) << err;
  EXPECT_NE(testenv::ReadFileBytes(written[0]).find("\"\",\"Lukasz\""), std::string::npos);
  // Nothing beside it under the course's own bytes.
  std::vector<std::string> beside;
  for (const auto& e : fs::directory_iterator(fs::path(c.scores).parent_path().parent_path()))
    beside.push_back(e.path().filename().string());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"Bilder", "Docs", "Kurse", "Sch" + kue + "ler"}));
}

}  // namespace
