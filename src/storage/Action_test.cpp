#include "storage/Action.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/testing/ScopedAnswers.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "platform/ModalLoop.h"
#include "platform/testing/ArgRecorder.h"
#include "storage/ActionTestSupport.h"
#include "storage/DataChunk.h"
#include "storage/File.h"
#include "testsupport/TestEnv.h"

namespace {

using actiontest::Log;
using actiontest::RecordingView;
using actiontest::ScopedPlayers;

std::vector<std::string> Texts(const std::vector<platform::MessageBoxRequest>& boxes) {
  std::vector<std::string> texts;
  for (const auto& b : boxes) texts.push_back(b.text);
  return texts;
}

// Every test leaves no action counted as running.
class ActionTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(CAction::GetActiveCount(), 0); }
};

// ----- The table --------------------------------------------------------------------------------

TEST_F(ActionTest, TableCapabilitiesAndMediaKinds) {
  struct Case {
    int32_t id;
    const char* description;
    int32_t caps;
    int32_t media;
  };
  const Case cases[] = {
      {256, "Go to first page.", 1, 0},
      {257, "Go to previous page.", 1, 0},
      {258, "Go to next page.", 1, 0},
      {259, "Go to last page.", 1, 0},
      {0, "Jump to a page", 1, 0},
      {1, "Jump to a page and return", 1, 0},
      {4, "Play audio file", 7, 2},
      {3, "Play audio with controls", 1, 2},
      {8, "Display an image", 1, 1},
      {5, "Play a video", 7, 3},
      {13, "Play video from the system's video player", 0, 3},
      {15, "Display index dialog", 0, 0},
      {517, "Open a course", 0, 0},
      {20, "Open a specific course", 1, 0},
      {515, "Close current book", 1, 0},
      {512, "Exit Halvenworks", 1, 0},
      {513, "Open table of contents", 0, 0},
      {518, "Open bookmark dialog", 0, 0},
      {16, "Print current page", 1, 0},
      {2, "Display a popup text window", 7, 0},
      {10, "Display an extended text window", 1, 0},
      {516, "Link to an answer", 0, 0},
      {260, "Jump to a test and return", 0, 0},
      {-2, "Do nothing", 0, 0},
      {6, "Open external document/application", 1, 0},
      {12, "Open internal document using another program", 1, 5},
      {21, "Jump to web site or send email", 1, 0},
      // Ids the table does not list.
      {14, "Go to first page.", 0, 0},
      {17, "Go to first page.", 0, 0},
      {18, "Go to first page.", 0, 0},
      {514, "Go to first page.", 1, 0},
      {-1, "Go to first page.", 0, 0},
      {22, "Go to first page.", 1, 0},
      {23, "Go to first page.", 1, 0},
      {7, "Go to first page.", 0, 0},
      {9999, "Go to first page.", 0, 0},
  };
  for (const Case& c : cases) {
    CAction a;
    a.m_nActionId = c.id;
    EXPECT_STREQ(a.GetDescription(), c.description) << c.id;
    EXPECT_EQ(a.GetCapabilities(-1), c.caps) << c.id;
    EXPECT_EQ(a.GetCapabilities(kActionHasDuration), c.caps & 2) << c.id;
    EXPECT_EQ(a.HasDuration(), (c.caps & 2) ? 1 : 0) << c.id;
    EXPECT_EQ(a.CanReset(), (c.caps & 4) ? 1 : 0) << c.id;
    EXPECT_EQ(a.GetMediaKind(), c.media) << c.id;
    EXPECT_EQ(a.IsTextAction(), c.id == 2 || c.id == 10 ? 1 : 0) << c.id;
  }
  // The table proper: 27 rows in the order above, then the end row.
  for (size_t i = 0; i < 27; ++i) {
    EXPECT_EQ(ActionTable[i].id, cases[i].id) << i;
    EXPECT_NE(ActionTable[i].category, nullptr) << i;
  }
  EXPECT_EQ(ActionTable[27].id, -1);
  EXPECT_STREQ(ActionTable[26].category, "Web");
  EXPECT_STREQ(ActionTable[21].category, "Testing");
}

TEST_F(ActionTest, NewActionDoesNothingAndHasItsOwnGuid) {
  CAction a, b;
  EXPECT_EQ(a.m_nActionId, -2);
  EXPECT_STREQ(a.GetDescription(), "Do nothing");
  EXPECT_EQ(a.GetCapabilities(-1), 0);
  EXPECT_EQ(a.GetMediaKind(), 0);
  EXPECT_EQ(a.m_nStartTick, -1);
  EXPECT_EQ(a.m_nDuration, -1);
  EXPECT_EQ(a.m_nResetTick, -1);
  EXPECT_EQ(a.m_nBookId, -1);
  EXPECT_EQ(a.m_guidTarget, CGuid());
  EXPECT_TRUE(a.IsVideoReady());
  EXPECT_NE(a.m_guid, CGuid());
  EXPECT_NE(a.m_guid, b.m_guid);
}

// ----- Saving and loading -----------------------------------------------------------------------

CDataChunk ActionChunk() {
  CDataChunk chunk;
  chunk.SetName("FCNBT");
  chunk.SetBaseId(100);
  return chunk;
}

TEST_F(ActionTest, SavingAFreshActionWritesItsDefaults) {
  CAction a;
  CDataChunk chunk = ActionChunk();
  a.UpdateDataChunk(1, &chunk);
  struct IntCase {
    int32_t id;
    int32_t value;
  };
  int32_t own[4];
  a.m_guid.GetAsInts(own[0], own[1], own[2], own[3]);
  const IntCase ints[] = {{14000, -2}, {14001, -1}, {14002, -1}, {14003, -1}, {14004, -1}, {14009, 0},
                          {14005, 0},  {14006, 0},  {14013, 0},  {14014, 0},  {14015, own[0]}, {14016, own[1]},
                          {14017, own[2]}, {14018, own[3]}};
  for (const IntCase& c : ints) {
    int32_t v = 12345;
    EXPECT_TRUE(chunk.GetInt(c.id, v)) << c.id;
    EXPECT_EQ(v, c.value) << c.id;
  }
  for (int32_t id : {25, 14012, 14008, 14010, 14011, 14020}) {
    std::string text = "x";
    EXPECT_TRUE(chunk.LookupString(id, text)) << id;
    EXPECT_EQ(text, "") << id;
  }
  int32_t size = -1;
  const uint8_t* data = nullptr;
  EXPECT_FALSE(chunk.GetCharArray(1401, &size, &data));
}

TEST_F(ActionTest, SavedActionLoadsBackExactly) {
  CAction a;
  a.m_nActionId = 1;
  a.m_nStartTick = 3;
  a.m_nDuration = 4;
  a.m_nResetTick = 9;
  a.m_strMedia = "C:\\Media\\tune.wav";
  a.m_strTarget = "http://example.com/";
  a.m_strExtra = "extra";
  a.m_nBookId = 7;
  a.m_guidTarget.SetFromInts(0x11111111, 0x22223333, 0x44445555, 0x66667777);
  a.m_strNavObject = "nav";
  a.m_nScope = 2;
  a.m_strLinkQuestion = "Q1";
  a.m_strLinkAnswer = "Blue";
  const std::string doc("doc\0bytes", 9);
  a.m_text.SetData(doc.data(), static_cast<uint32_t>(doc.size()));
  CDataChunk chunk = ActionChunk();
  a.UpdateDataChunk(1, &chunk);

  CAction b;
  b.UpdateDataChunk(0, &chunk);
  EXPECT_EQ(b.m_nActionId, 1);
  EXPECT_EQ(b.m_nStartTick, 3);
  EXPECT_EQ(b.m_nDuration, 4);
  EXPECT_EQ(b.m_nResetTick, 9);
  EXPECT_EQ(b.m_strMedia, a.m_strMedia);
  EXPECT_EQ(b.m_strTarget, a.m_strTarget);
  EXPECT_EQ(b.m_strExtra, "extra");
  EXPECT_EQ(b.m_nBookId, 7);
  EXPECT_EQ(b.m_guidTarget, a.m_guidTarget);
  EXPECT_EQ(b.m_strNavObject, "nav");
  EXPECT_EQ(b.m_nScope, 2);
  EXPECT_EQ(b.m_strLinkQuestion, "Q1");
  EXPECT_EQ(b.m_strLinkAnswer, "Blue");
  EXPECT_EQ(b.m_guid, a.m_guid) << "a hypertext link finds its action by this GUID after every load";
  ASSERT_EQ(b.m_text.GetSize(), 9u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.m_text.GetData()), 9), doc);
}

