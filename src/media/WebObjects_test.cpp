#include "media/WebObjects.h"

#include <gtest/gtest.h>

#include <vector>

#include "coursebuilder/WebBlocks.h"
#include "foundation/testing/ScopedAnswers.h"
#include "storage/ModelView.h"
#include "storage/PageWindow.h"

namespace media {
namespace {

// What the host's window and its browser control were asked to do.
struct WebRecord {
  int refreshes = 0;
  std::vector<std::string> navigations;
  std::vector<int32_t> posted;
};

// The object under test owns this control, so what the tests count goes into a record outside it,
// while the last place and visibility are read from the control through GetControl.
class RecordingControl : public CBrowserControl {
 public:
  explicit RecordingControl(WebRecord& record) : m_record(record) {}
  void Navigate(const std::string& address) override { m_record.navigations.push_back(address); }
  void Refresh() override { ++m_record.refreshes; }
  void Move(const CRect& rect) override { place = rect; }
  void Show(bool show) override { shown = show; }
  CRect place;
  bool shown = false;

 private:
  WebRecord& m_record;
};

class RecordingLabel : public CChildLabel {
 public:
  void Move(const CRect& rect) override { place = rect; }
  void Show(bool show) override { shown = show; }
  CRect place;
  bool shown = false;
};

// Ignores every request. It exists so that the host has a page window and does not count as
// headless.
class BareWindow : public CPageWindow {
 public:
  void Move(const CRect&, bool) override {}
  void Show(bool) override {}
  void Restack(ZOrder) override {}
  void SetText(const std::string&) override {}
  void Enable(bool) override {}
  void Invalidate(bool) override {}
};

class BareWindows : public CPageWindowFactory {
 public:
  std::unique_ptr<CPageWindow> CreatePageWindow(CPageObject&, const PageWindowParams&) override {
    return std::make_unique<BareWindow>();
  }
};

class WebView : public CModelView {
 public:
  explicit WebView(WebRecord& record, bool windowed) : m_record(record), m_windowed(windowed) {}
  // Without a factory the host gets no window, which is how a test asks for a headless page.
  CPageWindowFactory* GetWindowFactory() override { return m_windowed ? &m_windows : nullptr; }
  // Commands are only collected, so a posted deletion can be checked without anything being
  // deleted.
  void PostViewCommand(int32_t id) override { m_record.posted.push_back(id); }

 private:
  WebRecord& m_record;
  bool m_windowed;
  BareWindows m_windows;
};

// The makers of the window side, replaced for one test and put back afterwards.
class ScopedMakers {
 public:
  // The old table is copied in the initialiser, before the body clears it; the destructor could
  // not put it back otherwise.
  explicit ScopedMakers(WebRecord& record, bool withBrowser = true) : m_saved(GetWebObjectMakers()) {
    // Takes effect on the first call in the process and is not undone by the destructor, which
    // restores only the makers.
    InstallWebObjects();
    // Starts from an empty table, so no dialog and no address normaliser is present unless a test
    // sets one.
    GetWebObjectMakers() = WebObjectMakers{};
    GetWebObjectMakers().label = [](CQuestionBase&, const PageWindowParams& params) {
      EXPECT_EQ(params.windowName, CStreamingMedia::kLabelText);
      return std::make_unique<RecordingLabel>();
    };
    // Without this entry Create returns 0 on a windowed host.
    if (withBrowser)
      GetWebObjectMakers().browser = [&record](CQuestionBase&, CWebBrowserWnd&, const PageWindowParams&) {
        return std::make_unique<RecordingControl>(record);
      };
  }
  ~ScopedMakers() { GetWebObjectMakers() = m_saved; }

 private:
  WebObjectMakers m_saved;
};

// A host of the kind on a view, created as the page creates it.
struct HostFixture {
  HostFixture(int32_t kind, bool windowed = true, bool withBrowser = true)
      : view(record, windowed), makers(record, withBrowser), host(&view) {
    // The child is expected to exist once the fixture is built, so the kind has to be set before
    // Create.
    host.m_nKind = kind;
    created = host.Create("QuestionBase", "Base", WS_CHILD, CRect(0, 0, 220, 140), 6000);
  }
  // Gives null both when the host has no child and when the child is of another kind, so tests
  // check it before use.
  CWebBrowserWnd* Browser() const { return dynamic_cast<CWebBrowserWnd*>(host.GetChild()); }
  CStreamingMedia* Media() const { return dynamic_cast<CStreamingMedia*>(host.GetChild()); }
  // Seconds of the host's timer: two messages each.
  void Seconds(int n) {
    // The first message of each pair ticks and the second does not. Sending whole pairs keeps
    // later calls in step, so n seconds are exactly n ticks.
    for (int i = 0; i < 2 * n; ++i) host.OnTimer(CQuestionBase::kTimerId);
  }

