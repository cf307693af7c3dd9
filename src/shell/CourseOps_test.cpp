/*
 * Tests the course-level operations at two levels. CourseOpsFixture calls CCourseOps directly over
 * a model, a document and headless services, while ViewCommands sends command ids to a real view
 * holding an opened course. In both, message boxes and dialogs are answered by a scripted
 * AutoAnswer, and Answered yields the lines recorded about them, so a test can check what the user
 * would have seen. Files go to temporary folders, but several settings are process-wide globals
 * that the tests assign directly.
 */
#include "shell/CourseOps.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

#include "foundation/Settings.h"
#include "platform/CommandTarget.h"
#include "platform/qt/Commands.h"
#include "platform/qt/testing/EventLoop.h"
#include "shell/ViewIds.h"
#include "shell/ViewTestSupport.h"
#include "shell/PagePrint.h"
#include "shell/ShellTestSupport.h"
#include "storage/CorvaneDoc.h"
#include "storage/CourseModel.h"
#include "storage/Guid.h"
#include "storage/NavObj.h"
#include "storage/Page.h"
#include "storage/qt/HeadlessViewServices.h"
#include "testsupport/TestEnv.h"


namespace {

using platform::CommandResult;

// The operations over a course model and the view's services without a view.
struct FakeHost {
  // Members are built in the order they are declared: the services take the model and the view's
  // address, and books refers into the model, so those must come first.
  QWidget view;
  CCorvaneDoc doc;
  CCourseModel model{nullptr};
  CHeadlessViewServices services{model, &view};
  CNavObjArray& books = model.GetBooks();
};

// The host is declared before the operations because CCourseOps is constructed from its model and
// services, and it is destroyed after them for the same reason.
class CourseOpsFixture : public ::testing::Test {
 protected:
  // The course file has to exist before the document can open it, and the document has to be open
  // before the model is given it. The ASSERTs end the set-up at the first step that fails.
  void SetUp() override {
    dir_ = testenv::MakeTempDir("ops");
    ASSERT_TRUE(shelltest::MakeCourse(dir_ + "/lesson.vcc", {{"MAIN.NAV", "book"}}));
    ASSERT_TRUE(host_.doc.OnOpenDocument(dir_ + "/lesson.vcc"));
    // The operations start from an empty book array, whatever the fixture course lists.
    host_.model.OpenCourse(&host_.doc);
    host_.books.RemoveAll();
  }
  static bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

  std::string dir_;
  FakeHost host_;
  CCourseOps ops_{host_.model, host_.services};
};

// The commands as the view runs them, over a course of three books whose first page is shown.
class ViewCommands : public ::testing::Test {
 public:
  // Sets up the places where commands leave their traces: a PDF for printing, a wizard folder for
  // the course template and a text file for opened addresses. A row can then tell whether a
  // command did its work by looking for a file.
  void SetUp() override {
    dir_ = testenv::MakeTempDir("cmds");
    pdf_ = dir_ + "/printed.pdf";
    printer_ = std::make_unique<shelltest::PdfPrinter>(pdf_);
    course_ = viewtest::WriteCourse();
    ASSERT_FALSE(course_.empty());
    wizard_ = testenv::MakeTempDir("wizard");
    // A process-wide setting. The command gets no path, so this is how the saved template ends up
    // where Template() looks for it.
    g_SettingsCourseWizardDirectory = wizard_;
    // Online Support goes to the desktop opener: a recorder stands in for it.
    opened_ = dir_ + "/opened.txt";
    opener_ = std::make_unique<shelltest::RecordingOpener>(dir_, opened_);
  }
  // The printer and opener are released before the next test installs its own. The two debug
  // settings go back to 0 and 1 because rows change them and they outlive the fixture.
  void TearDown() override {
    printer_.reset();
    opener_.reset();
    g_DebugStripJSWhiteSpace = 0;
    g_TechSupportViewTechOptions = 1;
  }
  static bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }
  std::string Template() const { return wizard_ + "/course.vct"; }

  std::string dir_, pdf_, course_, wizard_, opened_;
  std::unique_ptr<shelltest::PdfPrinter> printer_;
  std::unique_ptr<shelltest::RecordingOpener> opener_;
};