TEST_F(ActionTest, LoadingKeepsOrEmptiesWhatIsMissing) {
  CDataChunk chunk = ActionChunk();
  chunk.SetInt(14000, 5);
  CAction a;
  a.m_nBookId = 42;
  a.m_nScope = 3;
  a.m_strMedia = "old.avi";
  a.m_strLinkAnswer = "old";
  a.m_guidTarget.SetFromInts(1, 2, 3, 4);
  const char kept[] = "kept";
  a.m_text.SetData(kept, 4);
  const CGuid own = a.m_guid;
  a.UpdateDataChunk(0, &chunk);
  EXPECT_EQ(a.m_nActionId, 5);
  EXPECT_EQ(a.m_nStartTick, -1);
  EXPECT_EQ(a.m_nDuration, -1);
  EXPECT_EQ(a.m_nResetTick, -1);
  EXPECT_EQ(a.m_nBookId, 42);
  EXPECT_EQ(a.m_nScope, 3);
  EXPECT_EQ(a.m_strMedia, "");
  EXPECT_EQ(a.m_strLinkAnswer, "");
  CGuid target;
  target.SetFromInts(1, 2, 3, 4);
  EXPECT_EQ(a.m_guidTarget, target);
  EXPECT_EQ(a.m_guid, own);
  EXPECT_EQ(a.m_text.GetSize(), 4u);

  // A target GUID part that is stored replaces only its own part.
  chunk.SetInt(14013, 99);
  a.UpdateDataChunk(0, &chunk);
  target.SetFromInts(1, 2, 99, 4);
  EXPECT_EQ(a.m_guidTarget, target);

  // An own GUID stored as zeros gives the action a new identity.
  for (int32_t id : kActionGuidVars) chunk.SetInt(id, 0);
  a.UpdateDataChunk(0, &chunk);
  EXPECT_NE(a.m_guid, CGuid());
  EXPECT_NE(a.m_guid, own);

  // An integer field keeps its value when its variable holds text.
  chunk.DeleteVariable(14001);
  chunk.SetString(14001, "7");
  a.m_nStartTick = 6;
  a.UpdateDataChunk(0, &chunk);
  EXPECT_EQ(a.m_nStartTick, 6);

  // Nothing to read or write without a chunk.
  a.UpdateDataChunk(0, nullptr);
  a.UpdateDataChunk(1, nullptr);
  EXPECT_EQ(a.m_nActionId, 5);
}

TEST_F(ActionTest, AnEmptyDocumentLeavesAStoredOneAlone) {
  CDataChunk chunk = ActionChunk();
  chunk.SetCharArray(1401, 3, "abc");
  CAction a;
  a.UpdateDataChunk(1, &chunk);
  int32_t size = 0;
  const uint8_t* data = nullptr;
  ASSERT_TRUE(chunk.GetCharArray(1401, &size, &data));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size)), "abc");
}

TEST_F(ActionTest, MemoryBufferCopiesDeeplyAndFrees) {
  CMemoryBuffer a;
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(a.GetSize(), 0u);
  a.SetData("12345", 5);
  CMemoryBuffer b;
  b = a;
  ASSERT_EQ(b.GetSize(), 5u);
  EXPECT_NE(b.GetData(), a.GetData());
  a.SetData("x", 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), 5), "12345");
  b.Free();
  EXPECT_EQ(b.GetData(), nullptr);
  EXPECT_EQ(b.GetSize(), 0u);
  b.SetData(nullptr, 4);
  EXPECT_EQ(b.GetSize(), 0u);
}

TEST_F(ActionTest, CopyingTakesTheRecordButNoPlayers) {
  CAction a;
  a.m_nActionId = 8;
  a.m_strMedia = "pic.bmp";
  a.m_text.SetData("t", 1);
  a.m_guidTarget.SetFromInts(5, 6, 7, 8);
  CAction b;
  b = a;
  EXPECT_EQ(b.m_nActionId, 8);
  EXPECT_EQ(b.m_strMedia, "pic.bmp");
  EXPECT_EQ(b.m_guid, a.m_guid);
  EXPECT_EQ(b.m_guidTarget, a.m_guidTarget);
  ASSERT_EQ(b.m_text.GetSize(), 1u);
  EXPECT_NE(b.m_text.GetData(), a.m_text.GetData());
  EXPECT_EQ(b.GetVideoWnd(), nullptr);
}

TEST_F(ActionTest, RunningCountMovesWithTheMarkAndNeverGoesNegative) {
  const int32_t before = CAction::GetActiveCount();
  CAction a, b;
  a.SetActive(1);
  a.SetActive(1);
  EXPECT_EQ(CAction::GetActiveCount(), before + 1);
  b.SetActive(0);
  EXPECT_EQ(CAction::GetActiveCount(), before + 1);
  b.SetActive(1);
  EXPECT_EQ(CAction::GetActiveCount(), before + 2);
  a.SetActive(0);
  a.SetActive(0);
  b.SetActive(0);
  EXPECT_EQ(CAction::GetActiveCount(), before);
  b.SetActive(0);
  EXPECT_GE(CAction::GetActiveCount(), 0);
  EXPECT_EQ(CAction::GetActiveCount(), before);
  // An action that cannot stop (its owner never gave it a view) still leaves the count when it
  // goes, or every other action's ticks would stand still from then on.
  {
    CAction orphan;
    orphan.SetActive(1);
    EXPECT_EQ(orphan.Stop(), 0);
    EXPECT_EQ(CAction::GetActiveCount(), before + 1);
  }
  EXPECT_EQ(CAction::GetActiveCount(), before);
}

// ----- Performing -------------------------------------------------------------------------------

// An action with a recording view and an owner, as a function button sets it up.
struct Performer {
  RecordingView view;
  CImage owner{&view};
  CAction action;
  Performer() {
    action.m_pView = &view;
    action.m_pParentWnd = &owner;
  }
};

const char kTarget[] = "00000001-0002-0003-0400-000000000000";

