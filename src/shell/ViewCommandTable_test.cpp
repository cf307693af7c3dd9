/*
 * Checks the view's command tables against a real view over small built courses. The first tests
 * treat the tables as data: ids and operation numbers must be distinct, and the state the view
 * reports for a row must match its update rule. The larger ones send each command as a user would
 * and look at what it leaves: page position, settings, dialog and message lines, files. Settings
 * and the slow motion flag are global and outlast a view, so tests read the value before a change
 * instead of assuming one. The text command tests select a recording box to see which operation
 * number arrives.
 */
#include "shell/ViewCommandTable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <functional>
#include <map>
#include <set>

#include "foundation/Settings.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/qt/Commands.h"
#include "platform/qt/testing/EventLoop.h"
#include "shell/CorvaneApp.h"
#include "shell/CourseOps.h"
#include "shell/ShellTestSupport.h"
#include "shell/ViewIds.h"
#include "shell/ViewTestSupport.h"

namespace {

using testing_support::CapturedMessages;
using viewtest::OpenCourse;

// A set insert reports false for a value it already holds, so a duplicate fails with its number.
// With 72 operations and number 68 (Insert Hypertext) left out, the text table must hold 71 rows.
TEST(ViewCommandTable, EveryIdOnceAndTheTextCommandsApart) {
  std::set<int> ids;
  for (const ViewCommand& c : ViewCommands()) EXPECT_TRUE(ids.insert(c.id).second) << c.id;
  std::set<int> operations;
  // The id set still holds the view's commands here, so a text command that reuses one of their
  // ids fails as well.
  for (const TextCommand& t : TextCommands()) {
    EXPECT_TRUE(ids.insert(t.id).second) << t.id;
    EXPECT_TRUE(operations.insert(t.operation()).second) << t.operation();
    EXPECT_GE(t.operation(), 0);
    // 71 is kEditorOpCount - 1. A new operation has to raise this bound and the one in the loop
    // below together with the enum.
    EXPECT_LE(t.operation(), 71);
  }
  // Every operation number but the hypertext update's is forwarded by exactly one command.
  for (int op = 0; op <= 71; ++op) EXPECT_EQ(operations.count(op), op == kHypertextOperation ? 0u : 1u) << op;
}

// Every command of the table reaches the view's own handler or is refused by its update
// handler, with and without a page.
TEST(ViewCommandTable, EachCommandRunsOrIsRefusedAsItsRuleSays) {
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  // Boxes that idle handlers show are answered with Cancel.
  CapturedMessages boxes(platform::kIdCancel);
  // The pass without a page has to come first: ShowFirst puts a page up and nothing in the loop
  // takes it away again.
  for (bool withPage : {false, true}) {
    if (withPage) c.ShowFirst();
    ASSERT_EQ(c.view.GetCurrentPage() != nullptr, withPage);
    for (const ViewCommand& command : ViewCommands()) {
      SCOPED_TRACE(testing::Message() << "command " << command.id << (withPage ? " with" : " without") << " a page");
      const platform::CommandState state = platform::QueryCommand(c.view, command.id);
      // Just the handled check is skipped for this row; its enabled state is still compared below.
      if (command.id != kIdNewFeatures) {  // the frame carries New Features
        EXPECT_TRUE(state.Handled());
      }
      // The expected state is worked out here independently of EvaluateUpdate. Rules that fall to
      // the default, such as kNone or kCheckToolTips, are expected enabled in both passes, so a
      // new rule that can refuse needs a case of its own.
      bool enabled = true;
      switch (command.update) {
        case UpdateRule::kDisabled:
        case UpdateRule::kWithEditor:  // the fixture's pages have no text box
        case UpdateRule::kClipboardImage:
        case UpdateRule::kClipboardButton:
        case UpdateRule::kClipboardQuestion: enabled = false; break;
        case UpdateRule::kWithPage:
        case UpdateRule::kCheckReaderMode:
        case UpdateRule::kCheckTransitions:
        case UpdateRule::kCheckStripJs:
        case UpdateRule::kCheckGrid:
        case UpdateRule::kCheckSnapToGrid: enabled = withPage; break;
        // Read at this moment because the setting is global and other tests in this program change
        // it.
        case UpdateRule::kTechOptions: enabled = g_TechSupportViewTechOptions.GetValue() != 0; break;
        // Expected in the pass without a page too, so this rule must follow the position in the
        // course and not whether a page is up.
        case UpdateRule::kNext: enabled = true; break;  // entry 0 of the first book has a next page
        case UpdateRule::kPrevious: enabled = false; break;
        default: break;
      }
      // The test goes one way. A kDisabled row must be refused in both passes, while a refused row
      // may have another use, as a kWithPage command has before a page is shown.
      if (command.use == CommandUse::kDisabled) {
        EXPECT_FALSE(enabled) << "a disabled command needs a disabling rule";
      }
      EXPECT_EQ(state.Enabled(), enabled);
      // Enabled commands are not sent here, since a page turn or a toggle would change the state
      // the remaining rows are checked against.
      if (!enabled) {
        EXPECT_EQ(platform::SendCommand(&c.view, command.id), platform::CommandResult::Disabled);
      }
    }
  }
}

// What one command run left behind: the view, the boxes and dialogs it showed, the files it made.
struct CommandRun {
  // Refers to the view of the current loop round, so a run must be checked before that round ends.
  viewtest::OpenCourse& c;
  std::vector<std::string> messages, dialogs;
  std::string pdf, opened, wizard;
  // The prefix picks the list to search: "message: " means the messages, any other value the
  // dialogs. The lines keep their prefix, which is why a caller can search for "dialog: Print".
  bool Shows(const std::string& prefix, const std::string& text) const {
    for (const std::string& line : prefix == "message: " ? messages : dialogs)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // Covers boxes and dialogs alone; a file written or a page turned does not make a run less
  // quiet.
  bool Quiet() const { return messages.empty() && dialogs.empty(); }
};

// Every command of the table, sent to the real view over a course whose first page is shown:
// a command its update handler refuses is dropped (nothing shown, nothing done); every other one
// runs and leaves the effect listed for it here. An enabled command missing from the list fails,
// so a new row needs its effect here too.
TEST(ViewCommandTable, EachEnabledCommandDoesItsWorkThroughTheView) {
  // These paths are shared by all rounds of the loop below, which removes the files before each
  // command.
  const std::string dir = testenv::MakeTempDir("commands");
  const std::string pdf = dir + "/printed.pdf";
  const std::string opened = dir + "/opened.txt";
  const std::string wizard = testenv::MakeTempDir("wizard");
  g_SettingsCourseWizardDirectory = wizard;
  shelltest::PdfPrinter printer(pdf);
  shelltest::RecordingOpener opener(dir, opened);
  const std::string course = viewtest::WriteCourse();
  ASSERT_FALSE(course.empty());

  using Check = std::function<void(CommandRun&)>;
  // What one command needs and leaves. prepare runs with the first page shown, before the enabled
  // state is asked; answers is given to whatever dialogs the command opens; check runs once the
  // command has returned.
  struct Effect {
    std::function<void(viewtest::OpenCourse&)> prepare;
    Check check;
    const char* answers = "default";
  };
  auto none = [](viewtest::OpenCourse&) {};
  // Expects a book id and a page index counted from 0, so at(7, 1) is the second page of book 7.
  auto at = [](int32_t book, int32_t page) {
    return [book, page](CommandRun& r) { EXPECT_EQ(r.c.Position(), std::make_pair(book, page)); };
  };
  auto goTo = [](int32_t page) { return [page](viewtest::OpenCourse& c) { c.view.GoToPage(page, 1); }; };
  // Commands the player keeps idle: nothing is shown, the page stays, the course is unchanged.
  const Check idle = [](CommandRun& r) {
    EXPECT_TRUE(r.Quiet());
    EXPECT_EQ(r.c.Position(), std::make_pair(7, 0));
    EXPECT_FALSE(r.c.doc.IsModified());
  };
  // The title is matched at the start of the line because the line goes on after it. The ASSERT
  // leaves just this lambda: it keeps dialogs[0] from being read on an empty list, and the loop
  // still goes on to the next command.
  auto dialog = [](const char* title) {
    return [title](CommandRun& r) {
      ASSERT_EQ(r.dialogs.size(), 1u);
      EXPECT_EQ(r.dialogs[0].rfind(std::string("dialog: ") + title, 0), 0u) << r.dialogs[0];
    };
  };
  auto message = [](const char* text) {
    return [text](CommandRun& r) {
      ASSERT_EQ(r.messages.size(), 1u);
      EXPECT_NE(r.messages[0].find(text), std::string::npos) << r.messages[0];
    };
  };
  // Gives a prepare and check pair for an on/off setting. The two lambdas are stored apart, so the
  // value from before the run sits in a shared int that both hold. Any non-zero value counts as
  // on: 1 or 3 must become 0, and 0 must become 1.
  auto flips = [](CIntSetting& setting) {
    auto before = std::make_shared<int>();
    return std::make_pair([&setting, before](viewtest::OpenCourse&) { *before = setting.GetValue(); },
                          [&setting, before](CommandRun&) { EXPECT_EQ(setting.GetValue(), *before ? 0 : 1); });
  };
  auto flipping = [&](CIntSetting& setting) {
    auto [prepare, check] = flips(setting);
    return Effect{prepare, check};
  };
  // The file proves this run printed, because an older one was removed before the command was
  // sent.
  auto printed = [](CommandRun& r) {
    EXPECT_TRUE(QFile::exists(QString::fromStdString(r.pdf)));
    EXPECT_TRUE(r.Shows("dialog: ", "dialog: Print"));
  };
  auto bookA = [](viewtest::OpenCourse& c) { return c.view.FindBook(7); };
  // The flag is static and survives each round's view, so its first value is kept both to judge
  // the toggle and to put it back at the end.
  const bool slowAtStart = CCorvaneView::s_bSlowMotion;

  // Keyed by command id. For a command that turns out to be refused, the entry's prepare still
  // runs but its check does not; the loop then demands that nothing happened.
  const std::map<int, Effect> effects = {
      {kIdPageFirst, {goTo(2), at(7, 0)}},
      {kIdPageNext, {none, at(7, 1)}},
      {kIdPagePrevious, {goTo(1), at(7, 0)}},
      {kIdPageLast, {none, at(7, 2)}},
      {kIdQueuedJump,
       {[](viewtest::OpenCourse& c) { c.view.QueueJump(0, c.view.FindBook(9)->GetPageGuid(1), "", 9, 0); }, at(9, 1)}},
      {kIdCancelEditCntr, {none, idle}},
      {kIdEditToc, {none, dialog("Table of Contents")}},
      {kIdEditFind, {none, message("Index has not been built.")}},
      // The player opens its course read-only, so the index it builds stays unsaved; the build
      // asks its question and goes on to Find, which finds no index.
      {kIdBuildIndex,
       {none,
        [](CommandRun& r) {
          // Order matters: the question about numbers comes first, the failed Find second.
          ASSERT_EQ(r.messages.size(), 2u);
          EXPECT_NE(r.messages[0].find("Do you want to include numbers in the index?"), std::string::npos);
          EXPECT_NE(r.messages[1].find("Index has not been built."), std::string::npos);
        }}},
      {kIdEditBookmarks, {none, dialog("BookMark")}},
      {kIdFilePrint, {none, printed}},
      {kIdFilePrintDirect, {none, printed}},
      {kIdFilePrintPreview, {none, printed}},
      {kIdFilePrintPage, {none, printed}},
      {kIdFilePrintBook, {none, message("Function Not Implemented")}},
      {kIdFilePrintCourse, {none, message("Function Not Implemented")}},
      {kIdFileSaveCourseTemplate,
       {none, [](CommandRun& r) { EXPECT_TRUE(QFile::exists(QString::fromStdString(r.wizard + "/course.vct"))); }}},
      {kIdHelpOnlineSupport,
       {none,
        [](CommandRun& r) {
          // The file may appear after the command has returned, so the event loop is run until it
          // exists before it is read.
          ASSERT_TRUE(testing_support::RunUntil([&] { return QFile::exists(QString::fromStdString(r.opened)); }));
          QFile file(QString::fromStdString(r.opened));
          ASSERT_TRUE(file.open(QIODevice::ReadOnly));
          EXPECT_EQ(file.readAll().toStdString(), CCourseOps::kSupportAddress);
        }}},
      {kIdStripJavaScript, flipping(g_DebugStripJSWhiteSpace)},
      {kIdNavObjectDlg, {none, dialog("Navigation Object")}},
      {kIdDebugRegistry, {[](viewtest::OpenCourse&) { g_TechSupportViewTechOptions = 1; }, dialog("Debug Registry Settings")}},
      {kIdPmtDirectory, {none, dialog("Edit PMT Directory")}},
      {kIdInsertControl, {none, idle}},
      // Course Properties only repaints the view.
      {kIdEditBookSettings, {none, idle}},
      {kIdToolTipManager, {none, message("Function Not in this Version.")}},
      {kIdTestBed, {none, idle}},
      {kIdShowToolTips, flipping(g_ViewToolTips)},
      {kIdReaderMode,
       {[&](viewtest::OpenCourse& c) {
          // Puts one result into the book's score record, so that the size of 0 expected
          // afterwards shows that the command emptied it.
          bookA(c)->GetScoreRecord().AddResult(7, bookA(c)->GetPageGuid(0), 0, CGuid(1), "q", 0, 0);
        },
        [&](CommandRun& r) {
          EXPECT_EQ(bookA(r.c)->GetScoreRecord().GetSize(), 0);
          EXPECT_EQ(r.c.view.GetSelectedEditor(), nullptr);
        }}},
      // The fixture's pages carry no objects to delete or restack, and the new page's room is
      // always there: nothing may change.
      {kIdDeleteImage, {none, idle}},
      {kIdNewPage, {none, idle}},
      {kIdPageStacking, {none, idle}},
      {kIdSlowMotion, {none, [slowAtStart](CommandRun&) { EXPECT_NE(CCorvaneView::s_bSlowMotion, slowAtStart); }}},
      {kIdViewTechOptions, flipping(g_TechSupportViewTechOptions)},
      {kIdTransitions, flipping(g_DebugViewEffects)},
      {kIdPageTemplate, {none, message("All page elements will be deleted.")}},
      {kIdDistributionWizard, {none, idle}},
      {kIdInsertObject, {none, idle}},
      {kIdToolsGrid, flipping(g_GridWriterShowGrid)},
      {kIdToolsSnapToGrid, flipping(g_GridSnapToGrid)},
      {kIdToolsGridSize, {none, [](CommandRun&) { EXPECT_EQ(g_GridGridSize.GetValue(), 42); }, "text=42"}},
  };

  // Each command gets a newly opened course, so a page turn or an edit cannot reach the next row.
  // Global settings do carry over, which is why the toggles compare with the value read in
  // prepare.
  for (const ViewCommand& command : ViewCommands()) {
    SCOPED_TRACE(testing::Message() << "command " << command.id);
    // Without these removals, a file left by an earlier print, save or support command would
    // satisfy a later check.
    QFile::remove(QString::fromStdString(pdf));
    QFile::remove(QString::fromStdString(opened));
    QFile::remove(QString::fromStdString(wizard + "/course.vct"));
    viewtest::OpenCourse c(course);
    ASSERT_TRUE(c.opened);
    c.view.resize(320, 240);
    c.ShowFirst();
    ASSERT_EQ(c.Position(), std::make_pair(7, 0));
    const auto effect = effects.find(command.id);
    // Has to come before the query because it can change the answer: Previous is refused on page 0
    // and becomes available once its prepare has moved to page 1.
    if (effect != effects.end()) effect->second.prepare(c);
    const bool enabled = platform::QueryCommand(c.view, command.id).Enabled();
    if (command.use == CommandUse::kDisabled) {
      EXPECT_FALSE(enabled);
    }
    CommandRun run{c, {}, {}, pdf, opened, wizard};
    platform::CommandResult result;
    {
      // The answers and the recorder live for this block alone, so the lines must be copied into
      // the run before it closes. A command without an entry gets the default answers.
      shelltest::AutoAnswer answers(effect != effects.end() ? effect->second.answers : "default");
      shelltest::Answered answered;
      result = platform::SendCommand(&c.view, command.id);
      run.messages = answered.Lines("message: ");
      run.dialogs = answered.Lines("dialog: ");
    }
    // A refused command must leave no box and no move. The position test also catches an entry
    // whose prepare turned the page for a command that is then refused.
    if (!enabled) {
      EXPECT_EQ(result, platform::CommandResult::Disabled);
      EXPECT_TRUE(run.Quiet());
      EXPECT_EQ(c.Position(), std::make_pair(7, 0));
      continue;
    }
    EXPECT_EQ(result, platform::CommandResult::Ran);
    // Records the failure and goes on, so one run names all the rows that lack an effect.
    if (effect == effects.end()) {
      ADD_FAILURE() << "an enabled command without its effect in this test";
      continue;
    }
    effect->second.check(run);
  }
  // Both values outlive this test, so they are set for the tests that follow in the same process.
  CCorvaneView::s_bSlowMotion = slowAtStart;
  g_TechSupportViewTechOptions = 1;
}

// Ctrl+P prints the page: the print dialog, then the page as the learner sees it (here its
// background colour).
TEST(ViewCommandTable, CtrlPPrintsThePageThroughThePrintDialog) {
  // Builds its own course with a single page in one flat colour, so one pixel is enough to
  // recognise the page in the print.
  coursebuilder::CourseBuilder builder;
  builder.SetGeometry({512, 4096, 512});
  builder.AddCourseSettings(coursebuilder::CourseSettingsDef());
  coursebuilder::BookDef book = viewtest::MakeBook("A.NAV", "Book A", 7, {"Red"});
  book.pages[0].solidBackground = 1;
  // Red sits in the low byte, so the printed pixel is expected near (255, 0, 0).
  book.pages[0].backgroundColour = 0x000000FF;  // red
  builder.AddBook(book);
  const std::string dir = testenv::MakeTempDir("ctrlp");
  std::string error;
  ASSERT_TRUE(builder.Write(dir + "/red.vcc", error)) << error;
  const std::string pdf = dir + "/printed.pdf";
  shelltest::PdfPrinter printer(pdf);

  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({dir + "/red.vcc"}));
  ASSERT_TRUE(testing_support::RunUntil([&] { return app.View()->GetCurrentPage() != nullptr; }));
  struct Case {
    const char* answer;
    bool printed;
  } const cases[] = {{"cancel", false}, {"ok", true}};
  // The "ok" case has to stay last. Each round deletes the PDF first, and the rendering after the
  // loop reads the one that this case leaves.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    QFile::remove(QString::fromStdString(pdf));
    std::vector<std::string> dialogs;
    {
      shelltest::AutoAnswer answers(c.answer);
      shelltest::Answered answered;
      // sendEvent delivers the key press before it returns, so the dialog has been answered and
      // recorded when the lines are read.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
      QApplication::sendEvent(app.View(), &press);
      dialogs = answered.Lines("dialog: ");
    }
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].rfind("dialog: Print -> ", 0), 0u) << dialogs[0];
    EXPECT_EQ(QFile::exists(QString::fromStdString(pdf)), c.printed);
  }
  const QImage page = shelltest::RenderPdfPage(pdf, 72);
  ASSERT_FALSE(page.isNull());
  // The page goes onto the sheet as a picture, whose red may come back a unit or two off.
  const QColor printed = page.pixelColor(200, 200);
  // Adds up the distance from pure red over the three channels. (253, 2, 1) gives 2 + 2 + 1 = 5
  // and passes; (250, 3, 2) gives 10 and fails.
  EXPECT_LE(std::abs(printed.red() - 255) + printed.green() + printed.blue(), 8) << printed.name().toStdString();
  app.CloseDocument();
}

