#include "media/MidiWnd.h"

#include "media/WaveOut.h"

namespace media {

CMidiWnd::CMidiWnd() : m_alive(std::make_shared<int>(0)) {}

CMidiWnd::~CMidiWnd() { Close(); }

BOOL CMidiWnd::Create() {
  std::weak_ptr<int> alive = m_alive;
  m_sequencer.SetCallbackWindow([this, alive](uint32_t code) {
    PostToInterface([this, alive, code] {
      if (alive.lock()) OnMciNotify(code);
    });
  });
  return 1;
}

int CMidiWnd::PlayFile(const std::string& name) {
  m_sequencer.Close();
  m_sequencer.ReportErrors(1);
  if (m_sequencer.Open(name.c_str(), 0) == 0) {
    m_sequencer.SetTimeFormat(CMciSequencer::kFormatMilliseconds);
    m_sequencer.GetStatus(kMciStatusCurrentTrack);
    Play();
  }
  m_sequencer.ReportErrors(0);
  return 1;
}

uint32_t CMidiWnd::Play() { return m_sequencer.Play(1); }

BOOL CMidiWnd::IsOpen() { return CMciSequencer::GetOpenId() != 0 ? 1 : 0; }

void CMidiWnd::Close() { m_sequencer.Close(); }

int CMidiWnd::OnMciNotify(uint32_t code) {
  // Music that finished or failed closes its device: left open, it would hold every timed sound of
  // the process back for ever.
  if (code == kMciNotifySuccessful || code == kMciNotifyFailure) {
    m_sequencer.Stop();
    m_sequencer.Close();
  }
  return 0;
}

void CMidiWnd::OnClose() { Close(); }

}  // namespace media