  // The order of these members matters. The view and the browser maker refer to the record, and
  // the host refers to the view; destruction runs backwards, so the host and its control go first
  // and the record last.
  WebRecord record;
  WebView view;
  ScopedMakers makers;
  CQuestionBase host;
  BOOL created = 0;
};

TEST(WebBrowserReload, RefreshesOnTheScheduleOfItsInterval) {
  struct Case {
    int32_t reload;
    int seconds;
    int refreshes;
    int32_t fieldAfter;
  };
  // With 5 raised to 20, 45 seconds refresh at ticks 20 and 40 and leave 5 counted. With 30, 59
  // seconds refresh once at tick 30 and stop one tick short of the second.
  const Case cases[] = {
      {0, 100, 0, 0},    // never
      {-1, 100, 0, -1},  // never
      {5, 19, 0, 20},    // below the minimum: read as 20 after the first tick
      {5, 20, 1, 20},
      {5, 45, 2, 20},
      {20, 19, 0, 20},
      {20, 60, 3, 20},
      {30, 59, 1, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reload " << c.reload << " for " << c.seconds << " s");
    // A new host for each case, so the tick count and the refreshes start at zero.
    HostFixture f(kQuestionWebBrowser);
    ASSERT_TRUE(f.created);
    ASSERT_NE(f.Browser(), nullptr);
    f.Browser()->m_nReloadSeconds = c.reload;
    f.Seconds(c.seconds);
    EXPECT_EQ(f.record.refreshes, c.refreshes);
    EXPECT_EQ(f.Browser()->m_nReloadSeconds, c.fieldAfter);
  }
}

TEST(WebBrowserReload, TheFirstTimerMessageTicksAndEverySecondOneAfter) {
  HostFixture f(kQuestionWebBrowser);
  ASSERT_NE(f.Browser(), nullptr);
  const int expected[] = {1, 1, 2, 2, 3};
  for (int count : expected) {
    f.host.OnTimer(CQuestionBase::kTimerId);
    EXPECT_EQ(f.Browser()->m_nTickCount, count);
  }
  // Another timer number is not the host's clock.
  f.host.OnTimer(CQuestionBase::kTimerId + 1);
  EXPECT_EQ(f.Browser()->m_nTickCount, 3);
}

TEST(WebBrowserReload, SwitchedOnAfterALongTimeRefreshesAtTheNextTick) {
  HostFixture f(kQuestionWebBrowser);
  ASSERT_NE(f.Browser(), nullptr);
  // The count reaches 500 here although reloading is off.
  f.Seconds(500);
  EXPECT_EQ(f.record.refreshes, 0);
  f.Browser()->m_nReloadSeconds = 60;
  // Tick 501 is past the interval of 60, so it refreshes and sets the count to zero; the second
  // message of the pair does not tick.
  f.Seconds(1);
  EXPECT_EQ(f.record.refreshes, 1);
  EXPECT_EQ(f.Browser()->m_nTickCount, 0);
  // The count stands at 59 after this, one short of the interval, and the next second brings the
  // second refresh.
  f.Seconds(59);
  EXPECT_EQ(f.record.refreshes, 1);
  f.Seconds(1);
  EXPECT_EQ(f.record.refreshes, 2);
}

TEST(WebBrowserJumps, OnlyTheMainFrameIsKeptOnTheStoredAddress) {
  const std::string stored = "http://127.0.0.1:8000/index.html";
  struct Case {
    int32_t jumps;
    const char* target;
    NavigationKind kind;
    bool allowed;
  };
  // Each refused row is a link with jumps other than 1 and a different address. The redirect row
  // differs in scheme and ending and still passes, because its kind is never compared.
  const Case cases[] = {
      {1, "http://127.0.0.1:8000/other.html", NavigationKind::kLink, true},
      {0, "http://127.0.0.1:8000/other.html", NavigationKind::kLink, false},
      {2, "http://127.0.0.1:8000/other.html", NavigationKind::kLink, false},  // only 1 means on
      {0, "HTTP://127.0.0.1:8000/INDEX.HTML", NavigationKind::kLink, true},
      {0, "http://127.0.0.1:8000/index.html", NavigationKind::kLink, true},
      {0, "http://127.0.0.1:8000/index.html?x", NavigationKind::kLink, false},
      {0, "http://127.0.0.1:8000/other.html", NavigationKind::kSubFrame, true},
      {0, "http://127.0.0.1:8000/other.html", NavigationKind::kReload, true},
      {0, "http://127.0.0.1:8000/other.html", NavigationKind::kHost, true},
      {0, "https://127.0.0.1:8000/index.html/", NavigationKind::kRedirect, true},
      {1, "http://127.0.0.1:8000/other.html", NavigationKind::kSubFrame, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "jumps " << c.jumps << " to " << c.target << " kind " << static_cast<int>(c.kind));
    EXPECT_EQ(JumpAllowed(c.jumps, stored, c.target, c.kind), c.allowed);
    // The same case again through the object, which needs neither host nor control: the rule reads
    // only its fields and the maker table.
    CWebBrowserWnd browser;
    browser.m_strAddress = stored;
    browser.m_nHyperJumps = c.jumps;
    // The object reports cancelled, the opposite of allowed.
    EXPECT_EQ(browser.OnBeforeNavigate(c.target, c.kind), !c.allowed);
  }
}

TEST(WebBrowserChunk, MissingVariablesLoadAsTheObjectSays) {
  // Without 16003 the address is empty, not the default; without 16001 and 16002 the fields
  // keep reload 0 and jumps on.
  CWebBrowserWnd browser;
  // The default must not be empty, or the check after the load would prove nothing.
  ASSERT_FALSE(browser.m_strAddress.empty());
  browser.UpdateDataChunk(0);
  EXPECT_EQ(browser.m_strAddress, "");
  EXPECT_EQ(browser.m_nReloadSeconds, 0);
  EXPECT_EQ(browser.m_nHyperJumps, 1);

  CWebBrowserWnd stored;
  // Written straight into the chunk, so that only the loading side is under test.
  stored.GetDataChunk().SetInt(CWebBrowserWnd::kReloadVariable, 45);
  stored.GetDataChunk().SetInt(CWebBrowserWnd::kJumpsVariable, 0);
  stored.GetDataChunk().SetString(CWebBrowserWnd::kAddressVariable, "http://127.0.0.1/a.html");
  stored.UpdateDataChunk(0);
  EXPECT_EQ(stored.m_nReloadSeconds, 45);
  EXPECT_EQ(stored.m_nHyperJumps, 0);
  EXPECT_EQ(stored.m_strAddress, "http://127.0.0.1/a.html");
}

TEST(WebBrowserChunk, AnEmptyAddressIsNotSavedAndALongOneIsKeptWhole) {
  CWebBrowserWnd browser;
  browser.m_strAddress = "http://127.0.0.1/first.html";
  // This first save puts the address into the chunk; the second one has to remove it, not just
  // skip writing it.
  browser.UpdateDataChunk(1);
  browser.m_strAddress.clear();
  browser.m_nReloadSeconds = 30;
  browser.UpdateDataChunk(1);
  EXPECT_FALSE(browser.GetDataChunk().FindVariable(CWebBrowserWnd::kAddressVariable).has_value());
  // Starts at another value than the saved 30, which shows that the second save still wrote the
  // numbers.
  int32_t reload = 0;
  EXPECT_TRUE(browser.GetDataChunk().GetInt(CWebBrowserWnd::kReloadVariable, reload));
  EXPECT_EQ(reload, 30);

  // Far beyond the 260 characters the address once had room for.
  const std::string longAddress = "http://127.0.0.1/" + std::string(700, 'q') + ".html";
  // The address has 17 + 700 + 5 = 722 characters and goes into the chunk directly, so this checks
  // the load alone.
  CWebBrowserWnd reader;
  reader.GetDataChunk().SetString(CWebBrowserWnd::kAddressVariable, longAddress);
  reader.UpdateDataChunk(0);
  EXPECT_EQ(reader.m_strAddress, longAddress);
}

TEST(StreamingMediaChunk, DefaultsWithoutVariablesAndBothTextsAlwaysSaved) {
  CStreamingMedia media;
  media.UpdateDataChunk(0);
  EXPECT_EQ(media.m_nUseServer, 0);
  EXPECT_EQ(media.m_nControls, 1);
  EXPECT_EQ(media.m_strFileName, "");
  EXPECT_EQ(media.m_strServerFileName, "");

  media.UpdateDataChunk(1);
  const CDataChunk& chunk = media.GetDataChunk();
  // Starts as something other than the expected text, so a lookup that found the variable but
  // wrote nothing would fail the comparison.
  std::string text = "x";
  EXPECT_TRUE(chunk.LookupString(CStreamingMedia::kFileVariable, text));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(chunk.LookupString(CStreamingMedia::kServerFileVariable, text));
  EXPECT_EQ(text, "");
  std::vector<uint32_t> ids = chunk.GetVariableIds();
  // The comparison includes the order: the ids stand as UpdateDataChunk set them, not sorted by
  // number.
  EXPECT_EQ(ids, (std::vector<uint32_t>{206001, 206004, 25, 206003}));
}

TEST(WebObjectChunks, TheBuilderWritesWhatTheObjectsRead) {
  coursebuilder::BrowserDef def;
  def.x = 30, def.y = 40, def.width = 300, def.height = 200;
  def.reload = 25;
  def.jumps = 0;
  // Longer than the 260 characters the address once had room for: kept and shown whole.
  def.address = "http://127.0.0.1:8080/start.html?" + std::string(400, 'k');
  HostFixture f(kQuestionWebBrowser);
  ASSERT_NE(f.Browser(), nullptr);
  const CDataChunk chunk = coursebuilder::MakeBrowserChunk(def);
  EXPECT_EQ(chunk.GetName(), "EXPLORER");
  // The load has to go through the host, because it is the host that moves its window and then
  // calls OnHostLoaded on the child.
  f.host.SetDataChunk(chunk);
  f.host.UpdateDataChunk(0);
  EXPECT_EQ(f.Browser()->m_nReloadSeconds, 25);
  EXPECT_EQ(f.Browser()->m_nHyperJumps, 0);
  EXPECT_EQ(f.Browser()->m_strAddress, def.address);
  // The chunk gives position and size, the rectangle gives edges: 30 + 300 = 330 and 40 + 200 =
  // 240. The fixture's own 220 by 140 is replaced.
  EXPECT_EQ(f.host.GetWindowRect(), CRect(30, 40, 330, 240));
  // After the load the host shows the stored address over its whole client area.
  EXPECT_EQ(f.record.navigations, std::vector<std::string>{def.address});
  // The child is placed from the host's corner, so the 30 and 40 do not appear. The cast holds
  // because the fixture's maker creates only RecordingControl.
  EXPECT_EQ(static_cast<RecordingControl*>(f.Browser()->GetControl())->place, CRect(0, 0, 300, 200));

  coursebuilder::StreamingMediaDef media;
  media.useServer = 1;
  media.controls = 2;
  media.file = "clip.asf";
  media.server = "mms://127.0.0.1/live";
  // This fixture lives inside the first one's lifetime. It saves the first one's makers and is
  // destroyed before it, so the table is restored in the right order.
  HostFixture g(kQuestionStreamingMedia);
  ASSERT_NE(g.Media(), nullptr);
  const CDataChunk mediaChunk = coursebuilder::MakeStreamingMediaChunk(media);
  EXPECT_EQ(mediaChunk.GetName(), "WEBMEDIA");
  g.host.SetDataChunk(mediaChunk);
  g.host.UpdateDataChunk(0);
  EXPECT_EQ(g.Media()->m_nUseServer, 1);
  EXPECT_EQ(g.Media()->m_nControls, 2);
  EXPECT_EQ(g.Media()->m_strFileName, "clip.asf");
  EXPECT_EQ(g.Media()->m_strServerFileName, "mms://127.0.0.1/live");
  const auto* label = static_cast<RecordingLabel*>(g.Media()->GetLabel());
  EXPECT_TRUE(label->shown);
  // No size is set in the definition above, and the result is not the fixture's 220 by 140 either,
  // so the label was moved again by the load.
  EXPECT_EQ(label->place, CRect(0, 0, 195, 120));
}

TEST(WebObjectHost, WithoutABrowserEngineTheHostStaysWithoutItsObject) {
  HostFixture windowed(kQuestionWebBrowser, true, false);
  // A child that cannot make its window does not make the host fail; the host merely ends up
  // without a child.
  EXPECT_TRUE(windowed.created);
  EXPECT_EQ(windowed.host.GetChild(), nullptr);
  // Its timer and right click have nothing to reach.
  windowed.Seconds(3);
  windowed.host.OnRButtonDown();
  EXPECT_TRUE(windowed.record.posted.empty());

  // A headless page keeps the object and its data.
  HostFixture headless(kQuestionWebBrowser, false, false);
  EXPECT_TRUE(headless.created);
  ASSERT_NE(headless.Browser(), nullptr);
  // The field starts at 8000, so finding kControlId shows that Create ran and stored the id before
  // it returned for the missing window.
  EXPECT_EQ(headless.Browser()->m_nControlId, CWebBrowserWnd::kControlId);
  EXPECT_EQ(headless.Browser()->GetControl(), nullptr);
}

TEST(WebObjectHost, OtherKindsKeepThePlainChildAndNoClock) {
  // This kind matches neither branch of the installed maker, so the child comes from the maker
  // behind it.
  HostFixture f(kQuestionScoreDisplay);
  ASSERT_NE(f.host.GetChild(), nullptr);
  EXPECT_EQ(dynamic_cast<CWebBrowserWnd*>(f.host.GetChild()), nullptr);
  EXPECT_EQ(dynamic_cast<CStreamingMedia*>(f.host.GetChild()), nullptr);
  EXPECT_FALSE(f.host.HasTimer());
  EXPECT_EQ(f.host.GetChild()->GetDataChunk().GetName(), "SCORE");
}

TEST(WebObjectHost, ADeletionConfirmedInTheEditorIsPostedToTheView) {
  struct Case {
    int32_t kind;
    const char* answers;
    bool deleted;
  };
  // The browser's dialog asks "Confirm Deletion from Book" after Delete; the streaming media
  // dialog asks inside and closes with Cancel.
  const Case cases[] = {
      {kQuestionWebBrowser, "ok", true},
      {kQuestionWebBrowser, "cancel", false},
      {kQuestionStreamingMedia, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " answers " << c.answers);
    // In place before the click, because the message box takes its answer from here instead of
    // waiting for a user.
    testing_support::ScopedAnswers answers(c.answers);
    HostFixture f(c.kind);
    ASSERT_NE(f.host.GetChild(), nullptr);
    // Set after the fixture, whose constructor empties the table. Both dialogs are set in each
    // case, and the host's kind decides which one runs.
    GetWebObjectMakers().browserDialog = [](WebBrowserDialogData& data) {
      data.deleteRequested = 1;
      data.reloadSeconds = 77;
      return IDOK;
    };
    GetWebObjectMakers().streamingDialog = [](StreamingMediaDialogData& data) {
      data.deleteRequested = 1;
      return IDCANCEL;
    };
    ::testing::internal::CaptureStderr();
    // One click runs the whole chain: the dialog, the child's delete flag, then the host's own
    // flags and the posted command.
    f.host.OnRButtonDown();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.host.GetChild()->IsDeleteRequested(), c.deleted);
    EXPECT_EQ(f.host.m_bSelected, c.deleted);
    EXPECT_EQ(f.host.m_bDeleteRequested, c.deleted);
    // Compares the whole list, so a command posted twice would fail as well.
    EXPECT_EQ(f.record.posted, c.deleted ? std::vector<int32_t>{CQuestionBase::kDeleteObjectCommand} : std::vector<int32_t>{});
    if (c.kind == kQuestionWebBrowser) {
      EXPECT_NE(err.find("Confirm Deletion from Book"), std::string::npos) << err;
      // The other settings are taken either way.
      EXPECT_EQ(f.Browser()->m_nReloadSeconds, 77);
    }
  }
}

TEST(WebObjectHost, CancelInTheEditorsChangesNothing) {
  HostFixture f(kQuestionWebBrowser);
  ASSERT_NE(f.Browser(), nullptr);
  f.Browser()->m_strAddress = "http://127.0.0.1/kept.html";
  GetWebObjectMakers().browserDialog = [](WebBrowserDialogData& data) {
    data.address = "http://127.0.0.1/typed.html";
    // The browser takes nothing from a dialog that ends with Cancel, so even this request is
    // ignored; the streaming media object would accept it.
    data.deleteRequested = 1;
    return IDCANCEL;
  };
  f.host.OnRButtonDown();
  EXPECT_EQ(f.Browser()->m_strAddress, "http://127.0.0.1/kept.html");
  EXPECT_FALSE(f.Browser()->IsDeleteRequested());

  HostFixture g(kQuestionStreamingMedia);
  ASSERT_NE(g.Media(), nullptr);
  GetWebObjectMakers().streamingDialog = [](StreamingMediaDialogData& data) {
    data.fileName = "other.asf";
    // With deleteRequested left at 0 this is a plain cancel, so neither the typed file name nor a
    // deletion is taken.
    return IDCANCEL;
  };
  g.host.OnRButtonDown();
  EXPECT_EQ(g.Media()->m_strFileName, "");
  EXPECT_FALSE(g.Media()->IsDeleteRequested());
  EXPECT_TRUE(g.record.posted.empty());
}

}  // namespace
}  // namespace media
