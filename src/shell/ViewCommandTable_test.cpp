#include "shell/ViewCommandTable.h"

#include <gtest/gtest.h>

#include <set>

#include "foundation/Settings.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/qt/Commands.h"
#include "shell/ViewIds.h"
#include "shell/ViewTestSupport.h"

namespace {

using testing_support::CapturedMessages;
using viewtest::OpenCourse;

TEST(ViewCommandTable, EveryIdOnceAndTheTextCommandsApart) {
  std::set<int> ids;
  for (const ViewCommand& c : ViewCommands()) EXPECT_TRUE(ids.insert(c.id).second) << c.id;
  std::set<int> operations;
  for (const TextCommand& t : TextCommands()) {
    EXPECT_TRUE(ids.insert(t.id).second) << t.id;
    EXPECT_TRUE(operations.insert(t.operation).second) << t.operation;
    EXPECT_GE(t.operation, 0);
    EXPECT_LE(t.operation, 71);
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
  for (bool withPage : {false, true}) {
    if (withPage) c.ShowFirst();
    ASSERT_EQ(c.view.GetCurrentPage() != nullptr, withPage);
    for (const ViewCommand& command : ViewCommands()) {
      SCOPED_TRACE(testing::Message() << "command " << command.id << (withPage ? " with" : " without") << " a page");
      const platform::CommandState state = platform::QueryCommand(c.view, command.id);
      if (command.id != kIdNewFeatures) {  // the frame carries New Features
        EXPECT_TRUE(state.Handled());
      }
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
        case UpdateRule::kTechOptions: enabled = g_TechSupportViewTechOptions.GetValue() != 0; break;
        case UpdateRule::kNext: enabled = true; break;  // entry 0 of the first book has a next page
        case UpdateRule::kPrevious: enabled = false; break;
        default: break;
      }
      if (command.use == CommandUse::kDisabled) {
        EXPECT_FALSE(enabled) << "a disabled command needs a disabling rule";
      }
      EXPECT_EQ(state.Enabled(), enabled);
      if (!enabled) {
        EXPECT_EQ(platform::SendCommand(&c.view, command.id), platform::CommandResult::Disabled);
      }
    }
  }
}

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
    EXPECT_EQ(c.view.ForwardEditorCommand(t.operation), -1);
  }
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
      return {operation % 2 == 1 || operation == kHypertextOperation, operation == 9};
    }
    void CreateHyperlink() override { ++hyperlinks; }
  } box;
  c.view.SetSelectedEditor(&box);
  for (const TextCommand& t : TextCommands()) {
    SCOPED_TRACE(t.id);
    const bool enabled = t.operation % 2 == 1;
    const platform::CommandState state = platform::QueryCommand(c.view, t.id);
    EXPECT_EQ(state.Enabled(), enabled);
    EXPECT_EQ(state.Check(), t.operation == 9 ? 1 : 0);
    box.executed.clear();
    EXPECT_EQ(platform::SendCommand(&c.view, t.id),
              enabled ? platform::CommandResult::Ran : platform::CommandResult::Disabled);
    EXPECT_EQ(box.executed, enabled ? std::vector<int32_t>{t.operation} : std::vector<int32_t>{});
    EXPECT_EQ(c.view.ForwardEditorCommand(t.operation), 100 + t.operation);
  }
  // Insert Hypertext asks under its own number and, run, has the box make the link.
  box.executed.clear();
  EXPECT_TRUE(platform::QueryCommand(c.view, kIdTextInsertHypertext).Enabled());
  EXPECT_EQ(platform::SendCommand(&c.view, kIdTextInsertHypertext), platform::CommandResult::Ran);
  EXPECT_EQ(box.hyperlinks, 1);
  EXPECT_TRUE(box.executed.empty());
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
    CapturedMessages boxes(platform::kIdOk);
    EXPECT_EQ(platform::SendCommand(&c.view, k.id), platform::CommandResult::Ran);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, k.text);
  }
  // The page is still the one shown.
  EXPECT_EQ(c.Position(), std::make_pair(7, 0));
}

}  // namespace