// Every command of the course-level operations and the developer tools, sent to the view: dropped
// by its update handler (nothing shown, nothing done), or doing its work.
TEST_F(ViewCommands, EachCommandIsDroppedOrDoesItsWork) {
  using T = ViewCommands;
  // One command and what must follow from it. The two strings also act as switches: null demands
  // that no box of that kind appears, and a value demands exactly one.
  struct Row {
    const char* what;
    int id;
    bool withPage;
    std::function<void(T&)> prepare;
    CommandResult expected;
    const char* message;  // part of the one message box shown, or null for none
    const char* dialog;   // title of the one dialog shown, or null for none
    std::function<void(T&, viewtest::OpenCourse&)> check;
  };
  // Fillers for rows that need no preparation or no check of their own; an empty std::function
  // would throw when the loop calls it.
  auto none = [](T&) {};
  auto fine = [](T&, viewtest::OpenCourse&) {};
  // Many commands come in pairs, with a page shown and without one, so that the update handler is
  // tested in both states. A Disabled result together with two nulls means that the command was
  // dropped without a word to the user.
  const Row rows[] = {
      {"print page", kIdFilePrintPage, true, none, CommandResult::Ran, nullptr, "Print",
       [](T& t, viewtest::OpenCourse&) { EXPECT_TRUE(Exists(t.pdf_)); }},
      {"print page without a page", kIdFilePrintPage, false, none, CommandResult::Disabled, nullptr, nullptr,
       [](T& t, viewtest::OpenCourse&) { EXPECT_FALSE(Exists(t.pdf_)); }},
      {"print book", kIdFilePrintBook, true, none, CommandResult::Ran, "Function Not Implemented", nullptr, fine},
      {"print book without a page", kIdFilePrintBook, false, none, CommandResult::Disabled, nullptr, nullptr, fine},
      {"print course", kIdFilePrintCourse, true, none, CommandResult::Ran, "Function Not Implemented", nullptr, fine},
      {"print course without a page", kIdFilePrintCourse, false, none, CommandResult::Disabled, nullptr, nullptr, fine},
      {"page HTML preview", kIdFilePreviewPageHtml, true, none, CommandResult::Disabled, nullptr, nullptr, fine},
      {"course HTML preview (F5)", kIdFilePreviewCourseHtml, true, none, CommandResult::Disabled, nullptr, nullptr,
       fine},
      {"save book to HTML", kIdFileSaveBookHtml, true, none, CommandResult::Disabled, nullptr, nullptr, fine},
      {"insert course", kIdInsertCourse, true, none, CommandResult::Disabled, nullptr, nullptr,
       [](T&, viewtest::OpenCourse& c) { EXPECT_EQ(c.view.Books().GetSize(), 3); }},
      {"insert streaming media", kIdInsertStreamingMedia, true, none, CommandResult::Disabled, nullptr, nullptr, fine},
      {"insert web widget", kIdInsertWebWidget, true, none, CommandResult::Disabled, nullptr, nullptr,
       [](T&, viewtest::OpenCourse& c) { EXPECT_FALSE(c.doc.IsModified()); }},
      {"save course template", kIdFileSaveCourseTemplate, true, none, CommandResult::Ran, nullptr, nullptr,
       [](T& t, viewtest::OpenCourse&) {
         ASSERT_TRUE(Exists(t.Template()));
         // Sizes are compared, not contents: the template must be as long as the course file it
         // was made from. In the row where a template already exists, the size must still be 5,
         // the length of "older", which shows that it was not overwritten.
         EXPECT_EQ(QFile(QString::fromStdString(t.Template())).size(), QFile(QString::fromStdString(t.course_)).size());
       }},
      {"save course template without a page", kIdFileSaveCourseTemplate, false, none, CommandResult::Disabled, nullptr,
       nullptr, [](T& t, viewtest::OpenCourse&) { EXPECT_FALSE(Exists(t.Template())); }},
      {"template already there", kIdFileSaveCourseTemplate, true,
       [](T& t) { std::ofstream(t.Template()) << "older"; }, CommandResult::Ran, "Can't Create Course Template.",
       nullptr, [](T& t, viewtest::OpenCourse&) { EXPECT_EQ(QFile(QString::fromStdString(t.Template())).size(), 5); }},
      {"online support", kIdHelpOnlineSupport, false, none, CommandResult::Ran, nullptr, nullptr,
       [](T& t, viewtest::OpenCourse&) {
         // The opener's record may appear after the command has returned, so the event loop is run
         // until the file exists; reading at once could find nothing.
         ASSERT_TRUE(testing_support::RunUntil([&] { return Exists(t.opened_); }));
         std::ifstream in(t.opened_);
         std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         EXPECT_EQ(got, CCourseOps::kSupportAddress);
       }},
      {"strip JavaScript", kIdStripJavaScript, true, [](T&) { g_DebugStripJSWhiteSpace = 0; }, CommandResult::Ran,
       nullptr, nullptr,
       [](T&, viewtest::OpenCourse& c) {
         EXPECT_EQ(g_DebugStripJSWhiteSpace.GetValue(), 1);
         // The menu's check mark has to follow the setting, so the state is asked for again after
         // the command has run.
         EXPECT_EQ(platform::QueryCommand(c.view, kIdStripJavaScript).Check(), 1);
       }},
      {"strip JavaScript without a page", kIdStripJavaScript, false, [](T&) { g_DebugStripJSWhiteSpace = 0; },
       CommandResult::Disabled, nullptr, nullptr,
       [](T&, viewtest::OpenCourse&) { EXPECT_EQ(g_DebugStripJSWhiteSpace.GetValue(), 0); }},
      // Nothing in the player fills the view's clipboard chunks.
      {"paste image", kIdEditPasteImage, true, none, CommandResult::Disabled, nullptr, nullptr, fine},
      {"paste button", kIdEditPasteButton, true, none, CommandResult::Disabled, nullptr, nullptr, fine},
      {"paste question", kIdEditPasteQuestion, true, none, CommandResult::Disabled, nullptr, nullptr, fine},
      {"edit PMT directory", kIdPmtDirectory, false, none, CommandResult::Ran, nullptr, "Edit PMT Directory", fine},
      {"navigation object", kIdNavObjectDlg, true, none, CommandResult::Ran, nullptr, "Navigation Object", fine},
      {"debug registry", kIdDebugRegistry, false, [](T&) { g_TechSupportViewTechOptions = 1; }, CommandResult::Ran,
       nullptr, "Debug Registry Settings", fine},
      {"debug registry, tech options off", kIdDebugRegistry, false, [](T&) { g_TechSupportViewTechOptions = 0; },
       CommandResult::Disabled, nullptr, nullptr, fine},
      {"new features", kIdNewFeatures, true, none, CommandResult::Disabled, nullptr, nullptr, fine},
  };
  // Rows are independent: a new view opens the course for each, so an edit or a shown page can't
  // leak into the next row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Files of earlier rows would spoil the later ones. The PDF from "print page", for example,
    // would fail "print page without a page", which expects none. A missing file is no error here.
    for (const std::string& f : {pdf_, Template(), opened_}) std::remove(f.c_str());
    viewtest::OpenCourse c(course_);
    ASSERT_TRUE(c.opened);
    c.view.resize(320, 240);
    if (row.withPage) {
      c.ShowFirst();
      ASSERT_NE(c.view.GetCurrentPage(), nullptr);
    }
    // Preparation comes after the clean-up and the opening, otherwise the "older" template written
    // by one row would be deleted before its command runs.
    row.prepare(*this);
    CommandResult result;
    std::vector<std::string> messages, dialogs;
    {
      // The answers and the recording last just for the command. Their lines are copied out before
      // the block ends, as the recorder is gone afterwards.
      shelltest::AutoAnswer answers("default");
      shelltest::Answered answered;
      result = platform::SendCommand(&c.view, row.id);
      messages = answered.Lines("message: ");
      dialogs = answered.Lines("dialog: ");
    }
    EXPECT_EQ(result, row.expected);
    if (row.message) {
      // ASSERT rather than EXPECT, because the next line reads element 0.
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(row.message), std::string::npos) << messages[0];
    } else {
      // The text after << is evaluated only when the check fails, and then the list has an
      // element, so front() isn't called on an empty list.
      EXPECT_TRUE(messages.empty()) << messages.front();
    }
    if (row.dialog) {
      ASSERT_EQ(dialogs.size(), 1u);
      // rfind with start 0 matches at the beginning or not at all, making this a prefix test:
      // "dialog: Print" also accepts a longer title.
      EXPECT_EQ(dialogs[0].rfind(std::string("dialog: ") + row.dialog, 0), 0u) << dialogs[0];
    } else {
      EXPECT_TRUE(dialogs.empty()) << dialogs.front();
    }
    row.check(*this, c);
  }
}