TEST_F(ActionTest, ExecutePerformsEveryId) {
  struct Case {
    int32_t id;
    Log log;
    BOOL result;
    std::vector<std::string> messages;
    BOOL running = 0;
    std::function<void(Performer&)> setup = nullptr;
  };
  const std::string jump = std::string(" ") + kTarget + " 'Chapter 2' book 3";
  const Case cases[] = {
      {0, {"jump 0" + jump + " scope 0", "post jump"}, 1, {}},
      {1, {"jump 1" + jump + " scope 2", "post jump"}, 1, {}},
      {14, {std::string("jump 14 ") + kTarget + " '' book -1 scope 0", "post jump"}, 1, {}},
      {260, {std::string("jump 260 ") + kTarget + " 'Chapter 2' book -1 scope 4", "post jump"}, 1, {}},
      {260, {}, 1, {"Can't start a test from within a test."}, 0, [](Performer& p) { p.view.testRunning = 1; }},
      {2, {"popup 155,130,405,280 5 bytes"}, 1, {}, 1},
      {3, {"audio playback song.wav"}, 1, {}},
      {4, {"wave open song.wav", "wave play"}, 1, {}, 1},
      {5, {"video open song.wav", "video play at 220,190 200x100 shown playbar 0"}, 1, {}, 1},
      {8, {"image viewer song.wav"}, 1, {}},
      {10, {"extended text 5 bytes"}, 1, {}},
      {12, {"extract song.wav"}, 0, {"Can't Perform Action"}},
      {15, {"view 32938"}, 1, {}},
      {16, {"view 34041"}, 1, {}},
      {17, {"view 34042"}, 1, {}},
      {18, {"view 34043"}, 1, {}},
      {256, {"view 32906"}, 1, {}},
      {257, {"view 32908"}, 1, {}},
      {258, {"view 32907"}, 1, {}},
      {259, {"view 32909"}, 1, {}},
      {512, {"may the test end", "end test 0", "frame 57665"}, 1, {}},
      {512, {"may the test end"}, 1, {}, 0, [](Performer& p) { p.view.endAnswer = 0; }},
      {513, {"view 32899"}, 1, {}},
      {515, {"may the test end", "end test 0", "frame 57602"}, 1, {}},
      {516, {"select 'Q1' 'Blue'"}, 1, {}},
      {517, {"may the test end", "end test 0", "frame 57601"}, 1, {}},
      {518, {"view 33048"}, 1, {}},
      {-1, {}, 0, {"Undefined Action", "Can't Perform Action"}},
      {514, {}, 1, {}},
      {-2, {}, 1, {}},
      {7, {}, 1, {}},
      {9, {}, 1, {}},
      {11, {}, 1, {}},
      {19, {}, 1, {}},
      {22, {}, 1, {}},
      {23, {}, 1, {}},
  };
  for (const Case& c : cases) {
    Performer p;
    ScopedPlayers players(p.view.log);
    actiontest::FakeWaveDevice device(true);
    testing_support::CapturedMessages boxes;
    p.action.m_nActionId = c.id;
    p.action.m_guidTarget.FromString(kTarget);
    p.action.m_strNavObject = "Chapter 2";
    p.action.m_nBookId = 3;
    p.action.m_nScope = 2;
    p.action.m_strMedia = "song.wav";
    p.action.m_strLinkQuestion = "Q1";
    p.action.m_strLinkAnswer = "Blue";
    p.action.m_text.SetData("hello", 5);
    if (c.setup) c.setup(p);
    EXPECT_EQ(p.action.Execute(), c.result) << c.id;
    EXPECT_EQ(p.view.log, c.log) << c.id;
    EXPECT_EQ(Texts(boxes.boxes), c.messages) << c.id;
    EXPECT_EQ(p.action.IsRunning(), c.running) << c.id;
    EXPECT_EQ(CAction::GetActiveCount(), c.running) << c.id;
    EXPECT_TRUE(p.action.IsExecuted()) << c.id;
    EXPECT_EQ(p.action.GetRunCount(), 1) << c.id;
    p.action.Stop();
  }
}

TEST_F(ActionTest, NothingIsPerformedWithoutViewOrOwner) {
  for (int missing = 0; missing < 2; ++missing) {
    Performer p;
    testing_support::CapturedMessages boxes;
    p.action.m_nActionId = 258;
    if (missing == 0) p.action.m_pView = nullptr;
    else p.action.m_pParentWnd = nullptr;
    EXPECT_EQ(p.action.Execute(), 0);
    EXPECT_EQ(Texts(boxes.boxes), std::vector<std::string>{"Can't Perform Action"});
    EXPECT_TRUE(p.view.log.empty());
    EXPECT_FALSE(p.action.IsRunning());
  }
}

TEST_F(ActionTest, MissingPlayersFailAndFakeNothing) {
  const std::string path = testenv::MakeTempDir("action-trace") + "/monitor";
  testing_support::TestMonitor monitor(path);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&path);
  struct Case {
    int32_t id;
    const char* player;
  };
  for (const Case& c : {Case{2, "popup text"}, Case{3, "Audio Playback"}, Case{4, "MIDI"}, Case{8, "Image Viewer"},
                        Case{10, "Extended Text"}}) {
    const int32_t id = c.id;
    Performer p;
    ScopedPlayers players(p.view.log, false);
    actiontest::FakeWaveDevice device(true);
    testing_support::CapturedMessages boxes;
    p.action.m_nActionId = id;
    p.action.m_strMedia = id == 4 ? "tune.MiD" : "song.wav";
    EXPECT_EQ(p.action.Execute(), 0) << id;
    EXPECT_EQ(Texts(boxes.boxes), std::vector<std::string>{"Can't Perform Action"}) << id;
    EXPECT_FALSE(p.action.IsRunning()) << id;
    EXPECT_EQ(monitor.ReceiveText(), "CAction: no " + std::string(c.player) + " player is installed; action " +
                                         std::to_string(id) + " is not performed");
  }
  // A wave file needs the wave player.
  Performer p;
  ScopedPlayers players(p.view.log, false);
  actiontest::FakeWaveDevice device(true);
  testing_support::CapturedMessages boxes;
  p.action.m_nActionId = 4;
  p.action.m_strMedia = "song.wav";
  EXPECT_EQ(p.action.Execute(), 0);
  EXPECT_EQ(monitor.ReceiveText(), "CAction: no wave player is installed; action 4 is not performed");
}

// A popup that cannot be shown is no performed action.
TEST_F(ActionTest, APopupThatCannotBeMadeIsReported) {
  Performer p;
  ScopedPlayers players(p.view.log);
  GetActionPlayers().popup = [] { return std::unique_ptr<CPopupTextWindow>(); };
  testing_support::CapturedMessages boxes;
  p.action.m_nActionId = 2;
  EXPECT_EQ(p.action.Execute(), 0);
  EXPECT_EQ(Texts(boxes.boxes), std::vector<std::string>{"Can't Perform Action"});
  EXPECT_FALSE(p.action.IsRunning());
  EXPECT_EQ(p.action.GetPopupWnd(), nullptr);
}

TEST_F(ActionTest, WithoutAWaveDeviceAudioDoesNothing) {
  for (int32_t id : {3, 4}) {
    Performer p;
    ScopedPlayers players(p.view.log);
    actiontest::FakeWaveDevice device(false);
    testing_support::CapturedMessages boxes;
    p.action.m_nActionId = id;
    p.action.m_strMedia = "song.wav";
    EXPECT_EQ(p.action.Execute(), 1) << id;
    EXPECT_TRUE(p.view.log.empty()) << id;
    EXPECT_TRUE(boxes.boxes.empty()) << id;
    EXPECT_FALSE(p.action.IsRunning()) << id;
  }
}

TEST_F(ActionTest, AWaveTheDeviceCannotOpenEndsTheAction) {
  Performer p;
  ScopedPlayers players(p.view.log);
  players.waveOpenResult = 2;
  actiontest::FakeWaveDevice device(true);
  testing_support::CapturedMessages boxes;
  p.action.m_nActionId = 4;
  p.action.m_strMedia = "broken.wav";
  EXPECT_EQ(p.action.Execute(), 1);
  EXPECT_EQ(p.view.log, (Log{"wave open broken.wav", "wave gone"}));
  EXPECT_FALSE(p.action.IsRunning());
  EXPECT_EQ(p.action.GetWaveWnd(), nullptr);
}

