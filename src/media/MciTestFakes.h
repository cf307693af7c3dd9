#pragma once
// A back end and a window side for the media-control window's tests: the back end plays a clip
// of a set length, rate and size without any time passing, and the window side records what it
// is asked (one plain line each) and keeps posted calls until the test runs them.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/FilePaths.h"
#include "media/AviPlayer.h"
#include "media/MciBackend.h"

namespace mcitest {

using Log = std::vector<std::string>;

// Over the Qt-free device, or over the window side's back end (which adds the pictures).
template <class Base>
class FakeBackendOf : public Base {
 public:
  using State = media::CMciBackend::State;
  explicit FakeBackendOf(Log& log) : m_log(log) {}

  bool Open(const std::string& path) override {
    m_log.push_back("open " + path);
    m_open = openOnlyExisting ? FileExists(path) != 0 : openResult;
    if (m_open) position = 0;
    return m_open;
  }
  void Close() override { m_open = false, state = State::kStopped; }
  bool IsOpen() const override {
    if (onIsOpen) onIsOpen();
    return m_open;
  }
  void Play() override {
    m_log.push_back("play");
    if (playWorks)
      state = State::kPlaying;
    else if (this->onError)
      this->onError("The device cannot play.");
  }
  void Pause() override {
    m_log.push_back("pause");
    state = State::kPaused;
  }
  void Stop() override {
    m_log.push_back("stop");
    state = State::kStopped;
    position = 0;
  }
  bool Seek(int64_t ms) override {
    m_log.push_back("seek " + std::to_string(ms));
    if (!seekWorks) return false;
    position = ms;
    return true;
  }
  int64_t Position() const override { return position; }
  int64_t Duration() const override { return durationMs; }
  double FrameRate() const override { return framesPerSecond; }
  CSize SourceSize() const override { return size; }
  State GetState() const override { return state; }
  std::string ErrorText() const override { return "The file cannot be played."; }

  bool GetCanStretch(int& can) const override {
    can = 1;
    return true;
  }
  bool GetStretch(int& value) const override {
    value = stretchStatus;
    return true;
  }
  void SetStretch(bool value) override { stretched = value; }
  void PutDestination(const CRect* rect) override {
    hasDestination = rect != nullptr;
    if (rect) destination = *rect;
  }

  // Plays to the end, as the real device reports it.
  void ReachEnd() {
    position = durationMs;
    state = State::kStopped;
    if (this->onEnd) this->onEnd();
  }

  bool openResult = true;
  bool openOnlyExisting = false;
  bool playWorks = true;
  bool seekWorks = true;
  int64_t position = 0;
  int64_t durationMs = 1000;
  double framesPerSecond = 10;
  CSize size{64, 48};
  State state = State::kStopped;
  int stretchStatus = 1;
  bool stretched = false;
  bool hasDestination = false;
  CRect destination;
  // Runs inside IsOpen, as a request that lets other messages through would.
  std::function<void()> onIsOpen;

 private:
  Log& m_log;
  bool m_open = false;
};
using FakeBackend = FakeBackendOf<media::CAviDevice>;

class FakeSite : public media::CMciSite {
 public:
  explicit FakeSite(Log& log) : backend(log), m_log(log) {}

  media::CMciBackend& Backend() override { return backend; }
  void MoveTo(const CRect& rect, bool) override { place = rect; }
  CRect GetPlace() const override { return place; }
  void StartTimer(int id, int ms) override {
    m_log.push_back("timer " + std::to_string(id) + " " + std::to_string(ms));
    timers.push_back(id);
  }
  void StopTimer(int id) override { std::erase(timers, id); }
  void Post(std::function<void()> call) override { posted.push_back(std::move(call)); }
  void Redraw() override {}
  void DestroySite() override { m_log.push_back("destroy"); }
  void CommandParent() override { m_log.push_back("parent command"); }
  void ForwardMouse(media::MciMouse message, uint32_t keys, CPoint point) override {
    m_log.push_back("parent mouse " + std::to_string(static_cast<int>(message)) + " " + std::to_string(keys) + " " +
                    std::to_string(point.x) + "," + std::to_string(point.y));
  }
  int TrackMenu(const std::vector<media::MciMenuItem>& items, CPoint) override {
    std::string line = "menu";
    for (const auto& item : items) line += " " + item.second;
    m_log.push_back(line);
    return menuChoice;
  }
  void Detach() override { detached = true; }

  // Runs what was posted so far, as the event loop would.
  void RunPosted() {
    std::vector<std::function<void()>> calls;
    calls.swap(posted);
    for (auto& call : calls) call();
  }
  bool HasTimer(int id) const { return std::find(timers.begin(), timers.end(), id) != timers.end(); }

  FakeBackend backend;
  CRect place;
  std::vector<int> timers;
  std::vector<std::function<void()>> posted;
  int menuChoice = 0;
  bool detached = false;

 private:
  Log& m_log;
};

}  // namespace mcitest
