/*
 * Adapts the media layer's wave player and MIDI window to the interfaces the action performer
 * drives, and registers makers for them. Once InstallAudioActionPlayers has run, a call to the
 * wave or MIDI maker hands its caller a new player to own. Both adapters keep the name they were
 * asked to play, so that the destructor can trace the end of the action.
 */
#include "media/AudioPlayers.h"

#include <memory>

#include "foundation/TraceChannel.h"
#include "media/MidiWnd.h"
#include "media/Wave.h"
#include "storage/ActionPlayers.h"
#include "storage/PageObjects.h"

namespace media {
namespace {

class ActionWave : public ::CWave {
 public:
  explicit ActionWave(CPmtFile* course) { m_wave.SetCourse(course); }
  // m_name stays empty until Play, so a player that was opened but not played traces no end.
  ~ActionWave() override {
    if (!m_name.empty()) Trace("Audio action ended: wave %s", m_name.c_str());
  }
  BOOL Create(CPageObject* parent, const CRect&, int32_t) override {
    // Held weakly, so that the callback does not keep the token alive itself; the raw parent
    // pointer is used only while the token still exists.
    std::weak_ptr<int> owner = m_owner;
    return m_wave.Create([parent, owner] {
      if (owner.lock() && parent) parent->OnMediaNotify();
    });
  }
  int OpenFile(const std::string& name) override { return m_wave.OpenFile(name); }
  void Play() override {
    m_name = m_wave.GetFileName();
    Trace("Audio action plays: wave %s", m_name.c_str());
    m_wave.Play();
  }
  BOOL IsOpen() const override { return media::CWave::IsOpen(); }

 private:
  media::CWave m_wave;
  std::string m_name;
  // Gone before the player, so the notice of its last stop finds no owner to tell.
  std::shared_ptr<int> m_owner = std::make_shared<int>(0);
};

class ActionMidi : public ::CMidiWnd {
 public:
  ~ActionMidi() override {
    if (!m_name.empty()) Trace("Audio action ended: MIDI %s", m_name.c_str());
  }
  BOOL Create(CPageObject*, const CRect&, int32_t) override { return m_wnd.Create(); }
  void PlayFile(const std::string& path) override {
    m_name = path;
    Trace("Audio action plays: MIDI %s", path.c_str());
    m_wnd.PlayFile(path);
  }
  void Play() override { m_wnd.Play(); }
  BOOL IsOpen() const override { return media::CMidiWnd::IsOpen(); }

 private:
  media::CMidiWnd m_wnd;
  std::string m_name;
};

}  // namespace

void InstallAudioActionPlayers() {
  ActionPlayers& players = GetActionPlayers();
  players.wave = [](CPmtFile* course) { return std::make_unique<ActionWave>(course); };
  players.midi = [] { return std::make_unique<ActionMidi>(); };
  // Asks the class rather than a player, so it can be called with no ActionMidi at hand.
  players.midiSequencerOpen = [] { return media::CMidiWnd::IsOpen(); };
}

}  // namespace media