// A wave whose header reads but whose format no device plays opens no device at its Play (the
// player said so in a box): the action ends there, and its player is gone at once, not at the next
// tick, so that an Audio Playback opened meanwhile finds no second player alive ("Device is Busy.").
TEST_F(ActionTest, AWaveThatOpenedNoDeviceAtItsPlayEndsTheActionAtOnce) {
  Performer p;
  ScopedPlayers players(p.view.log);
  players.waveOpen = false;
  actiontest::FakeWaveDevice device(true);
  testing_support::CapturedMessages boxes;
  p.action.m_nActionId = 4;
  p.action.m_strMedia = "rate2.wav";
  EXPECT_EQ(p.action.Execute(), 1);
  EXPECT_EQ(p.view.log, (Log{"wave open rate2.wav", "wave play", "wave gone"}));
  EXPECT_FALSE(p.action.IsRunning());
  EXPECT_EQ(p.action.GetWaveWnd(), nullptr);
}

TEST_F(ActionTest, MidiFromTheCoursePlaysItsCachedCopy) {
  Performer p;
  ScopedPlayers players(p.view.log);
  actiontest::FakeWaveDevice device(true);
  testing_support::CapturedMessages boxes;
  p.view.cache["theme.mid"] = "/cache/theme.mid";
  p.action.m_nActionId = 4;
  p.action.m_strMedia = "theme.mid";
  EXPECT_EQ(p.action.Execute(), 1);
  EXPECT_EQ(p.view.log, (Log{"extract theme.mid", "midi file /cache/theme.mid", "midi play"}));
  EXPECT_TRUE(p.action.IsRunning());
  EXPECT_TRUE(boxes.boxes.empty());
  p.action.Stop();
  EXPECT_EQ(p.view.log.back(), "midi gone");
}

// Music that is not inside the course plays from its stored name, in any letter case of ".MID",
// and counts as performed: no "Can't Perform Action" while it plays.
TEST_F(ActionTest, MidiOutsideTheCoursePlaysFromItsStoredNameAndCountsAsPerformed) {
  for (const char* name : {"/music/Theme.MID", "/music/theme.mid", "/music/theme.Mid"}) {
    Performer p;
    ScopedPlayers players(p.view.log);
    actiontest::FakeWaveDevice device(true);
    testing_support::CapturedMessages boxes;
    p.action.m_nActionId = 4;
    p.action.m_strMedia = name;
    EXPECT_EQ(p.action.Execute(), 1) << name;
    EXPECT_EQ(p.view.log, (Log{std::string("extract ") + name, std::string("midi file ") + name, "midi play"}));
    EXPECT_TRUE(boxes.boxes.empty()) << name;
    EXPECT_TRUE(p.action.IsRunning()) << name;
    p.action.Stop();
  }
}

TEST_F(ActionTest, ASecondExecuteStopsARunningPopupOrVideoSilently) {
  struct Case {
    int32_t id;
    const char* gone;
  };
  for (const Case& c : {Case{2, "popup gone"}, Case{5, "video gone"}}) {
    Performer p;
    ScopedPlayers players(p.view.log);
    testing_support::CapturedMessages boxes;
    p.action.m_nActionId = c.id;
    ASSERT_EQ(p.action.Execute(), 1) << c.id;
    ASSERT_TRUE(p.action.IsRunning());
    EXPECT_EQ(p.action.Execute(), 0) << c.id;
    EXPECT_EQ(p.view.log.back(), c.gone) << c.id;
    EXPECT_FALSE(p.action.IsRunning()) << c.id;
    EXPECT_TRUE(boxes.boxes.empty()) << c.id;
    EXPECT_EQ(p.action.GetRunCount(), 1) << c.id;
    EXPECT_TRUE(p.action.IsVideoReady());
  }
}

TEST_F(ActionTest, CheckFinishedStopsOnlyWhenTheVideoNoLongerPlays) {
  Performer p;
  ScopedPlayers players(p.view.log);
  p.action.m_nActionId = 5;
  ASSERT_EQ(p.action.Execute(), 1);
  ASSERT_NE(p.action.GetVideoWnd(), nullptr);
  EXPECT_EQ(p.action.GetVideoWnd()->m_pNotifyWindow, &p.owner);
  p.action.CheckFinished();
  EXPECT_TRUE(p.action.IsRunning());
  players.videoPlaying = false;
  p.action.CheckFinished();
  EXPECT_FALSE(p.action.IsRunning());
  EXPECT_EQ(p.view.log.back(), "video gone");
  EXPECT_EQ(p.action.GetVideoWnd(), nullptr);
}

TEST_F(ActionTest, StopAnswers) {
  Performer p;
  EXPECT_EQ(p.action.Stop(), 1) << "an idle action has nothing to stop";
  p.action.m_nActionId = -1;
  p.action.SetActive(1);
  EXPECT_EQ(p.action.Stop(), 0);
  EXPECT_FALSE(p.action.IsRunning());
  p.action.SetActive(1);
  p.action.m_pView = nullptr;
  EXPECT_EQ(p.action.Stop(), 0);
  EXPECT_TRUE(p.action.IsRunning()) << "without a view the action stays running";
  p.action.SetActive(0);
  EXPECT_EQ(p.action.Edit(0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1), 2);
}

TEST_F(ActionTest, OpenSpecificCourse) {
  const std::string dir = testenv::MakeTempDir("course20");
  const std::string course = dir + "/other.vcc";
  ASSERT_TRUE(testenv::WriteFileBytes(course, "x"));
  struct Case {
    std::string target;
    BOOL endAnswer;
    Log log;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      // A course that is nowhere is said once; the test runs on.
      {dir + "/missing.vcc", 1, {}, {"File Not Found."}},
      {course, 0, {"may the test end"}, {}},
      {course, 1, {"may the test end", "end test 0", "frame 57602", "pending " + course, "frame 57601"}, {}},
  };
  for (const Case& c : cases) {
    Performer p;
    testing_support::CapturedMessages boxes;
    p.action.m_nActionId = 20;
    p.action.m_strTarget = c.target;
    p.view.testRunning = 1;
    p.view.endAnswer = c.endAnswer;
    EXPECT_EQ(p.action.Execute(), 1) << c.target;
    EXPECT_EQ(p.view.log, c.log) << c.target;
    EXPECT_EQ(Texts(boxes.boxes), c.boxes) << c.target;
    EXPECT_FALSE(p.action.IsRunning());
  }
}