// Names from a course use backslashes and must resolve below the given folder. "pics\title.bmp"
// becomes "/course/pics/title.bmp", whereas "pics\..\..\secret.txt" goes down one level and up
// two, and is refused. Drive letters, leading separators and the empty name are refused too. Two
// dots inside a name, as in "a..b.bmp", are ordinary characters.
TEST(CourseOpsMedia, NamesStayInsideTheirFolder) {
  struct Case {
    const char* name;
    const char* path;  // null: refused
  };
  const Case cases[] = {
      {"title.bmp", "/course/title.bmp"},
      {"pics\\title.bmp", "/course/pics/title.bmp"},
      {"..\\secret.txt", nullptr},
      {"pics\\..\\..\\secret.txt", nullptr},
      {"C:\\Temp\\title.bmp", nullptr},
      {"/etc/passwd", nullptr},
      {"\\server\\share.bmp", nullptr},
      {"", nullptr},
      {"a..b.bmp", "/course/a..b.bmp"},
  };
  for (const Case& c : cases) {
    std::string path;
    const bool placed = CCourseOps::MediaPathBelow("/course/", c.name, path);
    EXPECT_EQ(placed, c.path != nullptr) << c.name;
    // For a refused name nothing is expected of the output string, so callers must go by the
    // returned flag.
    if (c.path) {
      EXPECT_EQ(path, c.path) << c.name;
    }
  }
}

