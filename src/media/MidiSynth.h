#pragma once
// The MIDI sequencer of this system: FluidSynth renders a MIDI file with a General MIDI
// SoundFont into 16-bit stereo samples, and the media-control driver below plays them on a
// wave output device, so music needs no synthesizer of the platform.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "media/MidiSequencer.h"
#include "media/WaveOut.h"

namespace media {

// The SoundFont installed with the program's packages, "" when none is found.
std::string DefaultSoundFont();

class CMidiSynth {
 public:
  static constexpr uint32_t kRate = 44100;
  // Rendered after the last event, so that held notes fade instead of being cut.
  static constexpr uint32_t kReleaseFrames = kRate / 2;

  CMidiSynth();
  ~CMidiSynth();
  CMidiSynth(const CMidiSynth&) = delete;
  CMidiSynth& operator=(const CMidiSynth&) = delete;

  // 0, or kMciErrFileNotFound, kMciErrInvalidFile, kMciErrCannotLoadDriver (no SoundFont).
  uint32_t Load(const std::string& soundFont, const std::string& midiFile);
  // Interleaved stereo frames into out; fewer than asked (0 at last) once the music and its
  // release are over.
  size_t Render(int16_t* out, size_t frames);
  bool Finished() const { return m_finished; }
  void Rewind();

 private:
  bool StartPlayer();
  struct Engine;
  std::unique_ptr<Engine> m_engine;
  std::string m_file;
  uint32_t m_releaseLeft = kReleaseFrames;
  bool m_ended = false;
  bool m_finished = false;
};

// Renders a whole MIDI file offline; 0 and the samples, or the error of Load.
uint32_t RenderMidiFile(const std::string& soundFont, const std::string& midiFile, std::vector<int16_t>& stereo);

// The sequencer device type of the media-control commands, played on the installed wave output.
class CMidiSynthDriver : public CMciDriver {
 public:
  explicit CMidiSynthDriver(std::string soundFont);
  ~CMidiSynthDriver() override;
  uint32_t SendCommand(uint16_t device, uint32_t command, uint32_t flags, MciParams& params) override;
  std::string ErrorText(uint32_t error) override;

  // No audio output device for the music.
  static constexpr uint32_t kNoOutput = 262;

 private:
  struct Device;
  uint32_t Play(Device& d, const MciNotify& notify);
  void Stop(Device& d, uint32_t pendingCode);
  void OnEnded(uint16_t id, int generation);

  std::string m_soundFont;
  std::map<uint16_t, std::unique_ptr<Device>> m_devices;
  uint16_t m_nextId = 1;
  std::shared_ptr<int> m_alive;
};

}  // namespace media