// A relative target names a course beside the open one, wherever the player was started: it is
// looked for there first, then (as before) from the working folder.
TEST_F(ActionTest, OpenSpecificCourseFindsARelativeTargetBesideTheCourse) {
  const std::string courseDir = testenv::MakeTempDir("course20-beside");
  const std::string workDir = testenv::MakeTempDir("course20-work");
  ASSERT_EQ(::mkdir((courseDir + "/more").c_str(), 0700), 0);
  ASSERT_TRUE(testenv::WriteFileBytes(courseDir + "/next.vcc", "x"));
  ASSERT_TRUE(testenv::WriteFileBytes(courseDir + "/more/deep.vcc", "x"));
  ASSERT_TRUE(testenv::WriteFileBytes(courseDir + "/both.vcc", "x"));
  ASSERT_TRUE(testenv::WriteFileBytes(workDir + "/both.vcc", "x"));
  ASSERT_TRUE(testenv::WriteFileBytes(workDir + "/here.vcc", "x"));
  // Names with accents: the course's Windows-1252 text names the desktop's UTF-8 file (made by the
  // C library's converter), or a file copied with the course's own bytes.
  const auto utf8 = [](const std::string& cp1252) { return testenv::IconvCp1252ToUtf8(cp1252); };
  ASSERT_EQ(::mkdir(utf8(courseDir + "/Schl\xFC" "ssel").c_str(), 0700), 0);
  ASSERT_TRUE(testenv::WriteFileBytes(utf8(courseDir + "/N\xE4" "chster Kurs.vcc"), "x"));
  ASSERT_TRUE(testenv::WriteFileBytes(utf8(courseDir + "/Schl\xFC" "ssel/Teil \x80.vcc"), "x"));
  ASSERT_TRUE(testenv::WriteFileBytes(courseDir + "/Alt-\xE4.vcc", "x"));
  struct Case {
    std::string target;
    std::string opened;  // "" when nothing is opened
  };
  const Case cases[] = {
      {"N\xE4" "chster Kurs.vcc", utf8(courseDir + "/N\xE4" "chster Kurs.vcc")},
      {"Schl\xFC" "ssel\\Teil \x80.vcc", utf8(courseDir + "/Schl\xFC" "ssel/Teil \x80.vcc")},
      {"C:\\Kurse\\N\xE4" "CHSTER KURS.VCC", utf8(courseDir + "/N\xE4" "chster Kurs.vcc")},
      {courseDir + "/N\xE4" "chster Kurs.vcc", utf8(courseDir + "/N\xE4" "chster Kurs.vcc")},
      {"Alt-\xE4.vcc", courseDir + "/Alt-\xE4.vcc"},
      {"next.vcc", courseDir + "/next.vcc"},
      {"more/deep.vcc", courseDir + "/more/deep.vcc"},
      {"both.vcc", courseDir + "/both.vcc"},  // beside the course first
      {"here.vcc", "here.vcc"},               // only in the working folder: as before
      {"missing.vcc", ""},                    // said once (below)
      {courseDir + "/next.vcc", courseDir + "/next.vcc"},
  };
  char before[4096] = {};
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(::chdir(workDir.c_str()), 0);
  for (const Case& c : cases) {
    Performer p;
    testing_support::CapturedMessages boxes;
    p.view.coursePath = courseDir + "/course.vcc";
    p.action.m_nActionId = 20;
    p.action.m_strTarget = c.target;
    p.view.testRunning = 0;
    p.view.endAnswer = 1;
    EXPECT_EQ(p.action.Execute(), 1) << c.target;
    std::string pending;
    for (const std::string& line : p.view.log)
      if (line.rfind("pending ", 0) == 0) pending = line.substr(8);
    EXPECT_EQ(pending, c.opened) << c.target;
    EXPECT_EQ(Texts(boxes.boxes), c.opened.empty() ? std::vector<std::string>{"File Not Found."}
                                                    : std::vector<std::string>{})
        << c.target;
  }
  ASSERT_EQ(::chdir(before), 0);
}

