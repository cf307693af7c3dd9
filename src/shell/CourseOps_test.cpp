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
#include "platform/qt/testing/EventLoop.h"
#include "shell/CourseOpsIds.h"
#include "shell/PagePrint.h"
#include "shell/ShellTestSupport.h"
#include "storage/CorvaneDoc.h"
#include "storage/Guid.h"
#include "storage/NavObj.h"
#include "storage/Page.h"
#include "testsupport/TestEnv.h"

using namespace courseops;

namespace {

using platform::CommandResult;

class FakeHost : public CCourseOpsHost {
 public:
  QWidget* GetViewWindow() override { return &view; }
  CPage* GetCurrentPage() override { return page.get(); }
  CNavObjBase* GetCurrentBook() override { return &book; }
  CNavObjArray* GetBooks() override { return &books; }
  CCorvaneDoc* GetDocument() override { return &doc; }
  void MarkModified() override { ++modified; }
  bool ClipboardHasData(ClipboardKind kind) override { return clipboard[kind]; }

  QWidget view;
  std::unique_ptr<CPage> page;
  CNavObjBase book{nullptr, 7};
  CNavObjArray books;
  CCorvaneDoc doc;
  int modified = 0;
  bool clipboard[3] = {false, false, false};
};

class CourseCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testenv::MakeTempDir("ops");
    host_.view.resize(200, 100);
    ops_.MapCommands(target_);
    ops_.MapDeveloperCommands(target_);
    pdf_ = dir_ + "/printed.pdf";
    SetPrinterFactory([path = pdf_] {
      auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(QString::fromStdString(path));
      printer->setResolution(72);
      return printer;
    });
    // The course that Save Course Template copies.
    course_ = dir_ + "/lesson.vcc";
    ASSERT_TRUE(shelltest::MakeCourse(course_, {{"MAIN.NAV", "book"}, {"NAV.LST", "MAIN.NAV"}}));
    ASSERT_TRUE(host_.doc.OnOpenDocument(course_));
    wizard_ = testenv::MakeTempDir("wizard");
    g_SettingsCourseWizardDirectory = wizard_;
    // Online Support goes to the desktop opener: a recorder stands in for it.
    opened_ = dir_ + "/opened.txt";
    const std::string opener = dir_ + "/opener.sh";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened_ << ".part' && mv '" << opened_ << ".part' '"
                          << opened_ << "'\n";
    QFile::setPermissions(QString::fromStdString(opener), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("CORVANE_OPENER", opener.c_str(), 1);
  }
  void TearDown() override {
    SetPrinterFactory(nullptr);
    ::unsetenv("CORVANE_OPENER");
  }
  // Each row starts from the same state.
  void ResetRow() {
    for (const std::string& f : {pdf_, wizard_ + "/lesson.vct", opened_}) std::remove(f.c_str());
    host_.page.reset();
    host_.clipboard[0] = host_.clipboard[1] = host_.clipboard[2] = false;
    g_DebugStripJSWhiteSpace = 0;
  }
  void GivePage() {
    host_.page = std::make_unique<CPage>(nullptr, &host_.book, CGuid(), "00000007.PG", &host_.doc.GetCourseFile(), 7);
  }
  static bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

 public:
  std::string dir_, pdf_, course_, wizard_, opened_;
  FakeHost host_;
  CCourseOps ops_{host_};
  platform::CommandTarget target_;
};

