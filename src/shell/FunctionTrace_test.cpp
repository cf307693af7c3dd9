/*
 * Listens as the trace monitor on a path in a temporary folder and checks the texts a traced scope
 * sends on entry and exit, and how long ones are cut.
 */
#include "shell/FunctionTrace.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/testing/TestTraceMonitor.h"
#include "testsupport/TestEnv.h"

namespace {

using testing_support::MonitorEnv;
using testing_support::TestMonitor;

TEST(FunctionTrace, BracketsTheScopeWithTheBareName) {
  const std::string path = testenv::MakeTempDir("ftrace") + "/monitor";
  TestMonitor monitor(path);
  ASSERT_TRUE(monitor.bound());
  // Set before the trace is made, since each tracer looks for the monitor anew.
  MonitorEnv env(&path);
  {
    CFunctionTrace trace("CMainFrame::OnCreate");
    EXPECT_EQ(monitor.ReceiveText(), "CMainFrame::OnCreate: Entered");
    // Nothing more may arrive while the scope is still open.
    EXPECT_EQ(monitor.ReceiveText(), std::nullopt);
  }
  EXPECT_EQ(monitor.ReceiveText(), "CMainFrame::OnCreate: Exited");
  EXPECT_EQ(monitor.ReceiveText(), std::nullopt);
}

TEST(FunctionTrace, LongNamesAreCutToOneTraceText) {
  const std::string path = testenv::MakeTempDir("ftrace") + "/monitor";
  TestMonitor monitor(path);
  MonitorEnv env(&path);
  // At 300 characters the name fills the whole text, so entry and exit read the same.
  const std::string name(300, 'N');
  { CFunctionTrace trace(name.c_str()); }
  EXPECT_EQ(monitor.ReceiveText(), std::string(256, 'N'));
  EXPECT_EQ(monitor.ReceiveText(), std::string(256, 'N'));
  // 250 characters leave room for six of the suffix.
  const std::string near(250, 'f');  // the suffixes are cut, not the name
  { CFunctionTrace trace(near.c_str()); }
  EXPECT_EQ(monitor.ReceiveText(), near + ": Ente");
  EXPECT_EQ(monitor.ReceiveText(), near + ": Exit");
}

}  // namespace