TEST_F(CourseOpsFixture, PreviewFolderIsMadeAndFilledFromTheResources) {
  const std::string resources = testenv::MakeTempDir("resources");
  // Each resource file holds its own name as content, which is enough because the test looks only
  // at whether the copies exist.
  for (const char* name : CCourseOps::kPreviewFiles) std::ofstream(resources + "/" + name) << name;
  g_SettingsResourceDirectory = resources;
  // The temporary parent exists but "html" below it doesn't, which is what provokes the question.
  const std::string preview = testenv::MakeTempDir("preview") + "/html";
  struct Case {
    const char* answers;
    BOOL result;
    bool filled;
  };
  // Cancel on the question leaves the folder unmade; OK makes it and copies every file.
  for (const Case& c : {Case{"cancel", 0, false}, Case{"ok", 1, true}}) {
    // Cancel has to come first: it leaves the folder missing, so the OK case meets the same
    // question. In the other order the second case would find the folder and ask nothing.
    shelltest::AutoAnswer answers(c.answers);
    shelltest::Answered answered;
    EXPECT_EQ(ops_.PrepareHtmlPreviewDirectory(preview), c.result) << c.answers;
    const auto messages = answered.Lines("message: ");
    ASSERT_EQ(messages.size(), 1u);
    // The recording writes a line break as a backslash and an n, so that a message stays on one
    // line; hence the doubled backslashes in the expected text.
    EXPECT_NE(messages[0].find("Html Preview Directory\\n" + preview + "\\ndoes not exist.  Create it?"),
              std::string::npos)
        << messages[0];
    for (const char* name : CCourseOps::kPreviewFiles) EXPECT_EQ(Exists(preview + "/" + name), c.filled) << name;
  }
  // An existing folder is filled without a question.
  std::remove((preview + "/corvane.css").c_str());
  shelltest::AutoAnswer answers("default");
  shelltest::Answered answered;
  // The trailing slash is deliberate: the folder must be recognised with or without it. The style
  // sheet deleted just before proves that the files are copied again.
  EXPECT_EQ(ops_.PrepareHtmlPreviewDirectory(preview + "/"), 1);
  EXPECT_TRUE(answered.Lines("message: ").empty());
  EXPECT_TRUE(Exists(preview + "/corvane.css"));
}

// Merging another course stops before copying anything when the other course brings a page
// the open one already has; a cancelled file choice ends after the notice.
TEST_F(CourseOpsFixture, MergeRefusesPagesThatAreAlreadyThere) {
  const std::string page = "00000007000000010000000200000003.PG";
  const std::string open = dir_ + "/open.vcc";
  const std::string other = dir_ + "/other.vcc";
  ASSERT_TRUE(shelltest::MakeCourse(open, {{"MAIN.NAV", "book"}, {page, "page"}}));
  // The shared page stands between two other entries, so the check has to look past the first
  // entry of the other course to find it.
  ASSERT_TRUE(shelltest::MakeCourse(other, {{"WORDS.IDX", "skipped"}, {page, "page"}, {"MAIN.NAV", "book"}}));
  // The fixture's set-up left lesson.vcc open in this document; it is closed before the course
  // with the page takes its place.
  host_.doc.OnCloseDocument();
  ASSERT_TRUE(host_.doc.OnOpenDocument(open));
  struct Case {
    std::string answers;
    std::vector<std::string> messages;
  };
  const std::string notice = "Note that the following items will not be imported...";
  // Answers are used up in order: "ok" dismisses the notice, then the file choice gets "cancel" or
  // the path of the other course. The first case thus ends with one message and the second with
  // two.
  const Case cases[] = {
      {"ok,cancel", {notice}},
      {"ok,text=" + other, {notice, "Error: Pages from this book\\nhave already been imported.\\nThis is not allowed."}},
  };
  for (const Case& c : cases) {
    shelltest::AutoAnswer answers(c.answers.c_str());
    shelltest::Answered answered;
    ops_.OnInsertCourse();
    const auto messages = answered.Lines("message: ");
    // The counts must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(messages.size(), c.messages.size()) << c.answers;
    for (size_t i = 0; i < messages.size(); ++i)
      EXPECT_NE(messages[i].find(c.messages[i]), std::string::npos) << messages[i];
    // Neither outcome may leave a trace: no book added and no modified mark reported to the
    // services.
    EXPECT_EQ(host_.books.GetSize(), 0);
    EXPECT_EQ(host_.services.modifiedMarks, 0);
  }
}

}  // namespace

