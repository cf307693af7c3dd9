/*
 * Lets a test run an action with no real window, sound or video and read back what it did as lines
 * of text. A test makes a view, hands the view's log to a scope object that swaps the process-wide
 * player makers for recording ones, and then performs the action. View and players append to that
 * one log, so their calls appear in true order. The players keep references to the log and to the
 * scope object's flags: the log must outlive every player, since even their destructors write to
 * it, and the flags can be changed while a player is alive.
 */
#pragma once
// Test helpers for actions: a view that records what the performer asks of it, players that
// record what they are told, a wave device that can be there or not, and a video page object
// whose playing state the test sets. Everything writes one log of plain lines, so a test
// compares what happened, in order, with a list.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Sounds.h"
#include "storage/Action.h"
#include "storage/ActionPlayers.h"
#include "storage/ModelView.h"
#include "storage/PageObjects.h"

namespace actiontest {

using Log = std::vector<std::string>;

class RecordingView : public CModelView {
 public:
  BOOL QueueJump(int32_t kind, const CGuid& guid, const std::string& name, int32_t bookId, int32_t extra) override {
    log.push_back("jump " + std::to_string(kind) + " " + guid.ToString() + " '" + name + "' book " +
                  std::to_string(bookId) + " scope " + std::to_string(extra));
    return 1;
  }
  void PostQueuedJump() override { log.push_back("post jump"); }
  BOOL IsTestRunning() const override { return testRunning; }
  // The question is logged even when the answer is no, so a refused end shows as "may the test
  // end" with no "end test" line after it.
  BOOL QueryEndTest() override {
    log.push_back("may the test end");
    return endAnswer;
  }
  int EndTest(BOOL abandon) override {
    log.push_back("end test " + std::to_string(abandon));
    return 1;
  }
  void SelectAnswer(const std::string& question, const std::string& answer) override {
    log.push_back("select '" + question + "' '" + answer + "'");
  }
  void PostViewCommand(int32_t id) override { log.push_back("view " + std::to_string(id)); }
  void PostFrameCommand(int32_t id) override { log.push_back("frame " + std::to_string(id)); }
  void SetPendingCourse(const std::string& path) override { log.push_back("pending " + path); }
  std::string GetCoursePath() const override { return coursePath; }
  // Logged before the lookup, so a failed extraction leaves a line too. For a name not in the
  // cache, path stays untouched and the result is 0.
  BOOL ExtractMediaToCache(const std::string& name, std::string& path) override {
    log.push_back("extract " + name);
    auto it = cache.find(name);
    if (it == cache.end()) return 0;
    path = it->second;
    return 1;
  }

  Log log;
  BOOL testRunning = 0;
  BOOL endAnswer = 1;
  // Empty stands for no open course.
  std::string coursePath;
  // Media the course holds, and where extracting each puts it.
  std::map<std::string, std::string> cache;
};

class FakePopup : public CPopupTextWindow {
 public:
  explicit FakePopup(Log& log) : m_log(log) {}
  ~FakePopup() override { m_log.push_back("popup gone"); }
  // The rectangle is logged by its four edges, not its size: "155,130,405,280" is 250 wide and 150
  // high. Of the text only the byte count is kept.
  BOOL Create(CModelView*, const CRect& r, int32_t, const CMemoryBuffer& text) override {
    m_log.push_back("popup " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                    "," + std::to_string(r.bottom) + " " + std::to_string(text.GetSize()) + " bytes");
    return 1;
  }

 private:
  Log& m_log;
};

class FakeWave : public CWave {
 public:
  // The open state is held by reference and read afresh at each IsOpen(), so a test can end
  // playback midway. The open result is copied, so it must be set before the player is made.
  FakeWave(Log& log, const bool& open, int openResult) : m_log(log), m_open(open), m_openResult(openResult) {}
  ~FakeWave() override { m_log.push_back("wave gone"); }
  BOOL Create(CPageObject*, const CRect&, int32_t) override { return 1; }
  int OpenFile(const std::string& name) override {
    m_log.push_back("wave open " + name);
    return m_openResult;
  }
  void Play() override { m_log.push_back("wave play"); }
  BOOL IsOpen() const override { return m_open; }

 private:
  Log& m_log;
  const bool& m_open;
  int m_openResult;
};

class FakeMidi : public CMidiWnd {
 public:
  FakeMidi(Log& log, const bool& open) : m_log(log), m_open(open) {}
  ~FakeMidi() override { m_log.push_back("midi gone"); }
  BOOL Create(CPageObject*, const CRect&, int32_t) override { return 1; }
  void PlayFile(const std::string& path) override { m_log.push_back("midi file " + path); }
  void Play() override { m_log.push_back("midi play"); }
  BOOL IsOpen() const override { return m_open; }