// Every command of the course-level and developer tools: disabled and dropped (nothing shown,
// nothing done), or doing its work.
TEST_F(CourseCommands, EachCommandIsDroppedOrDoesItsWork) {
  struct Row {
    const char* what;
    int id;
    bool withPage;
    std::function<void(CourseCommands&)> prepare;
    CommandResult expected;
    const char* message;  // part of the one message box shown, or null for none
    const char* dialog;   // title of the one dialog shown, or null for none
    std::function<void(CourseCommands&)> check;
  };
  auto nothing = [](CourseCommands&) {};
  const Row rows[] = {
      {"print page", kIdFilePrintPage, true, nothing, CommandResult::Ran, nullptr, "Print",
       [](CourseCommands& t) { EXPECT_TRUE(Exists(t.pdf_)); }},
      {"print page without a page", kIdFilePrintPage, false, nothing, CommandResult::Disabled, nullptr, nullptr,
       [](CourseCommands& t) { EXPECT_FALSE(Exists(t.pdf_)); }},
      {"print book", kIdFilePrintBook, true, nothing, CommandResult::Ran, "Function Not Implemented", nullptr, nothing},
      {"print book without a page", kIdFilePrintBook, false, nothing, CommandResult::Disabled, nullptr, nullptr, nothing},
      {"print course", kIdFilePrintCourse, true, nothing, CommandResult::Ran, "Function Not Implemented", nullptr,
       nothing},
      {"print course without a page", kIdFilePrintCourse, false, nothing, CommandResult::Disabled, nullptr, nullptr,
       nothing},
      {"page HTML preview", kIdFilePreviewPageHtml, true, nothing, CommandResult::Disabled, nullptr, nullptr, nothing},
      {"course HTML preview (F5)", kIdFilePreviewCourseHtml, true, nothing, CommandResult::Disabled, nullptr, nullptr,
       nothing},
      {"save book to HTML", kIdFileSaveBookHtml, true, nothing, CommandResult::Disabled, nullptr, nullptr, nothing},
      {"insert course", kIdInsertCourse, true, nothing, CommandResult::Disabled, nullptr, nullptr,
       [](CourseCommands& t) { EXPECT_EQ(t.host_.books.GetSize(), 0); }},
      {"insert streaming media", kIdInsertStreamingMedia, true, nothing, CommandResult::Disabled, nullptr, nullptr,
       nothing},
      {"insert web widget", kIdInsertWebWidget, true, nothing, CommandResult::Disabled, nullptr, nullptr,
       [](CourseCommands& t) { EXPECT_EQ(t.host_.modified, 0); }},
      {"save course template", kIdFileSaveCourseTemplate, true, nothing, CommandResult::Ran, nullptr, nullptr,
       [](CourseCommands& t) { EXPECT_TRUE(Exists(t.wizard_ + "/lesson.vct")); }},
      {"save course template without a page", kIdFileSaveCourseTemplate, false, nothing, CommandResult::Disabled,
       nullptr, nullptr, [](CourseCommands& t) { EXPECT_FALSE(Exists(t.wizard_ + "/lesson.vct")); }},
      {"template already there", kIdFileSaveCourseTemplate, true,
       [](CourseCommands& t) { std::ofstream(t.wizard_ + "/lesson.vct") << "older"; }, CommandResult::Ran,
       "Can't Create Course Template.", nullptr, nothing},
      {"online support", kIdHelpOnlineSupport, false, nothing, CommandResult::Ran, nullptr, nullptr,
       [](CourseCommands& t) {
         ASSERT_TRUE(testing_support::RunUntil([&] { return Exists(t.opened_); }));
         std::ifstream in(t.opened_);
         std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         EXPECT_EQ(got, CCourseOps::kSupportAddress);
       }},
      {"strip JavaScript", kIdStripJavaScript, true, nothing, CommandResult::Ran, nullptr, nullptr,
       [](CourseCommands& t) {
         EXPECT_EQ(g_DebugStripJSWhiteSpace.GetValue(), 1);
         EXPECT_EQ(platform::QueryCommand(t.target_, kIdStripJavaScript).Check(), 1);
       }},
      {"strip JavaScript without a page", kIdStripJavaScript, false, nothing, CommandResult::Disabled, nullptr, nullptr,
       [](CourseCommands&) { EXPECT_EQ(g_DebugStripJSWhiteSpace.GetValue(), 0); }},
      {"paste image, clipboard empty", kIdEditPasteImage, true, nothing, CommandResult::Disabled, nullptr, nullptr,
       nothing},
      {"paste image", kIdEditPasteImage, true, [](CourseCommands& t) { t.host_.clipboard[CCourseOpsHost::kClipImage] = true; },
       CommandResult::Ran, nullptr, nullptr, nothing},
      {"paste button, only images held", kIdEditPasteButton, true,
       [](CourseCommands& t) { t.host_.clipboard[CCourseOpsHost::kClipImage] = true; }, CommandResult::Disabled, nullptr,
       nullptr, nothing},
      {"paste button", kIdEditPasteButton, true,
       [](CourseCommands& t) { t.host_.clipboard[CCourseOpsHost::kClipButton] = true; }, CommandResult::Ran, nullptr,
       nullptr, nothing},
      {"paste question", kIdEditPasteQuestion, true,
       [](CourseCommands& t) { t.host_.clipboard[CCourseOpsHost::kClipQuestion] = true; }, CommandResult::Ran, nullptr,
       nullptr, nothing},
      {"edit PMT directory", kIdEditPmtDirectory, false, nothing, CommandResult::Ran, nullptr, "Edit PMT Directory",
       nothing},
      {"navigation object", kIdNavObjectInfo, false, nothing, CommandResult::Ran, nullptr, "Navigation Object", nothing},
      {"debug registry", kIdDebugRegistry, false, [](CourseCommands&) { g_TechSupportViewTechOptions = 1; },
       CommandResult::Ran, nullptr, "Debug Registry Settings", nothing},
      {"debug registry, tech options off", kIdDebugRegistry, false,
       [](CourseCommands&) { g_TechSupportViewTechOptions = 0; }, CommandResult::Disabled, nullptr, nullptr, nothing},
      {"new features", kIdNewFeatures, true, nothing, CommandResult::Disabled, nullptr, nullptr, nothing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ResetRow();
    if (row.withPage) GivePage();
    row.prepare(*this);
    CommandResult result;
    std::vector<std::string> messages, dialogs;
    {
      shelltest::AutoAnswer answers("default");
      shelltest::Answered answered;
      result = platform::RouteCommand(target_, row.id);
      messages = answered.Lines("message: ");
      dialogs = answered.Lines("dialog: ");
    }
    EXPECT_EQ(result, row.expected);
    if (row.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(row.message), std::string::npos) << messages[0];
    } else {
      EXPECT_TRUE(messages.empty()) << messages.front();
    }
    if (row.dialog) {
      ASSERT_EQ(dialogs.size(), 1u);
      EXPECT_EQ(dialogs[0].rfind(std::string("dialog: ") + row.dialog, 0), 0u) << dialogs[0];
    } else {
      EXPECT_TRUE(dialogs.empty()) << dialogs.front();
    }
    row.check(*this);
  }
}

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
    if (c.path) {
      EXPECT_EQ(path, c.path) << c.name;
    }
  }
}

