/*
 * Plays and renders MIDI files through FluidSynth and offers this as a driver for media-control
 * commands. CMidiSynth loads a file with a SoundFont and renders it in small steps, followed by a
 * short release after the last event. CMidiSynthDriver keeps one synthesizer per opened id; Play
 * opens an output that pulls samples from it on the output's own thread. The end of the music is
 * posted back to the interface, where OnEnded closes the output and notifies. Because of that
 * thread, the output must be closed before the synthesizer is rewound or destroyed.
 */
#include "media/MidiSynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace media {
namespace {

constexpr size_t kBlockFrames = 4096;
// Also the granularity of the end check, which Render makes once before each such step.
constexpr int kGrain = 64;  // frames FluidSynth renders per call

// Removes FluidSynth's log output at all its levels. The static initializer does this on the first
// call and later calls skip it.
void Quiet() {
  static const bool once = [] {
    for (int level = 0; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
    return true;
  }();
  (void)once;
}

}  // namespace

// Takes the first path that is a regular file. The empty result makes Load fail with
// kMciErrCannotLoadDriver.
std::string DefaultSoundFont() {
  for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                           "/usr/share/soundfonts/default.sf2"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return std::string();
}

// Owns the three FluidSynth objects and frees them in the order of use: the player drives the
// synthesizer, which was made from the settings. The null checks let a half-built engine be
// destroyed when Load gives up early.
struct CMidiSynth::Engine {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  ~Engine() {
    if (player) {
      fluid_player_stop(player);
      delete_fluid_player(player);
    }
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

CMidiSynth::CMidiSynth() = default;
// Defined here because destroying the engine needs its complete type, which only this file has.
CMidiSynth::~CMidiSynth() = default;

// The old engine goes first, so after a failed load Render returns 0. The order of the checks
// decides the error: a missing file is reported before a bad one, and both before a missing
// SoundFont.
uint32_t CMidiSynth::Load(const std::string& soundFont, const std::string& midiFile) {
  Quiet();
  m_engine.reset();
  std::error_code ec;
  if (midiFile.empty() || !std::filesystem::is_regular_file(midiFile, ec)) return kMciErrFileNotFound;
  if (!fluid_is_midifile(midiFile.c_str())) return kMciErrInvalidFile;
  if (soundFont.empty() || !fluid_is_soundfont(soundFont.c_str())) return kMciErrCannotLoadDriver;
  auto engine = std::make_unique<Engine>();
  engine->settings = new_fluid_settings();
  if (!engine->settings) return kMciErrCannotLoadDriver;
  fluid_settings_setnum(engine->settings, "synth.sample-rate", kRate);
  // The player's clock is the samples rendered, so rendering ahead of real time (offline, or
  // into a device's buffers) keeps the music's timing.
  fluid_settings_setstr(engine->settings, "player.timing-source", "sample");
  fluid_settings_setnum(engine->settings, "synth.gain", 0.6);
  engine->synth = new_fluid_synth(engine->settings);
  // The last argument resets the channels' presets so that they use the newly loaded font.
  if (!engine->synth || fluid_synth_sfload(engine->synth, soundFont.c_str(), 1) == FLUID_FAILED)
    return kMciErrCannotLoadDriver;
  // StartPlayer reads both m_engine and m_file, so they must be set before it runs.
  m_engine = std::move(engine);
  m_file = midiFile;
  if (!StartPlayer()) {
    m_engine.reset();
    return kMciErrInvalidFile;
  }
  return 0;
}

// Starts the file from its beginning with a fresh player, for a first load and a rewind alike. The
// synthesizer is reset so that notes still sounding do not run into the new start, and the end
// flags and release count begin anew.
bool CMidiSynth::StartPlayer() {
  if (m_engine->player) {
    fluid_player_stop(m_engine->player);
    delete_fluid_player(m_engine->player);
    m_engine->player = nullptr;
  }
  fluid_synth_system_reset(m_engine->synth);
  m_engine->player = new_fluid_player(m_engine->synth);
  if (!m_engine->player || fluid_player_add(m_engine->player, m_file.c_str()) != FLUID_OK) return false;
  m_releaseLeft = kReleaseFrames;
  m_ended = false;
  m_finished = false;
  return fluid_player_play(m_engine->player) == FLUID_OK;
}

void CMidiSynth::Rewind() {
  if (m_engine) StartPlayer();
}

// Fills out with interleaved stereo, so it needs room for 2 * frames samples. Fewer frames than
// asked for mean the end was reached, and later calls give 0 until the file is started again.
size_t CMidiSynth::Render(int16_t* out, size_t frames) {
  if (!m_engine || m_finished) return 0;
  size_t done = 0;
  while (done < frames) {
    // The player keeps reporting "playing" for a while after its last event; the music is over
    // once its tick count is reached.
    const int total = fluid_player_get_total_ticks(m_engine->player);
    // m_ended stays set once the end is seen. The test for a total above 0 matters because
    // otherwise 0 >= 0 would end the music before it began.
    if (fluid_player_get_status(m_engine->player) != FLUID_PLAYER_PLAYING ||
        (total > 0 && fluid_player_get_current_tick(m_engine->player) >= total))
      m_ended = true;
    const bool playing = !m_ended;
    if (!playing && m_releaseLeft == 0) {
      m_finished = true;
      break;
    }
    size_t n = std::min<size_t>(kGrain, frames - done);
    // Limits the last step to what is left of the release: with 100 frames left it renders 64,
    // then 36, and the next pass finds 0 and finishes.
    if (!playing) n = std::min<size_t>(n, m_releaseLeft);
    int16_t* at = out + 2 * done;
    // Left samples start at offset 0 and right ones at offset 1, each advancing by 2, which
    // interleaves them in one buffer.
    fluid_synth_write_s16(m_engine->synth, static_cast<int>(n), at, 0, 2, at, 1, 2);
    if (!playing) m_releaseLeft -= static_cast<uint32_t>(n);
    done += n;
  }
  return done;
}

// Renders the whole file into memory without an output device. If loading fails, stereo keeps its
// old contents.
uint32_t RenderMidiFile(const std::string& soundFont, const std::string& midiFile, std::vector<int16_t>& stereo) {
  CMidiSynth synth;
  const uint32_t result = synth.Load(soundFont, midiFile);
  if (result != 0) return result;
  std::vector<int16_t> block(2 * kBlockFrames);
  stereo.clear();
  while (const size_t n = synth.Render(block.data(), kBlockFrames)) stereo.insert(stereo.end(), block.begin(), block.begin() + 2 * n);
  return 0;
}

// One open sequencer: its synthesizer, the output it plays on while playing, and the target of
// its pending notification.
struct CMidiSynthDriver::Device {
  CMidiSynth synth;
  // Declared after synth so that it is destroyed before the synthesizer its source reads from.
  std::unique_ptr<CWaveOutDevice> out;
  MciNotify notify;
  // Raised by each start, stop and end, so that an end posted for an earlier playback no longer
  // matches and is ignored.
  int generation = 0;
  uint32_t timeFormat = kMciFormatMilliseconds;
};

CMidiSynthDriver::CMidiSynthDriver(std::string soundFont)
    : m_soundFont(std::move(soundFont)), m_alive(std::make_shared<int>(0)) {}

CMidiSynthDriver::~CMidiSynthDriver() {
  for (auto& [id, d] : m_devices) Stop(*d, kMciNotifyAborted);
}

std::string CMidiSynthDriver::ErrorText(uint32_t error) {
  switch (error) {
    case kMciErrFileNotFound: return "The MIDI file cannot be found.";
    case kMciErrInvalidFile: return "The file is not a MIDI file the sequencer can play.";
    case kMciErrCannotLoadDriver: return "No SoundFont for MIDI playback is installed.";
    case kMciErrInvalidDeviceId: return "The sequencer is not open.";
    case kMciErrUnsupportedFunction: return "The sequencer does not support this command.";
    case kNoOutput: return "No audio output device is available for MIDI playback.";
    default: return std::string();
  }
}

uint32_t CMidiSynthDriver::SendCommand(uint16_t id, uint32_t command, uint32_t flags, MciParams& params) {
  if (command == kMciOpen) {
    auto d = std::make_unique<Device>();
    const uint32_t result = d->synth.Load(m_soundFont, params.element);
    if (result != 0) return result;
    params.deviceId = m_nextId;
    m_devices[m_nextId] = std::move(d);
    // After 65535 the ids go back to 1, skipping 0, which stands for "no open device".
    m_nextId = static_cast<uint16_t>(m_nextId == 0xFFFF ? 1 : m_nextId + 1);
    return 0;
  }
  auto it = m_devices.find(id);
  if (it == m_devices.end()) return kMciErrInvalidDeviceId;
  Device& d = *it->second;
  switch (command) {
    case kMciClose:
      // The output must be closed before the entry is erased, as its thread renders from the
      // synthesizer inside it.
      Stop(d, kMciNotifyAborted);
      m_devices.erase(it);
      return 0;
    case kMciPlay: return Play(d, (flags & kMciNotify) ? params.callback : MciNotify());
    case kMciStop: Stop(d, kMciNotifyAborted); return 0;
    case kMciSeek:
      // Rewind replaces the player, so playback has to stop first. A waiting play notification
      // gets "aborted", and the seek reports success before it returns.
      Stop(d, kMciNotifyAborted);
      d.synth.Rewind();
      if ((flags & kMciNotify) && params.callback) params.callback(kMciNotifySuccessful);
      return 0;
    case kMciSet:
      if (flags & kMciSetTimeFormat) d.timeFormat = params.timeFormat;
      return 0;
    case kMciStatus:
      params.value = params.item == kMciStatusCurrentTrack ? 1 : 0;
      return 0;
    case kMciInfo: params.text = "MIDI Sequencer"; return 0;
    default: return kMciErrUnsupportedFunction;
  }
}

// During playback this only changes who is notified; the previous target is told it was
// superseded. After a stop the music goes on from where rendering halted, because only a seek
// rewinds.
uint32_t CMidiSynthDriver::Play(Device& d, const MciNotify& notify) {
  if (d.notify) d.notify(kMciNotifySuperseded);
  d.notify = notify;
  if (d.out) return 0;
  CWaveOut* output = GetWaveOut();
  std::unique_ptr<CWaveOutDevice> out;
  // The end handler carries the id and not a reference, since the device may have been erased by
  // the time it runs.
  const uint16_t id = [&] {
    for (auto& [key, value] : m_devices)
      if (value.get() == &d) return key;
    return uint16_t{0};
  }();
  const int generation = ++d.generation;
  std::weak_ptr<int> alive = m_alive;
  // The device asks for the music as it plays (on its own thread): the synthesizer is rendered
  // only there until the device is closed, so it keeps ahead of a device of any buffer size
  // whatever the interface thread is doing.
  CMidiSynth* synth = &d.synth;
  // A frame is 4 bytes, two samples of 16 bits written low byte first. A request of 1000 bytes is
  // 250 frames, rendered as 64, 64, 64 and 58. A result below the whole frames asked for marks the
  // end of the music.
  const auto source = [synth](uint8_t* bytes, size_t size) {
    int16_t block[2 * kGrain];
    size_t done = 0;
    while (done + 4 <= size) {
      const size_t frames = synth->Render(block, std::min<size_t>(kGrain, (size - done) / 4));
      if (frames == 0) break;
      for (size_t i = 0; i < frames * 2; ++i) {
        const auto v = static_cast<uint16_t>(block[i]);
        bytes[done++] = static_cast<uint8_t>(v & 0xFF);
        bytes[done++] = static_cast<uint8_t>(v >> 8);
      }
    }
    return done;
  };
  const auto ended = [this, alive, id, generation] {
    PostToInterface([this, alive, id, generation] {
      // The token is tested before this is used, because the driver may be gone when the posted
      // call runs.
      if (alive.lock()) OnEnded(id, generation);
    });
  };
  if (!output || output->OpenSource(PcmFormat{2, CMidiSynth::kRate, 16}, source, ended, out) != kMmNoError || !out) {
    // A failed start drops the target without calling it; the caller learns of it from the
    // returned error.
    d.notify = nullptr;
    return kNoOutput;
  }
  d.out = std::move(out);
  return 0;
}

void CMidiSynthDriver::OnEnded(uint16_t id, int generation) {
  auto it = m_devices.find(id);
  // Ignores an end whose device was closed, or whose playback was since stopped or replaced.
  if (it == m_devices.end() || it->second->generation != generation || !it->second->out) return;
  Device& d = *it->second;
  d.out->Close();
  d.out.reset();
  ++d.generation;
  // The target is moved out and cleared before the call, so a callback may start playing again and
  // its new target is not lost.
  MciNotify notify = std::move(d.notify);
  d.notify = nullptr;
  if (notify) notify(kMciNotifySuccessful);
}

// Closes the output, then tells a waiting target pendingCode. It does not rewind, and with nothing
// playing it still raises the generation, which discards an end already posted.
void CMidiSynthDriver::Stop(Device& d, uint32_t pendingCode) {
  if (d.out) {
    d.out->Reset();
    d.out->Close();
    d.out.reset();
  }
  ++d.generation;
  MciNotify notify = std::move(d.notify);
  d.notify = nullptr;
  if (notify) notify(pendingCode);
}

}  // namespace media