// Printing needs a page: with no course open, and again once the course is closed, Ctrl+P and
// every print command are refused before the print dialog (a print would be a black block).
TEST(ViewCommandTable, PrintingWithoutAPageIsRefused) {
  const std::string dir = testenv::MakeTempDir("print-no-page");
  const std::string pdf = dir + "/printed.pdf";
  shelltest::PdfPrinter printer(pdf);
  const std::string course = viewtest::WriteCourse();
  ASSERT_FALSE(course.empty());
  const int commands[] = {kIdFilePrint,     kIdFilePrintDirect, kIdFilePrintPreview,
                          kIdFilePrintPage, kIdFilePrintBook,   kIdFilePrintCourse};
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({}));
  // The second round reuses the same app: it opens the course, waits until a page is up and closes
  // it, so a page remembered from before the close would show up here.
  for (const char* when : {"no course opened yet", "the course closed"}) {
    SCOPED_TRACE(when);
    if (std::string(when) == "the course closed") {
      ASSERT_TRUE(app.OpenDocumentFile(course));
      ASSERT_TRUE(testing_support::RunUntil([&] { return app.View()->GetCurrentPage() != nullptr; }));
      app.CloseDocument();
    }
    ASSERT_EQ(app.View()->GetCurrentPage(), nullptr);
    std::vector<std::string> shown;
    {
      // Accepting is the stricter choice: if a print dialog did open, it would be confirmed and
      // the PDF check below would fail as well.
      shelltest::AutoAnswer answers("ok");
      shelltest::Answered answered;
      QKeyEvent press(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
      QApplication::sendEvent(app.View(), &press);
      for (int id : commands) {
        EXPECT_FALSE(platform::QueryCommand(*app.View(), id).Enabled()) << id;
        EXPECT_EQ(platform::SendCommand(app.View(), id), platform::CommandResult::Disabled) << id;
      }
      shown = answered.Lines("");
    }
    // Lines of other kinds may be recorded and are let through; a dialog or a message fails.
    for (const std::string& line : shown) {
      EXPECT_EQ(line.find("dialog: "), std::string::npos) << line;
      EXPECT_EQ(line.find("message: "), std::string::npos) << line;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
  }
}

// Two rounds take each toggle both ways and leave it at its starting value. Starting from off, the
// check mark goes 0 to 1 in the first round and 1 to 0 in the second.
TEST(ViewCommandTable, TogglesFlipTheirSettingAndShowIt) {
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  struct Case {
    int id;
    std::function<bool()> on;
  } const cases[] = {
      {kIdShowToolTips, [] { return g_ViewToolTips.GetValue() != 0; }},
      {kIdViewTechOptions, [] { return g_TechSupportViewTechOptions.GetValue() != 0; }},
      {kIdTransitions, [] { return g_DebugViewEffects.GetValue() != 0; }},
      {kIdSlowMotion, [] { return CCorvaneView::s_bSlowMotion; }},
      {kIdToolsGrid, [] { return g_GridWriterShowGrid.GetValue() != 0; }},
      {kIdToolsSnapToGrid, [] { return g_GridSnapToGrid.GetValue() != 0; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    for (int round = 0; round < 2; ++round) {
      const bool before = k.on();
      // The mark must be 0 when off, not the -1 that stands for no mark given.
      EXPECT_EQ(platform::QueryCommand(c.view, k.id).Check(), before ? 1 : 0);
      EXPECT_EQ(platform::SendCommand(&c.view, k.id), platform::CommandResult::Ran);
      EXPECT_NE(k.on(), before);
      EXPECT_EQ(platform::QueryCommand(c.view, k.id).Check(), before ? 0 : 1);
    }
  }
}

TEST(ViewCommandTable, TextCommandsWithoutASelectedBoxAreDisabledAndReturnMinusOne) {
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  ASSERT_EQ(c.view.GetSelectedEditor(), nullptr);
  for (const TextCommand& t : TextCommands()) {
    EXPECT_FALSE(platform::QueryCommand(c.view, t.id).Enabled()) << t.id;
    // Called on the view directly because SendCommand would stop at the update handler. With no
    // box selected the answer is -1.
    EXPECT_EQ(c.view.ForwardEditorCommand(t.operation()), -1);
  }
  // Asked separately because Insert Hypertext has no row in TextCommands.
  EXPECT_FALSE(platform::QueryCommand(c.view, kIdTextInsertHypertext).Enabled());
}

TEST(ViewCommandTable, TextCommandsReachTheSelectedBoxUnderTheirOperationNumber) {
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  // A box whose kit enables the odd operation numbers and the hypertext one, checks operation 9
  // (Bold) and answers each command with 100 + its number.
  struct RecordingBox : CEditor {
    RecordingBox() : CEditor(nullptr, nullptr) {}
    std::vector<int32_t> executed;
    int hyperlinks = 0;
    int32_t ExecuteCommand(int32_t operation) override {
      executed.push_back(operation);
      return 100 + operation;
    }
    CommandState UpdateCommandUI(int32_t operation) const override {
      // First enabled, then checked. The hypertext operation is 68, an even number, so it needs
      // its own term to be enabled.
      return {operation % 2 == 1 || operation == kHypertextOperation, operation == 9};
    }
    void CreateHyperlink() override { ++hyperlinks; }
  } box;
  c.view.SetSelectedEditor(&box);
  for (const TextCommand& t : TextCommands()) {
    SCOPED_TRACE(t.id);
    // The odd test is enough here, since the hypertext operation is not among the text commands.
    const bool enabled = t.operation() % 2 == 1;
    const platform::CommandState state = platform::QueryCommand(c.view, t.id);
    EXPECT_EQ(state.Enabled(), enabled);
    // A refused command still carries a mark: operation 2 is disabled and reports 0.
    EXPECT_EQ(state.Check(), t.operation() == 9 ? 1 : 0);
    box.executed.clear();
    EXPECT_EQ(platform::SendCommand(&c.view, t.id),
              enabled ? platform::CommandResult::Ran : platform::CommandResult::Disabled);
    // An enabled command arrives once under its own number; a refused one does not reach the box
    // at all.
    EXPECT_EQ(box.executed, enabled ? std::vector<int32_t>{t.operation()} : std::vector<int32_t>{});
    // The direct call skips the update handler, so a disabled operation gets through too: 2
    // returns 102. It also adds to the executed list, which is why each round clears it.
    EXPECT_EQ(c.view.ForwardEditorCommand(t.operation()), 100 + t.operation());
  }
  // Insert Hypertext asks under its own number and, run, has the box make the link.
  box.executed.clear();
  EXPECT_TRUE(platform::QueryCommand(c.view, kIdTextInsertHypertext).Enabled());
  EXPECT_EQ(platform::SendCommand(&c.view, kIdTextInsertHypertext), platform::CommandResult::Ran);
  // The link is made through CreateHyperlink, with no call to ExecuteCommand, so the executed list
  // stays empty.
  EXPECT_EQ(box.hyperlinks, 1);
  EXPECT_TRUE(box.executed.empty());
  // The view holds a plain pointer to the local box, and the box is destroyed before the course
  // that was declared ahead of it. Clearing the selection keeps the view from being left with a
  // dangling pointer.
  c.view.SetSelectedEditor(nullptr);
}

TEST(ViewCommandTable, MessagesOfTheIdleCommandsThatShowOne) {
  OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  struct Case {
    int id;
    const char* text;
  } const cases[] = {
      {kIdToolTipManager, "Function Not in this Version."},
      {kIdPageTemplate, "All page elements will be deleted.\nConfirm Template Change."},
  };
  for (const Case& k : cases) {
    // A new capture per case makes the count of one box belong to this command. The answer is OK,
    // so the template question is confirmed, and the page position must still hold afterwards.
    CapturedMessages boxes(platform::kIdOk);
    EXPECT_EQ(platform::SendCommand(&c.view, k.id), platform::CommandResult::Ran);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // Compares the whole text, where the effects table above looks for a part of it.
    EXPECT_EQ(boxes.boxes[0].text, k.text);
  }
  // The page is still the one shown.
  EXPECT_EQ(c.Position(), std::make_pair(7, 0));
}

}  // namespace