TEST_F(CourseCommands, PreviewFolderIsMadeAndFilledFromTheResources) {
  const std::string resources = testenv::MakeTempDir("resources");
  for (const char* name : CCourseOps::kPreviewFiles) std::ofstream(resources + "/" + name) << name;
  g_SettingsResourceDirectory = resources;
  const std::string preview = testenv::MakeTempDir("preview") + "/html";
  struct Case {
    const char* answers;
    BOOL result;
    bool filled;
  };
  // Cancel on the question leaves the folder unmade; OK makes it and copies every file.
  for (const Case& c : {Case{"cancel", 0, false}, Case{"ok", 1, true}}) {
    shelltest::AutoAnswer answers(c.answers);
    shelltest::Answered answered;
    EXPECT_EQ(ops_.PrepareHtmlPreviewDirectory(preview), c.result) << c.answers;
    const auto messages = answered.Lines("message: ");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Html Preview Directory\\n" + preview + "\\ndoes not exist.  Create it?"),
              std::string::npos)
        << messages[0];
    for (const char* name : CCourseOps::kPreviewFiles) EXPECT_EQ(Exists(preview + "/" + name), c.filled) << name;
  }
  // An existing folder is filled without a question.
  std::remove((preview + "/corvane.css").c_str());
  shelltest::AutoAnswer answers("default");
  shelltest::Answered answered;
  EXPECT_EQ(ops_.PrepareHtmlPreviewDirectory(preview + "/"), 1);
  EXPECT_TRUE(answered.Lines("message: ").empty());
  EXPECT_TRUE(Exists(preview + "/corvane.css"));
}

// Merging another course stops before copying anything when the other course brings a page
// the open one already has; a cancelled file choice ends after the notice.
TEST_F(CourseCommands, MergeRefusesPagesThatAreAlreadyThere) {
  const std::string page = "00000007000000010000000200000003.PG";
  const std::string open = dir_ + "/open.vcc";
  const std::string other = dir_ + "/other.vcc";
  ASSERT_TRUE(shelltest::MakeCourse(open, {{"MAIN.NAV", "book"}, {page, "page"}}));
  ASSERT_TRUE(shelltest::MakeCourse(other, {{"WORDS.IDX", "skipped"}, {page, "page"}, {"MAIN.NAV", "book"}}));
  host_.doc.OnCloseDocument();
  ASSERT_TRUE(host_.doc.OnOpenDocument(open));
  struct Case {
    std::string answers;
    std::vector<std::string> messages;
  };
  const std::string notice = "Note that the following items will not be imported...";
  const Case cases[] = {
      {"ok,cancel", {notice}},
      {"ok,text=" + other, {notice, "Error: Pages from this book\\nhave already been imported.\\nThis is not allowed."}},
  };
  for (const Case& c : cases) {
    shelltest::AutoAnswer answers(c.answers.c_str());
    shelltest::Answered answered;
    ops_.OnInsertCourse();
    const auto messages = answered.Lines("message: ");
    ASSERT_EQ(messages.size(), c.messages.size()) << c.answers;
    for (size_t i = 0; i < messages.size(); ++i)
      EXPECT_NE(messages[i].find(c.messages[i]), std::string::npos) << messages[i];
    EXPECT_EQ(host_.books.GetSize(), 0);
    EXPECT_EQ(host_.modified, 0);
  }
}

}  // namespace