 private:
  Log& m_log;
  const bool& m_open;
};

class FakeVideo : public CVideoWnd {
 public:
  FakeVideo(CModelView* view, Log& log, const bool& playing) : CVideoWnd(view), m_log(log), m_playing(playing) {}
  ~FakeVideo() override { m_log.push_back("video gone"); }
  BOOL OpenFile(const std::string& name) override {
    m_log.push_back("video open " + name);
    return 1;
  }
  CRect GetSourceRect() const override { return CRect(0, 0, 200, 100); }
  // Records the window's state at the moment of the call, so placing and showing it must come
  // first to be seen: "video play at 220,190 200x100 shown playbar 0". Unlike the popup's line,
  // this gives a corner and a size.
  void Play() override {
    const CRect& r = GetWindowRect();
    m_log.push_back("video play at " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                    std::to_string(r.Width()) + "x" + std::to_string(r.Height()) +
                    (IsWindowVisible() ? " shown" : " hidden") + " playbar " + std::to_string(m_bPlayBar));
  }
  void Stop() override { m_log.push_back("video stop"); }
  BOOL IsPlaying() const override { return m_playing ? 1 : 0; }

 private:
  Log& m_log;
  const bool& m_playing;
};

// Registers itself for its lifetime. The destructor clears the registration and does not bring
// back an earlier player, so two of these should not overlap.
class FakeWaveDevice : public CWavePlayer {
 public:
  explicit FakeWaveDevice(bool present) : m_present(present) { SetWavePlayer(this); }
  ~FakeWaveDevice() override { SetWavePlayer(nullptr); }
  bool HasDevice() override { return m_present; }
  int PlaySync(const void*, size_t) override { return 1; }

 private:
  bool m_present;
};

// Installs recording players (all of them, or none) and a recording video maker for one scope.
class ScopedPlayers {
 public:
  // The initializers save the current makers before the body empties them. With install false the
  // player makers stay empty, which is how a test reaches the missing-player paths; video is still
  // replaced.
  ScopedPlayers(Log& log, bool install = true)
      : m_savedPlayers(GetActionPlayers()), m_savedVideo(GetPageObjectFactories().video) {
    ActionPlayers& p = GetActionPlayers();
    p = ActionPlayers{};
    GetPageObjectFactories().video = [this, &log](CModelView* view) {
      return std::make_unique<FakeVideo>(view, log, videoPlaying);
    };
    if (!install) return;
    p.popup = [&log] { return std::make_unique<FakePopup>(log); };
    p.wave = [this, &log](CPmtFile*) { return std::make_unique<FakeWave>(log, waveOpen, waveOpenResult); };
    p.midi = [this, &log] { return std::make_unique<FakeMidi>(log, midiOpen); };
    p.midiSequencerOpen = [this] { return sequencerOpen ? 1 : 0; };
    p.audioPlayback = [&log](CPageObject*, const std::string& media, CPmtFile*) {
      log.push_back("audio playback " + media);
    };
    p.imageViewer = [&log](const std::string& media, CPmtFile*) { log.push_back("image viewer " + media); };
    p.extendedText = [&log](const CMemoryBuffer& text) {
      log.push_back("extended text " + std::to_string(text.GetSize()) + " bytes");
    };
  }
  ~ScopedPlayers() {
    GetActionPlayers() = m_savedPlayers;
    GetPageObjectFactories().video = m_savedVideo;
  }
  // The installed makers capture this object's address, and a copy would restore the saved makers
  // a second time.
  ScopedPlayers(const ScopedPlayers&) = delete;
  ScopedPlayers& operator=(const ScopedPlayers&) = delete;

  // True keeps a started wave action running; false before the start ends it right after Play, and
  // false later ends it at the next tick.
  bool waveOpen = true;
  // 0 means the file opened; any other value, such as 2, is a failed open, and Play is then not
  // reached.
  int waveOpenResult = 0;
  bool midiOpen = true;
  // While true, a timed audio action waits at its start tick.
  bool sequencerOpen = false;
  bool videoPlaying = true;

 private:
  ActionPlayers m_savedPlayers;
  std::function<std::unique_ptr<CVideoWnd>(CModelView*)> m_savedVideo;
};

}  // namespace actiontest