// A target written on the author's machine names the course of that file name beside the open
// one: a Windows path, a relative path with backslashes, another letter case. A relative path
// whose folder is there beside the course keeps its folder. A target that is nowhere is said
// once and the open course stays.
TEST_F(ActionTest, OpenSpecificCourseFindsATargetWrittenTheWindowsWay) {
  const std::string courseDir = testenv::MakeTempDir("course20-windows");
  const std::string workDir = testenv::MakeTempDir("course20-windows-work");
  ASSERT_EQ(::mkdir((courseDir + "/sub").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((courseDir + "/folder.vcc").c_str(), 0700), 0);
  ASSERT_TRUE(testenv::WriteFileBytes(courseDir + "/next.vcc", "x"));
  ASSERT_TRUE(testenv::WriteFileBytes(courseDir + "/Mixed.VCC", "x"));
  ASSERT_TRUE(testenv::WriteFileBytes(courseDir + "/sub/deep.vcc", "x"));
  struct Case {
    std::string target;
    std::string opened;  // "" when nothing is opened and "File Not Found." is said
  };
  const Case cases[] = {
      {"C:\\Courses\\next.vcc", courseDir + "/next.vcc"},
      {"sub\\next.vcc", courseDir + "/next.vcc"},
      {"sub\\deep.vcc", courseDir + "/sub/deep.vcc"},
      {"NEXT.VCC", courseDir + "/next.vcc"},
      {"C:\\COURSES\\Next.Vcc", courseDir + "/next.vcc"},
      {"C:\\Courses\\mixed.vcc", courseDir + "/Mixed.VCC"},
      {"/home/author/courses/MIXED.vcc", courseDir + "/Mixed.VCC"},
      {"C:\\Courses\\gone.vcc", ""},
      {"C:\\Courses\\", ""},
      {"C:\\Courses\\folder.vcc", ""},  // a folder of that name is no course
  };
  char before[4096] = {};
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(::chdir(workDir.c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Performer p;
    testing_support::CapturedMessages boxes;
    p.view.coursePath = courseDir + "/course.vcc";
    p.action.m_nActionId = 20;
    p.action.m_strTarget = c.target;
    p.view.testRunning = 0;
    p.view.endAnswer = 1;
    EXPECT_EQ(p.action.Execute(), 1);
    const Log opening{"may the test end", "end test 0", "frame 57602", "pending " + c.opened, "frame 57601"};
    EXPECT_EQ(p.view.log, c.opened.empty() ? Log{} : opening);
    EXPECT_EQ(Texts(boxes.boxes), c.opened.empty() ? std::vector<std::string>{"File Not Found."}
                                                   : std::vector<std::string>{});
    if (!boxes.boxes.empty()) {
      EXPECT_EQ(boxes.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
    }
    EXPECT_FALSE(p.action.IsRunning());
  }
  ASSERT_EQ(::chdir(before), 0);
}

// Puts a recorder in place of the desktop opener.
class OpenerTest : public ActionTest {
 protected:
  void SetUp() override {
    dir_ = testenv::MakeTempDir("action-opener");
    recorder_ = std::make_unique<testing_support::ArgRecorder>(dir_);
    if (const char* old = std::getenv("CORVANE_OPENER")) old_ = old;
    ::setenv("CORVANE_OPENER", recorder_->Program().c_str(), 1);
  }
  void TearDown() override {
    if (old_.empty()) ::unsetenv("CORVANE_OPENER");
    else ::setenv("CORVANE_OPENER", old_.c_str(), 1);
    ActionTest::TearDown();
  }
  std::string Opened(int n) {
    bool ok = false;
    std::vector<std::string> args = recorder_->Arguments(n, &ok);
    return ok && args.size() == 1 ? args[0] : "(nothing)";
  }

  std::string dir_;
  std::unique_ptr<testing_support::ArgRecorder> recorder_;
  std::string old_;
};

TEST_F(OpenerTest, ExternalTargetsFallBackToTheCourseFolder) {
  const std::string courseDir = testenv::MakeTempDir("action-course");
  ASSERT_TRUE(testenv::WriteFileBytes(courseDir + "/guide.pdf", "%PDF"));
  ASSERT_TRUE(testenv::WriteFileBytes(dir_ + "/here.txt", "x"));
  // Names with accents: the course's Windows-1252 text names the desktop's UTF-8 file (made by the
  // C library's converter), or a file copied with the course's own bytes.
  const auto utf8 = [](const std::string& cp1252) { return testenv::IconvCp1252ToUtf8(cp1252); };
  ASSERT_EQ(::mkdir((dir_ + "/Docs").c_str(), 0700), 0);
  const std::string overview = dir_ + "/Docs/\xDC" "bersicht.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(utf8(overview), "x"));
  ASSERT_TRUE(testenv::WriteFileBytes(utf8(courseDir + "/Pr\xFC" "fung.pdf"), "%PDF"));
  ASSERT_TRUE(testenv::WriteFileBytes(courseDir + "/Alt-\xE4.txt", "x"));
  struct Case {
    int32_t id;
    std::string target;
    std::string opened;
  };
  const Case cases[] = {
      {6, overview, utf8(overview)},
      {6, "C:\\Autor\\Pr\xFC" "fung.pdf", utf8(courseDir + "/Pr\xFC" "fung.pdf")},
      {6, "C:\\Autor\\PR\xFC" "FUNG.PDF", utf8(courseDir + "/Pr\xFC" "fung.pdf")},
      {21, "Docs\\Alt-\xE4.txt", courseDir + "/Alt-\xE4.txt"},
      // An address reaches the desktop in UTF-8 as well.
      {21, "http://www.example.com/\xDC" "bung", utf8("http://www.example.com/\xDC" "bung")},
      // A file: address as well, its escapes as written; the web object loads the same address.
      {21, "file:///kurs/\xDC" "bung%232/seite.html", utf8("file:///kurs/\xDC" "bung%232/seite.html")},
      {6, dir_ + "/here.txt", dir_ + "/here.txt"},
      {6, "C:\\Author\\Docs\\guide.pdf", courseDir + "/guide.pdf"},
      // In another letter case, as the author's system found it.
      {6, "C:\\Author\\Docs\\GUIDE.PDF", courseDir + "/guide.pdf"},
      {21, "Docs\\Guide.pdf", courseDir + "/guide.pdf"},
      {21, "/home/author/docs/guide.pdf", courseDir + "/guide.pdf"},
      {21, "http://www.example.com/", "http://www.example.com/"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Performer p;
    p.view.coursePath = courseDir + "/course.vcc";
    testing_support::CapturedMessages boxes;
    p.action.m_nActionId = c.id;
    p.action.m_strTarget = c.target;
    EXPECT_EQ(p.action.Execute(), 1) << c.target;
    EXPECT_EQ(Opened(n++), c.opened) << c.target;
    EXPECT_TRUE(boxes.boxes.empty()) << c.target;
    EXPECT_FALSE(p.action.IsRunning());
  }
  // Without an open course nothing is run for a target that is not there.
  Performer p;
  p.action.m_nActionId = 6;
  p.action.m_strTarget = "C:\\Author\\Docs\\guide.pdf";
  EXPECT_EQ(p.action.Execute(), 1);
  EXPECT_EQ(recorder_->Count(), n);
}

// Actions 6, 21 and 20 find their targets alike, with the player started in another folder and
// the course named by a path relative to it: a relative target under the course's folder first
// (backslashes as folder separators, then any letter case), then where it was looked for before;
// an address with a scheme is never a local file, and "www." found nowhere is a web address. A
// course file is never a folder: action 20 says so before anything closes.
TEST_F(OpenerTest, ActionTargetsFromAnotherWorkingFolder) {
  const std::string courseDir = testenv::MakeTempDir("targets-course");
  const std::string workDir = testenv::MakeTempDir("targets-work");
  for (const char* folder : {"/docs", "/lessons", "/sub", "/www.example.com.d"})
    ASSERT_EQ(::mkdir((courseDir + folder).c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((workDir + "/docs").c_str(), 0700), 0);
  for (const std::string& file : {courseDir + "/docs/guide.pdf", courseDir + "/index.html",
                                  courseDir + "/lessons/part2.vcc", workDir + "/docs/guide.pdf",
                                  workDir + "/index.html", workDir + "/only-here.pdf"})
    ASSERT_TRUE(testenv::WriteFileBytes(file, "x"));
  // The course as the learner named it from the working folder.
  const std::string relativeCourseDir = std::filesystem::relative(courseDir, workDir).string();
  ASSERT_EQ(relativeCourseDir.rfind("..", 0), 0u);
  const std::string guide = courseDir + "/docs/guide.pdf";
  const std::string none;
  struct Case {
    int32_t id;
    std::string target;
    std::string opened;   // what the desktop opener gets (actions 6 and 21); none for nothing
    std::string pending;  // the course opened instead (action 20); none for "File Not Found."
  };
  const Case cases[] = {
      {6, "docs\\guide.pdf", guide, none},
      {6, "docs/guide.pdf", guide, none},
      {6, "Docs\\GUIDE.pdf", guide, none},
      {21, "DOCS/Guide.PDF", guide, none},
      {21, "index.html", courseDir + "/index.html", none},
      {6, "only-here.pdf", workDir + "/only-here.pdf", none},
      {6, "C:\\Author\\INDEX.HTML", courseDir + "/index.html", none},
      {21, "http://www.example.com/index.html", "http://www.example.com/index.html", none},
      {21, "HTTPS://www.example.com/docs/guide.pdf", "HTTPS://www.example.com/docs/guide.pdf", none},
      {21, "ftp://ftp.example.com/index.html", "ftp://ftp.example.com/index.html", none},
      {6, "mailto:learner@example.com", "mailto:learner@example.com", none},
      {6, "file:///srv/index.html", "file:///srv/index.html", none},
      {21, "www.example.com", "http://www.example.com", none},
      {6, "WWW.example.com/index.html", "http://WWW.example.com/index.html", none},
      {20, "Lessons\\Part2.vcc", none, relativeCourseDir + "/lessons/part2.vcc"},
      {20, "lessons/part2.vcc", none, relativeCourseDir + "/lessons/part2.vcc"},
      {20, "C:\\Courses\\PART2.VCC", none, none},
      {20, "sub", none, none},
      {20, "Sub\\", none, none},
      {20, "http://www.example.com/lessons/part2.vcc", none, none},
      {20, "www.example.com", none, none},
  };
  char before[4096] = {};
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(::chdir(workDir.c_str()), 0);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.target);
    Performer p;
    p.view.coursePath = relativeCourseDir + "/course.vcc";
    testing_support::CapturedMessages boxes;
    p.action.m_nActionId = c.id;
    p.action.m_strTarget = c.target;
    EXPECT_EQ(p.action.Execute(), 1);
    if (c.id == 20) {
      const Log opening{"may the test end", "end test 0", "frame 57602", "pending " + c.pending, "frame 57601"};
      EXPECT_EQ(p.view.log, c.pending.empty() ? Log{} : opening);
      EXPECT_EQ(Texts(boxes.boxes), c.pending.empty() ? std::vector<std::string>{"File Not Found."}
                                                      : std::vector<std::string>{});
    } else {
      EXPECT_EQ(Opened(n++), c.opened);
      EXPECT_TRUE(boxes.boxes.empty());
    }
    EXPECT_FALSE(p.action.IsRunning());
  }
  ASSERT_EQ(::chdir(before), 0);
  EXPECT_EQ(recorder_->Count(), n);
}

// The desktop gets a copy of the cached document, under its name, in a folder of this user's
// private one that outlives the cache: the cache goes with the course.
TEST_F(OpenerTest, InternalDocumentsOpenACopyOfTheirCachedOne) {
  const std::string handedAway = std::string(std::getenv("CORVANE_PRIVATE_TMP")) + "/handed-away/";
  for (int32_t id : {12, 13}) {
    SCOPED_TRACE(id);
    Performer p;
    p.view.cache["manual.doc"] = dir_ + "/manual.doc";
    ASSERT_TRUE(testenv::WriteFileBytes(dir_ + "/manual.doc", "doc"));
    p.action.m_nActionId = id;
    p.action.m_strMedia = "manual.doc";
    EXPECT_EQ(p.action.Execute(), 1);
    const std::string opened = Opened(id - 12);
    EXPECT_EQ(opened.rfind(handedAway, 0), 0u) << opened;
    EXPECT_EQ(std::filesystem::path(opened).filename(), "manual.doc");
    // The cache's copy goes; the one handed away stays.
    ASSERT_EQ(::unlink((dir_ + "/manual.doc").c_str()), 0);
    EXPECT_EQ(testenv::ReadFileBytes(opened), "doc");
  }
}

// When the document cannot be taken out of the course, nothing is run (not even an empty
// path) and the learner is told.
TEST_F(OpenerTest, InternalDocumentsThatCannotBeExtractedRunNothing) {
  for (int32_t id : {12, 13}) {
    Performer p;
    testing_support::CapturedMessages boxes;
    p.action.m_nActionId = id;
    p.action.m_strMedia = "missing.doc";
    EXPECT_EQ(p.action.Execute(), 0) << id;
    EXPECT_EQ(p.view.log, (Log{"extract missing.doc"})) << id;
    EXPECT_EQ(Texts(boxes.boxes), std::vector<std::string>{"Can't Perform Action"}) << id;
  }
  EXPECT_EQ(recorder_->Count(), 0);
}

// A document goes to the opener as its one argument, whatever its folders are called: a folder
// named like a program with a blank after it ("shop.com orders") never starts that program, for
// the documents actions 6 and 21 find and for the cached copies actions 12 and 13 open.
TEST_F(OpenerTest, DocumentsInFoldersNamedLikeProgramsGoWholeToTheOpener) {
  const std::string marker = dir_ + "/program-ran";
  const auto makeProgram = [&](const std::string& path) {
    std::ofstream(path) << "#!/bin/sh\necho \"$@\" >> '" << marker << "'\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  };
  const std::string root = testenv::MakeTempDir("action-program-folders");
  struct Folder {
    std::string program;  // what a reader of command lines would start
    std::string folder;   // the course's folder beside it
  };
  const Folder folders[] = {
      {root + "/dl/shop.com", root + "/dl/shop.com orders"},
      {root + "/Tools/SETUP.EXE", root + "/Tools/SETUP.EXE -s"},
  };
  int n = 0;
  for (const Folder& f : folders) {
    SCOPED_TRACE(f.folder);
    ASSERT_TRUE(std::filesystem::create_directories(f.folder));
    makeProgram(f.program);
    ASSERT_TRUE(testenv::WriteFileBytes(f.folder + "/guide.pdf", "%PDF"));
    for (int32_t id : {6, 21}) {
      Performer p;
      testing_support::CapturedMessages boxes;
      p.view.coursePath = f.folder + "/course.vcc";
      p.action.m_nActionId = id;
      p.action.m_strTarget = "guide.pdf";
      EXPECT_EQ(p.action.Execute(), 1) << id;
      EXPECT_EQ(Opened(n++), f.folder + "/guide.pdf") << id;
      EXPECT_TRUE(boxes.boxes.empty()) << id;
    }
    for (int32_t id : {12, 13}) {
      Performer p;
      testing_support::CapturedMessages boxes;
      p.view.cache["manual.doc"] = f.folder + "/manual.doc";
      ASSERT_TRUE(testenv::WriteFileBytes(f.folder + "/manual.doc", "doc"));
      p.action.m_nActionId = id;
      p.action.m_strMedia = "manual.doc";
      EXPECT_EQ(p.action.Execute(), 1) << id;
      const std::string opened = Opened(n++);
      EXPECT_EQ(std::filesystem::path(opened).filename(), "manual.doc") << id;
      EXPECT_EQ(testenv::ReadFileBytes(opened), "doc") << id;
      EXPECT_TRUE(boxes.boxes.empty()) << id;
    }
  }
  EXPECT_EQ(recorder_->Count(), n);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// ----- Ticks ------------------------------------------------------------------------------------

// Ticks the action n times and returns the ticks (1 for the first) at which the log grew.
std::vector<std::string> TickLog(Performer& p, int n) {
  std::vector<std::string> events;
  size_t seen = p.view.log.size();
  for (int t = 1; t <= n; ++t) {
    p.action.OnTick();
    for (; seen < p.view.log.size(); ++seen) events.push_back(std::to_string(t) + ": " + p.view.log[seen]);
  }
  return events;
}

TEST_F(ActionTest, PopupStartsAtItsTickStopsAfterItsDurationAndWaitsForItsReset) {
  const std::string popup = "popup 155,130,405,280 0 bytes";
  {
    Performer p;
    ScopedPlayers players(p.view.log);
    p.action.m_nActionId = 2;
    p.action.m_nStartTick = 3;
    p.action.m_nDuration = 5;
    // Count 3 is the fourth tick; count 8 the ninth; afterwards it never starts again.
    EXPECT_EQ(TickLog(p, 40), (std::vector<std::string>{"4: " + popup, "9: popup gone"}));
  }
  {
    Performer p;
    ScopedPlayers players(p.view.log);
    p.action.m_nActionId = 2;
    p.action.m_nStartTick = 3;
    p.action.m_nDuration = 5;
    p.action.m_nResetTick = 20;
    // After the stop the count runs from 0 again: 20 comes 21 ticks later and re-arms it, so it
    // starts again 4 ticks after that.
    EXPECT_EQ(TickLog(p, 40),
              (std::vector<std::string>{"4: " + popup, "9: popup gone", "34: " + popup, "39: popup gone"}));
  }
}

TEST_F(ActionTest, StartTickZeroPerformsOnTheFirstTickAndOnlyOnce) {
  Performer p;
  p.action.m_nActionId = 258;
  p.action.m_nStartTick = 0;
  EXPECT_EQ(TickLog(p, 10), (std::vector<std::string>{"1: view 32907"}));
}

TEST_F(ActionTest, TimedAudioWaitsWhileMusicPlays) {
  Performer p;
  ScopedPlayers players(p.view.log);
  actiontest::FakeWaveDevice device(true);
  p.action.m_nActionId = 4;
  p.action.m_strMedia = "voice.wav";
  p.action.m_nStartTick = 2;
  players.sequencerOpen = true;
  EXPECT_TRUE(TickLog(p, 6).empty());
  EXPECT_EQ(p.action.GetTickCount(), 2) << "the count waits at the start tick";
  players.sequencerOpen = false;
  EXPECT_EQ(TickLog(p, 1), (std::vector<std::string>{"1: wave open voice.wav", "1: wave play"}));
  // The player reports the end of the file; the next tick finds it and ends the action.
  players.waveOpen = false;
  EXPECT_EQ(TickLog(p, 1), (std::vector<std::string>{"1: wave gone"}));
  EXPECT_FALSE(p.action.IsRunning());
}

TEST_F(ActionTest, TimedVideoStopsAfterItsDuration) {
  Performer p;
  ScopedPlayers players(p.view.log);
  p.action.m_nActionId = 5;
  p.action.m_strMedia = "clip.avi";
  p.action.m_nStartTick = 1;
  p.action.m_nDuration = 3;
  std::vector<std::string> events = TickLog(p, 8);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], "2: video open clip.avi");
  EXPECT_EQ(events[2], "5: video stop");
  EXPECT_EQ(events[3], "5: video gone");
}

TEST_F(ActionTest, IdleActionsStandStillWhileAnotherRuns) {
  Performer running, idle;
  ScopedPlayers players(running.view.log);
  running.action.m_nActionId = 2;
  running.action.m_nStartTick = 0;
  idle.action.m_nActionId = 258;
  idle.action.m_nStartTick = 2;
  running.action.OnTick();
  ASSERT_TRUE(running.action.IsRunning());
  EXPECT_TRUE(TickLog(idle, 10).empty());
  EXPECT_EQ(idle.action.GetTickCount(), 0);
  running.action.Stop();
  EXPECT_EQ(TickLog(idle, 3), (std::vector<std::string>{"3: view 32907"}));
}

// A dialog the learner reads at leisure (contents, index, bookmarks, print, score) holds every
// count where it stands, the running action's too; the counts go on from there once the last
// hold goes.
TEST_F(ActionTest, EveryCountStandsStillWhileADialogHolds) {
  Performer running, idle;
  ScopedPlayers players(running.view.log);
  running.action.m_nActionId = 2;
  running.action.m_nStartTick = 0;
  running.action.m_nDuration = 3;
  idle.action.m_nActionId = 258;
  idle.action.m_nStartTick = 2;
  TickLog(idle, 1);
  ASSERT_EQ(idle.action.GetTickCount(), 1);
  {
    CActionHold outer;
    {
      CActionHold inner;
      EXPECT_TRUE(TickLog(idle, 10).empty());
      EXPECT_TRUE(TickLog(running, 10).empty());
    }
    EXPECT_TRUE(CActionHold::IsHeld()) << "the outer dialog is still up";
    EXPECT_TRUE(TickLog(idle, 10).empty());
    EXPECT_EQ(idle.action.GetTickCount(), 1);
    EXPECT_EQ(running.action.GetTickCount(), 0);
    EXPECT_FALSE(running.action.IsRunning());
  }
  EXPECT_FALSE(CActionHold::IsHeld());
  // The count goes on from 1: the second tick after the hold is count 2, the start tick.
  EXPECT_EQ(TickLog(idle, 3), (std::vector<std::string>{"2: view 32907"}));
  // A running action's duration stands still too: held after its start, it ends 3 counted
  // ticks after it began, however long the dialog was up.
  running.action.OnTick();
  ASSERT_TRUE(running.action.IsRunning());
  {
    CActionHold hold;
    TickLog(running, 10);
    EXPECT_TRUE(running.action.IsRunning());
  }
  EXPECT_EQ(TickLog(running, 3), (std::vector<std::string>{"3: popup gone"}));
}

TEST_F(ActionTest, WhatWaitsForAHoldRunsInOrderWhenTheLastHoldGoes) {
  std::vector<int> ran;
  CActionHold::WhenReleased([&] { ran.push_back(0); });
  EXPECT_EQ(ran, std::vector<int>{0}) << "nothing held: at once";
  {
    CActionHold outer;
    CActionHold::WhenReleased([&] { ran.push_back(1); });
    {
      CActionHold inner;
      CActionHold::WhenReleased([&] { ran.push_back(2); });
    }
    EXPECT_EQ(ran, std::vector<int>{0});
  }
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

// Every box and dialog of the window layer is a hold of its own, through the platform's modal
// state: the counts stand still under it, and what waits runs when the last of the holds and the
// boxes goes, whichever of them goes last.
TEST_F(ActionTest, ABoxOfTheWindowLayerHoldsAsADialogDoes) {
  for (const bool boxOutside : {true, false}) {
    SCOPED_TRACE(boxOutside ? "a hold taken under a box" : "a box over a hold");
    Performer idle;
    idle.action.m_nActionId = 258;
    idle.action.m_nStartTick = 2;
    TickLog(idle, 1);
    std::vector<int> ran;
    std::optional<platform::ModalScope> box;
    std::optional<CActionHold> hold;
    if (boxOutside)
      box.emplace();
    else
      hold.emplace();
    EXPECT_TRUE(CActionHold::IsHeld());
    CActionHold::WhenReleased([&] { ran.push_back(1); });
    if (boxOutside)
      hold.emplace();
    else
      box.emplace();
    CActionHold::WhenReleased([&] { ran.push_back(2); });
    EXPECT_TRUE(TickLog(idle, 10).empty());
    if (boxOutside)
      hold.reset();
    else
      box.reset();
    EXPECT_TRUE(CActionHold::IsHeld()) << "the outer one is still up";
    EXPECT_TRUE(TickLog(idle, 10).empty());
    EXPECT_TRUE(ran.empty());
    if (boxOutside)
      box.reset();
    else
      hold.reset();
    EXPECT_FALSE(CActionHold::IsHeld());
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(TickLog(idle, 3), (std::vector<std::string>{"2: view 32907"}));
  }
}

TEST_F(ActionTest, ANestedTickDoesNothing) {
  Performer p;
  ScopedPlayers players(p.view.log);
  // The Extended Text dialog is modal: the owner's timer fires again while it is open.
  int countInside = -1;
  GetActionPlayers().extendedText = [&](const CMemoryBuffer&) {
    p.action.OnTick();
    p.action.OnTick();
    countInside = p.action.GetTickCount();
    p.view.log.push_back("extended text");
  };
  p.action.m_nActionId = 10;
  p.action.m_nStartTick = 1;
  EXPECT_EQ(TickLog(p, 3), (std::vector<std::string>{"2: extended text"}));
  EXPECT_EQ(countInside, 1) << "the nested ticks were not counted";
  EXPECT_EQ(p.action.GetTickCount(), 3);
  EXPECT_EQ(p.action.GetTickDepth(), 0);
}

TEST_F(ActionTest, ResetTicksRestartsTheCount) {
  Performer p;
  p.action.m_nActionId = 258;
  p.action.m_nStartTick = 5;
  TickLog(p, 3);
  EXPECT_EQ(p.action.GetTickCount(), 3);
  p.action.ResetTicks();
  EXPECT_EQ(p.action.GetTickCount(), 0);
  EXPECT_EQ(TickLog(p, 6), (std::vector<std::string>{"6: view 32907"}));
}

// The end tick is the start tick and the duration added up: near the largest count the sum lies
// beyond it, so the action shows at its start and is never ended by its ticks.
TEST_F(ActionTest, AnEndTickPastTheLargestCountIsNeverReached) {
  constexpr int32_t kMax = 2147483647;
  struct Case {
    int32_t id, start, duration;
    // The ticks (1 for the first) at which the action shows and goes; 0: not within 40 ticks.
    int shows, goes;
  };
  const Case cases[] = {
      {2, 3, 5, 4, 9},
      {2, 0, kMax, 1, 0},
      {2, 1, kMax, 2, 0},
      {2, 5, kMax - 5, 6, 0},
      {2, 5, kMax - 4, 6, 0},
      {2, 30, kMax - 29, 31, 0},
      {2, 38, kMax, 39, 0},
      {5, 1, 3, 2, 5},
      {5, 1, kMax, 2, 0},
      {5, 5, kMax - 4, 6, 0},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.id) + " start " + std::to_string(c.start) + " duration " +
                             std::to_string(c.duration);
    Performer p;
    ScopedPlayers players(p.view.log);
    p.action.m_nActionId = c.id;
    p.action.m_strMedia = "clip.avi";
    p.action.m_nStartTick = c.start;
    p.action.m_nDuration = c.duration;
    int shows = 0, goes = 0;
    for (const std::string& event : TickLog(p, 40)) {
      const int tick = std::stoi(event);
      const bool opened = event.find(": popup 155") != std::string::npos || event.find(": video open") != std::string::npos;
      if (opened && !shows) shows = tick;
      if (event.find(" gone") != std::string::npos && !goes) goes = tick;
    }
    EXPECT_EQ(shows, c.shows) << what;
    EXPECT_EQ(goes, c.goes) << what;
    EXPECT_EQ(p.action.IsRunning(), c.goes == 0 ? 1 : 0) << what;
    p.action.Stop();
  }
}

// ----- HTML -------------------------------------------------------------------------------------

// A file that keeps what is written to it.
class StringFile : public CFile {
 public:
  size_t Write(const void* bytes, size_t n) override {
    text.append(static_cast<const char*>(bytes), n);
    return n;
  }
  std::string text;
};

TEST_F(ActionTest, HtmlLinkStartsTheScriptOrItsTimer) {
  struct Case {
    int32_t start, duration, reset;
    std::string line;
  };
  const Case cases[] = {
      {0, -1, -1, "              Javascript:Go();\r\n"},
      {0, 5, -1, "              Javascript:GoInit();\r\n"},
      {3, -1, -1, "              Javascript:GoInit();\r\n"},
      {-1, -1, -1, ""},
  };
  for (const Case& c : cases) {
    CAction a;
    a.m_nStartTick = c.start;
    a.m_nDuration = c.duration;
    a.m_nResetTick = c.reset;
    StringFile file;
    a.WriteHtmlHref(&file, "Go");
    EXPECT_EQ(file.text, c.line) << c.start << " " << c.duration;
  }
}

}  // namespace
