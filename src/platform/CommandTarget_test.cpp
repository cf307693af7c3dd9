#include "platform/CommandTarget.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

constexpr int kCmd = 32907;

// view -> document -> frame -> application, as the program links them.
struct Chain {
  CommandTarget view, document, frame, app;
  std::string log;
  Chain() {
    view.SetNextTarget(&document);
    document.SetNextTarget(&frame);
    frame.SetNextTarget(&app);
  }
  CommandTarget* At(int i) { return std::array<CommandTarget*, 4>{&view, &document, &frame, &app}[i]; }
};

// Per target (view, document, frame, application): 'h' has a handler, 'e' an enabling update
// handler, 'd' a disabling one, 'b' both a handler and a disabling update, '.' nothing.
struct RouteCase {
  const char* targets;
  CommandResult result;
  const char* log;  // which handlers ran: update "u<n>", handler "h<n>"
};

TEST(CommandTarget, RouteVisitsViewDocumentFrameApplicationAndDropsDisabled) {
  const RouteCase cases[] = {
      {"hhhh", CommandResult::Ran, "h0"},        // the first target with a handler runs it
      {".h.h", CommandResult::Ran, "h1"},
      {"...h", CommandResult::Ran, "h3"},
      {"....", CommandResult::Unhandled, ""},
      {"h..d", CommandResult::Disabled, "u3"},   // a disabling update anywhere on the route
      {"ed.h", CommandResult::Ran, "u0h3"},      // the first update handler decides
      {".e.b", CommandResult::Ran, "u1h3"},
      {"d.hh", CommandResult::Disabled, "u0"},
      {"b...", CommandResult::Disabled, "u0"},
      {"e...", CommandResult::Unhandled, "u0"},  // enabled, but nobody handles it
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.targets);
    Chain chain;
    for (int i = 0; i < 4; ++i) {
      const char k = c.targets[i];
      CommandTarget* t = chain.At(i);
      if (k == 'h' || k == 'b') t->MapCommand(kCmd, [&chain, i] { chain.log += "h" + std::to_string(i); });
      if (k == 'e' || k == 'd' || k == 'b')
        t->MapUpdate(kCmd, [&chain, i, k](CommandState& s) {
          chain.log += "u" + std::to_string(i);
          s.Enable(k == 'e');
        });
    }
    EXPECT_EQ(RouteCommand(chain.view, kCmd), c.result);
    EXPECT_EQ(chain.log, c.log);
  }
}

TEST(CommandTarget, QueryReportsStateWithoutRunningTheHandler) {
  Chain chain;
  int ran = 0;
  chain.frame.MapCommand(kCmd, [&] { ++ran; });
  chain.document.MapUpdate(kCmd, [](CommandState& s) {
    s.Enable(false);
    s.SetCheck(1);
    s.SetText("&Next");
  });
  CommandState s = QueryCommand(chain.view, kCmd);
  EXPECT_FALSE(s.Enabled());
  EXPECT_EQ(s.Check(), 1);
  EXPECT_EQ(s.Text(), "&Next");
  EXPECT_TRUE(s.Updated());
  EXPECT_TRUE(s.Handled());
  EXPECT_EQ(ran, 0);

  CommandState none = QueryCommand(chain.view, 1);
  EXPECT_TRUE(none.Enabled());
  EXPECT_FALSE(none.Updated());
  EXPECT_FALSE(none.Handled());
  EXPECT_FALSE(none.Check().has_value());
}

TEST(CommandTarget, RangesPassTheirIdAndExactEntriesReplace) {
  CommandTarget view;
  std::vector<int> seen;
  view.MapCommandRange(34100, 34169, [&](int id) { seen.push_back(id); });
  view.MapUpdateRange(34100, 34169, [](CommandState& s) { s.Enable(s.Id() % 2 == 0); });
  EXPECT_EQ(RouteCommand(view, 34100), CommandResult::Ran);
  EXPECT_EQ(RouteCommand(view, 34101), CommandResult::Disabled);
  EXPECT_EQ(RouteCommand(view, 34168), CommandResult::Ran);
  EXPECT_EQ(RouteCommand(view, 34170), CommandResult::Unhandled);
  EXPECT_EQ(seen, (std::vector<int>{34100, 34168}));

  int which = 0;
  view.MapCommand(1091, [&] { which = 1; });
  view.MapCommand(1091, [&] { which = 2; });
  RouteCommand(view, 1091);
  EXPECT_EQ(which, 2);
}

TEST(CommandTarget, ADestroyedNextTargetEndsTheRoute) {
  CommandTarget view;
  int appRan = 0;
  CommandTarget app;
  app.MapCommand(kCmd, [&] { ++appRan; });
  {
    CommandTarget document;
    view.SetNextTarget(&document);
    document.SetNextTarget(&app);
    EXPECT_EQ(view.Route().size(), 3u);
    EXPECT_EQ(RouteCommand(view, kCmd), CommandResult::Ran);
  }
  EXPECT_EQ(view.NextTarget(), nullptr);
  EXPECT_EQ(view.Route(), std::vector<CommandTarget*>{&view});
  EXPECT_EQ(RouteCommand(view, kCmd), CommandResult::Unhandled);
  EXPECT_EQ(appRan, 1);
}

// A frame begins the route at its active view, as a frame passes keys and menu commands on.
class Frame : public CommandTarget {
 public:
  CommandTarget* activeView = nullptr;
  std::vector<CommandTarget*> Route() override {
    if (!activeView) return CommandTarget::Route();
    return activeView->Route();
  }
};

TEST(CommandTarget, ARouteMayStartElsewhereAndNeverLoops) {
  CommandTarget view, document, app;
  Frame frame;
  view.SetNextTarget(&document);
  document.SetNextTarget(&frame);
  frame.SetNextTarget(&app);
  frame.activeView = &view;
  EXPECT_EQ(frame.Route(), (std::vector<CommandTarget*>{&view, &document, &frame, &app}));

  int viewRan = 0;
  view.MapCommand(kCmd, [&] { ++viewRan; });
  EXPECT_EQ(RouteCommand(frame, kCmd), CommandResult::Ran);
  EXPECT_EQ(viewRan, 1);

  app.SetNextTarget(&view);  // a cycle visits each target once
  EXPECT_EQ(view.Route(), (std::vector<CommandTarget*>{&view, &document, &frame, &app}));
}

}  // namespace
}  // namespace platform
