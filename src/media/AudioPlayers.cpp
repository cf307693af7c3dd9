#include "media/AudioPlayers.h"

#include <memory>

#include "media/MidiWnd.h"
#include "media/Wave.h"
#include "storage/ActionPlayers.h"
#include "storage/PageObjects.h"

namespace media {
namespace {

class ActionWave : public ::CWave {
 public:
  explicit ActionWave(CPmtFile* course) { m_wave.SetCourse(course); }
  BOOL Create(CPageObject* parent, const CRect&, int32_t) override {
    std::weak_ptr<int> owner = m_owner;
    return m_wave.Create([parent, owner] {
      if (owner.lock() && parent) parent->OnMediaNotify();
    });
  }
  int OpenFile(const std::string& name) override { return m_wave.OpenFile(name); }
  void Play() override { m_wave.Play(); }
  BOOL IsOpen() const override { return media::CWave::IsOpen(); }

 private:
  media::CWave m_wave;
  // Gone before the player, so the notice of its last stop finds no owner to tell.
  std::shared_ptr<int> m_owner = std::make_shared<int>(0);
};

class ActionMidi : public ::CMidiWnd {
 public:
  BOOL Create(CPageObject*, const CRect&, int32_t) override { return m_wnd.Create(); }
  void PlayFile(const std::string& path) override { m_wnd.PlayFile(path); }
  void Play() override { m_wnd.Play(); }
  BOOL IsOpen() const override { return media::CMidiWnd::IsOpen(); }

 private:
  media::CMidiWnd m_wnd;
};

}  // namespace

void InstallAudioActionPlayers() {
  ActionPlayers& players = GetActionPlayers();
  players.wave = [](CPmtFile* course) { return std::make_unique<ActionWave>(course); };
  players.midi = [] { return std::make_unique<ActionMidi>(); };
  players.midiSequencerOpen = [] { return media::CMidiWnd::IsOpen(); };
}

}  // namespace media
