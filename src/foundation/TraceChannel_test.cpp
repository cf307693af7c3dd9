/*
 * Drives trace channels against a test monitor bound to a socket in a temporary directory and
 * compares the records that arrive. MonitorEnv points the environment variable at a path, and the
 * channel reads it at each search, so what exists at that path during a trace decides the outcome.
 * SearchCount and IsSilent expose when a channel looks and when it has given up. The key filter
 * and the discarding sinks are tested without a monitor.
 */
#include "foundation/TraceChannel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "foundation/ByteReader.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "testsupport/TestEnv.h"

namespace {

using testing_support::MonitorEnv;
using testing_support::TestMonitor;

// Gives each test its own directory, so sockets of different tests cannot meet. path_ is built
// from dir_ and must stay declared after it. Nothing exists at path_ until a test binds a monitor
// there.
class TraceChannelTest : public ::testing::Test {
 protected:
  std::string dir_ = testenv::MakeTempDir("trace");
  std::string path_ = dir_ + "/monitor";
};

}  // namespace

TEST_F(TraceChannelTest, FallsSilentAfterOneFailedSearch) {
  const std::string missing = dir_ + "/nobody";
  const std::string regular = dir_ + "/plain-file";
  std::FILE* f = std::fopen(regular.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  const std::string closed = dir_ + "/closed";
  { TestMonitor gone(closed); ASSERT_TRUE(gone.bound()); }  // the socket file stays, nobody reads

  struct Case { const char* what; const std::string* path; };
  // The four rows fail at different stages: no variable, lstat, the file type, and finally
  // connect, where the leftover socket file passes the checks on the path.
  const Case cases[] = {{"no variable", nullptr}, {"no such path", &missing},
                        {"not a socket", &regular}, {"nobody listening", &closed}};
  for (const Case& c : cases) {
    MonitorEnv env(c.path);
    CTraceChannel channel;
    // With key 7 in the filter, the keyed trace below gets past the key test, and its 0 comes from
    // the silence.
    ASSERT_TRUE(channel.AddKey(7));
    EXPECT_EQ(Trace(channel, "first %d", 1), 0) << c.what;
    EXPECT_EQ(channel.SearchCount(), 1u) << c.what;
    EXPECT_TRUE(channel.IsSilent()) << c.what;
    EXPECT_EQ(Trace(channel, "second"), 0) << c.what;
    EXPECT_EQ(channel.TraceInt(5), 0) << c.what;
    EXPECT_EQ(channel.SendText("plain"), 0) << c.what;
    EXPECT_EQ(TraceKey(channel, 7, "keyed"), 0) << c.what;
    EXPECT_EQ(channel.FindMonitor(), 0) << c.what;
    // Still 1 after five further calls: a silent channel turns them away before it counts a
    // search.
    EXPECT_EQ(channel.SearchCount(), 1u) << c.what;
  }
}

TEST_F(TraceChannelTest, MonitorStartedLaterIsNotNoticed) {
  MonitorEnv env(&path_);
  CTraceChannel channel;
  // This search has to fail before the monitor is bound; it is what silences the channel.
  EXPECT_EQ(Trace(channel, "before"), 0);
  TestMonitor monitor(path_);
  ASSERT_TRUE(monitor.bound());
  EXPECT_EQ(Trace(channel, "after"), 0);
  // An empty result means that no record arrived.
  EXPECT_FALSE(monitor.Receive().has_value());
  EXPECT_EQ(channel.SearchCount(), 1u);

  // A new channel finds it.
  CTraceChannel fresh;
  EXPECT_EQ(Trace(fresh, "after"), 1);
  EXPECT_EQ(monitor.ReceiveText(), "after");

  // The silent one finds it once told to look again, and only then.
  EXPECT_EQ(Trace(channel, "still silent"), 0);
  // LookAgain itself searches nothing, so the count rises with the trace that follows.
  channel.LookAgain();
  EXPECT_EQ(Trace(channel, "looked again"), 1);
  EXPECT_EQ(monitor.ReceiveText(), "looked again");
  EXPECT_FALSE(monitor.Receive().has_value());
  // One search failed at the start and one succeeded after LookAgain; the silent traces between
  // them added none.
  EXPECT_EQ(channel.SearchCount(), 2u);
}

TEST_F(TraceChannelTest, SendsOneRecordPerTraceWithTextAndZero) {
  TestMonitor monitor(path_);
  ASSERT_TRUE(monitor.bound());
  MonitorEnv env(&path_);
  CTraceChannel channel;

  EXPECT_EQ(Trace(channel, "abc"), 1);
  std::optional<std::string> record = monitor.Receive();
  ASSERT_TRUE(record.has_value());
  // Four zero bytes, the count 4 in little-endian order, then "abc" with its zero. The length 12
  // is given because the literal contains zeros.
  EXPECT_EQ(*record, std::string("\0\0\0\0\4\0\0\0abc\0", 12));

  EXPECT_EQ(Trace(channel, "Expanding to %u bytes from %u.", 1024u, 512u), 1);
  EXPECT_EQ(monitor.ReceiveText(), "Expanding to 1024 bytes from 512.");
  // Every trace searches again while a monitor runs.
  EXPECT_EQ(channel.SearchCount(), 2u);
  EXPECT_FALSE(channel.IsSilent());

  // A monitor that went away silences the channel at the next trace.
  monitor.Close();
  ::unlink(path_.c_str());
  // With the path removed, the new search fails at lstat; the connection from the earlier trace is
  // not used again.
  EXPECT_EQ(Trace(channel, "gone"), 0);
  EXPECT_TRUE(channel.IsSilent());
}

TEST_F(TraceChannelTest, LongTextsAreCutTo259Characters) {
  TestMonitor monitor(path_);
  ASSERT_TRUE(monitor.bound());
  MonitorEnv env(&path_);
  CTraceChannel channel;
  const std::string longText(400, 'x');
  const std::string cut(259, 'x');

  EXPECT_EQ(Trace(channel, "%s", longText.c_str()), 1);
  EXPECT_EQ(monitor.ReceiveText(), cut);
  EXPECT_EQ(channel.SendText(longText.c_str()), 1);
  EXPECT_EQ(monitor.ReceiveText(), cut);
  EXPECT_EQ(channel.TraceString(longText), 1);
  // "CString(" takes 8 of the 259 characters, which leaves 251 for the value and none for the
  // closing bracket.
  EXPECT_EQ(monitor.ReceiveText(), "CString(" + std::string(251, 'x'));
}

TEST_F(TraceChannelTest, KeyedTracesNeedTheirKeyBeforeAnySearch) {
  TestMonitor monitor(path_);
  ASSERT_TRUE(monitor.bound());
  MonitorEnv env(&path_);
  CTraceChannel channel;

  // An empty filter blocks every key; it does not mean that all keys pass.
  EXPECT_EQ(TraceKey(channel, 1, "-[ %s", "CEditor::UpdateDataChunk"), 0);
  // Zero searches although a monitor is listening: the key is tested first, so a filtered trace
  // costs no socket work.
  EXPECT_EQ(channel.SearchCount(), 0u);
  EXPECT_FALSE(monitor.Receive().has_value());

  ASSERT_EQ(channel.AddKey(2), 1);
  EXPECT_EQ(TraceKey(channel, 1, "-[ %s", "CEditor::UpdateDataChunk"), 0);
  EXPECT_EQ(TraceKey(channel, 2, "-[ %s", "CDataChunk::ExpandBuffer"), 1);
  EXPECT_EQ(monitor.ReceiveText(), "-[ CDataChunk::ExpandBuffer");
  EXPECT_FALSE(monitor.Receive().has_value());
}

TEST(TraceKeyFilter, AddRemoveClear) {
  CTraceChannel channel;
  // Fills the filter with the multiples of 3 from 0 to 765. The factor leaves gaps, so a key
  // cannot be confused with its index.
  for (int32_t k = 0; k < CTraceChannel::kMaxKeys; ++k) ASSERT_EQ(channel.AddKey(k * 3), 1);
  EXPECT_EQ(channel.AddKey(-1), 0);  // full
  EXPECT_EQ(channel.HasKey(-1), 0);
  EXPECT_EQ(channel.AddKey(9), 0);   // full comes before the duplicate test

  channel.RemoveKey(9);
  EXPECT_EQ(channel.HasKey(9), 0);
  // 12 stood directly behind 9, so it is the first key to move and would be lost if the shift
  // skipped a place.
  EXPECT_EQ(channel.HasKey(12), 1);  // later keys moved down, still found
  EXPECT_EQ(channel.HasKey(255 * 3), 1);
  // With 255 keys held there is room again, so the duplicate test is reached and answers 1 without
  // using the free place; the next line needs that place.
  EXPECT_EQ(channel.AddKey(12), 1);  // present: nothing added
  EXPECT_EQ(channel.AddKey(-1), 1);  // the freed place
  EXPECT_EQ(channel.AddKey(-2), 0);

  channel.ClearKeys();
  // 0 was a real key before, and the cleared places hold 0 as well, so this fails if the lookup
  // runs past the count.
  EXPECT_EQ(channel.HasKey(0), 0);
  EXPECT_EQ(channel.HasKey(12), 0);
  EXPECT_EQ(channel.AddKey(5), 1);
  EXPECT_EQ(channel.HasKey(5), 1);
}

TEST_F(TraceChannelTest, TypedTracesFormatTheirValues) {
  TestMonitor monitor(path_);
  ASSERT_TRUE(monitor.bound());
  MonitorEnv env(&path_);
  CTraceChannel c;
  // A pointer made from a chosen number gives a predictable decimal text. It is printed and not
  // followed.
  const void* p = reinterpret_cast<const void*>(static_cast<intptr_t>(4096));

  // Each call is wrapped in a function so that it runs inside the loop, right before its record is
  // read. Calls made while the table is built would queue up their records, and a send waits when
  // the monitor's queue is full.
  struct Case { std::function<int()> trace; const char* text; };
  const Case cases[] = {
      {[&] { return c.TraceInt(-5); }, "int(-5)"},
      {[&] { return c.TraceInt("count", 7); }, "count 7"},
      {[&] { return c.TraceUInt(4000000000u); }, "UINT(4000000000)"},
      {[&] { return c.TraceUInt("size", 3u); }, "size 3"},
      {[&] { return c.TraceText("hello"); }, "_TCHAR[](hello)"},
      {[&] { return c.TraceText("Name: ", "page"); }, "Name: page"},
      {[&] { return c.TraceLong(-70000L); }, "long(-70000)"},
      {[&] { return c.TraceLong("pos", 12L); }, "pos 12"},
      {[&] { return c.TraceDouble(1.5); }, "double(1.500000)"},
      {[&] { return c.TraceDouble("scale", 0.25); }, "scale 0.250000"},
      {[&] { return c.TraceChar('Q'); }, "_TCHAR(Q)"},
      {[&] { return c.TraceChar("key", 'z'); }, "key z"},
      {[&] { return c.TraceString(std::string("abc")); }, "CString(abc)"},
      {[&] { return c.TraceRect(1, 2, 3, 4); }, "CRect(1,2,3,4)"},
      {[&] { return c.TraceRect("client", 0, -1, 640, 480); }, "CRect(client 0,-1,640,480)"},
      {[&] { return c.TracePoint(10, 20); }, "CPoint(10,20)"},
      {[&] { return c.TracePoint("at", -3, 4); }, "CPoint(at -3,4)"},
      {[&] { return c.TraceWindow(p); }, "HWND(4096)"},
      {[&] { return c.TraceWindow("view", p); }, "view 4096"},
      {[&] { return c.TracePointer(p); }, "void *(4096)"},
      {[&] { return c.TracePointer("buffer", nullptr); }, "buffer 0"},
      {[&] { return c.SendText("as %s is"); }, "as %s is"},
      {[&] { return c.SendString("string %d"); }, "string %d"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.trace(), 1) << k.text;
    EXPECT_EQ(monitor.ReceiveText(), k.text);
  }
}

TEST_F(TraceChannelTest, MessageNames) {
  TestMonitor monitor(path_);
  ASSERT_TRUE(monitor.bound());
  MonitorEnv env(&path_);
  CTraceChannel channel;

  struct Case { uint32_t number; const char* text; };
  // Names pass through TraceText, hence the _TCHAR[] wrapping. 0x002C has the bare name "WM_",
  // which differs from having none: 0x0004 falls back to its number, padded to four digits.
  // 0x10000 shows that longer numbers are not cut.
  const Case cases[] = {
      {0x1234, "_TCHAR[](WM_? 1234)"},        {0x0000, "_TCHAR[](WM_NULL)"},
      {0x0004, "_TCHAR[](WM_? 0004)"},        {0x002B, "_TCHAR[](WM_DRAWITEM)"},
      {0x002C, "_TCHAR[](WM_)"},              {0x0039, "_TCHAR[](WM_)"},
      {0x004A, "_TCHAR[](WM_COPYDATA)"},      {0x0100, "_TCHAR[](WM_KEYDOWN)"},
      {0x0108, "_TCHAR[](WM_KEYLAST)"},       {0x0138, "_TCHAR[](WM_CTLCOLORSTATIC)"},
      {0x0217, "_TCHAR[](WM_? 0217)"},        {0x0234, "_TCHAR[](WM_MDIREFRESHMENU)"},
      {0x038F, "_TCHAR[](WM_PENWINLAST)"},    {0x10000, "_TCHAR[](WM_? 10000)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(channel.TraceMessageName(c.number), 1) << c.number;
    EXPECT_EQ(monitor.ReceiveText(), c.text);
  }
}

TEST(NullTrace, DiscardsEverything) {
  // The sinks must not reach the global channel even when a monitor would listen.
  unsigned before = GlobalTraceChannel().SearchCount();
  NullTrace("Can't Open Ftp File.");
  // 1000 characters exceed the sink's 256-byte buffer, so this also exercises the cut.
  NullTraceException(std::runtime_error(std::string(1000, 'e')));
  EXPECT_EQ(GlobalTraceChannel().SearchCount(), before);
}

TEST_F(TraceChannelTest, BracketTracesEntryAndEveryWayOut) {
  TestMonitor monitor(path_);
  ASSERT_TRUE(monitor.bound());
  MonitorEnv env(&path_);
  CTraceChannel channel;
  {
    CTraceBracket outer("CDataChunk::SetCharArray", channel);
    EXPECT_EQ(monitor.ReceiveText(), "-[ CDataChunk::SetCharArray");
    CTraceBracket inner("CDataChunk::ExpandBuffer", channel);
    EXPECT_EQ(monitor.ReceiveText(), "-[ CDataChunk::ExpandBuffer");
  }
  // Locals are destroyed in reverse order, so the inner exit arrives before the outer one. Both
  // records are already waiting when they are read here.
  EXPECT_EQ(monitor.ReceiveText(), "]- CDataChunk::ExpandBuffer");
  EXPECT_EQ(monitor.ReceiveText(), "]- CDataChunk::SetCharArray");

  auto fails = [&] {
    // The bracket has to be a named local: a temporary would end with its own statement and send
    // the exit text before the throw.
    CTraceBracket scope(channel, "Handler: Entered", "Handler: Exited");
    throw std::runtime_error("left early");
  };
  // The exception is caught outside the lambda, so unwinding has destroyed the bracket and sent
  // its exit text by the time the records are read.
  EXPECT_THROW(fails(), std::runtime_error);
  EXPECT_EQ(monitor.ReceiveText(), "Handler: Entered");
  EXPECT_EQ(monitor.ReceiveText(), "Handler: Exited");
  // Shows that leaving by an exception sends the exit text once, not twice.
  EXPECT_FALSE(monitor.Receive().has_value());
}
