#include "media/Wave.h"

#include <algorithm>
#include <mutex>

#include "foundation/AppMessageBox.h"
#include "foundation/TraceChannel.h"
#include "media/WaveDecoder.h"

namespace media {
namespace {

constexpr uint32_t kMsgWave = 106400;
constexpr uint32_t kErrorBox = platform::kMbIconStop;
constexpr uint32_t kPlainBox = platform::kMbOk;

// The process-wide output: one device at most, the generation of its open, and the number of
// living players.
std::unique_ptr<CWaveOutDevice> g_device;
int g_generation = 0;
int g_players = 0;

// A played buffer is refilled on the device's own thread, at once, so that a sound plays on while
// the interface thread is held (a transition, a long page load). This lock covers what that
// thread reads then: the device, the generation of its open, and the feeding player's buffers,
// stream and counts. It is never held across a call that waits for the device's thread.
std::mutex g_feedLock;

// What a fill left to do on the interface thread.
enum FillResult : int { kFilled = 0, kNothingQueued = 1, kWriteFailed = 2 };

void Show(uint32_t n, const char* text, uint32_t type = kErrorBox) { AppMessageBox(kMsgWave + n, text, type); }

const char* OpenErrorText(int result) {
  switch (result) {
    case kMmBadDeviceId: return "Device ID is out of range.";
    case kMmAllocated: return "Device is busy.";
    case kMmNoDriver: return "No device driver is present.";
    case kMmNoMemory: return "Unable to allocate or lock memory.";
    case kWaveBadFormat: return "Attempted to open unsupported wav-audio format.";
    case kWaveSync: return "Device is synchronous, waveOutOpen called without WAVE_ALLOWSYNC flag.";
    default: return "waveOutOpen Failed.";
  }
}

const char* UnprepareErrorText(int result) {
  switch (result) {
    case kMmInvalidHandle: return "CWave: Invalid Handle";
    case kMmNoDriver: return "CWave: No device driver is present.";
    case kMmNoMemory: return "CWave: Unable to allocate or lock memory.";
    case kWaveStillPlaying: return "CWave: Data block is still in the queue.";
    default: return "CWave: Unknown Error";
  }
}

}  // namespace

CWave::CWave() : m_format(DefaultWaveFormat()), m_alive(std::make_shared<int>(0)) {
  ++g_players;
  DescribeFormat();
  // Without an output device nothing could ever be played: no buffers are prepared.
  CWaveOut* out = GetWaveOut();
  if (!out || out->DeviceCount() <= 0) {
    Show(1, "No wave audio output devices found.");
    return;
  }
  for (auto& b : m_buffers) b.assign(kBufferSize, 0);
  m_haveBuffers = true;
}

CWave::~CWave() {
  Stop();
  if (g_players > 0) --g_players;
}

int CWave::LivingCount() { return g_players; }

BOOL CWave::Create(std::function<void()> notifyOwner) {
  if (g_players >= 2) return 0;
  m_notifyOwner = std::move(notifyOwner);
  m_created = true;
  return 1;
}

int CWave::OpenFile(const std::string& name) {
  m_fileName = name;
  CAppFile parse;
  parse.SetMode(CAppFile::kSubfileOrDisk);
  if (!parse.OpenInCourse(m_pCourse, name, CFile::modeRead)) {
    Show(2, "Open for read failed.");
    return -1;
  }
  WaveFileInfo info;
  const RiffError error = ReadWaveFile(parse, info);
  parse.Close();
  if (error.result != 0) {
    if (!error.where.empty()) Trace("CWave: %s damaged at %s", name.c_str(), error.where.c_str());
    Show(3, error.text, error.result == -2 ? kPlainBox : kErrorBox);
    return error.result;
  }
  m_format = std::move(info.format);
  m_dataOffset = info.dataOffset;
  m_dataSize = info.dataSize;
  m_hasFact = info.hasFact;
  m_factSamples = info.factSamples;
  DescribeFormat();
  return 0;
}

void CWave::DescribeFormat() {
  // Only an unknown tag is worth a word; the description itself is not kept.
  if (!FormatTagName(m_format.tag)) Show(4, "Warning, FormatTagDetails function failed", kPlainBox);
}

int CWave::OpenDevice() {
  if (!g_device) {
    m_currentBuffer = 0;
    m_bytesQueued = 0;
    m_decoder.reset();
    int result = kMmNoError;
    if (const std::string why = UnplayableWaveFormat(m_format); !why.empty()) {
      Trace("CWave: %s cannot be played: %s", m_fileName.c_str(), why.c_str());
      result = kWaveBadFormat;
    } else if (PlaysDirectly(m_format)) {
      m_deviceFormat = PcmFormat{m_format.channels, m_format.rate, m_format.bits};
    } else {
      // Compressed samples reach the device decoded; a format the decoder refuses is one the
      // device cannot play.
      auto decoder = std::make_unique<CWaveDecoder>();
      if (m_fileName.empty() || !decoder->Open(m_pCourse, m_fileName)) {
        result = kWaveBadFormat;
      } else if (const std::string why = UnplayablePcm(decoder->Output()); !why.empty()) {
        // What the samples decode to is what the device gets, whatever the header said.
        Trace("CWave: %s decodes to what cannot be played: %s", m_fileName.c_str(), why.c_str());
        result = kWaveBadFormat;
      } else {
        m_deviceFormat = decoder->Output();
        uint64_t size = decoder->Size();
        if (m_hasFact) size = std::min<uint64_t>(size, uint64_t{m_factSamples} * m_deviceFormat.BlockAlign());
        m_dataSize = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX - kBufferSize));
        m_decoder = std::move(decoder);
      }
    }
    std::unique_ptr<CWaveOutDevice> device;
    if (result == kMmNoError) {
      CWaveOut* out = GetWaveOut();
      if (!out) {
        result = kMmNoDriver;
      } else {
        int generation;
        {
          std::lock_guard<std::mutex> lock(g_feedLock);
          generation = ++g_generation;
        }
        result = out->Open(m_deviceFormat, [this, generation](int) { Played(this, generation); }, device);
      }
    }
    if (result != kMmNoError) {
      Show(5, OpenErrorText(result));
      return -1;
    }
    if (!device) return -1;
    {
      std::lock_guard<std::mutex> lock(g_feedLock);
      g_device = std::move(device);
    }
    if (m_volume == 0xFFFFFFFF) {
      m_volume = g_device->GetVolume();
      if (m_savedVolume == 0xFFFFFFFF) m_savedVolume = m_volume;
    }
    const uint32_t align = std::max<uint32_t>(m_deviceFormat.BlockAlign(), 1);
    m_blockSize = kBufferSize - kBufferSize % align;
    if (!m_haveBuffers) Show(6, "IWH Failed", kPlainBox);
    if (m_haveBuffers && (g_device->Prepare(0) != kMmNoError || g_device->Prepare(1) != kMmNoError)) {
      CloseDevice();
      Show(7, "Error preparing header for playing.");
      return -2;
    }
  }
  // A shared device may be refilling from this player's stream meanwhile.
  std::unique_lock<std::mutex> lock(g_feedLock);
  if (!m_bStreamOpen) {
    if (!OpenPlayingStream()) {
      lock.unlock();
      CloseDevice();
      Show(8, "Error opening temporary wave file for read.");
      return -3;
    }
    m_bStreamOpen = 1;
  }
  if (m_decoder)
    m_decoder->Rewind();
  else
    m_stream.Seek(m_dataOffset, 0);
  return 0;
}

bool CWave::OpenPlayingStream() {
  if (m_decoder) return m_decoder->IsOpen();
  m_stream.SetMode(CAppFile::kSubfileOrDisk);
  return !m_fileName.empty() && m_stream.OpenInCourse(m_pCourse, m_fileName, CFile::modeRead);
}

size_t CWave::ReadSamples(uint8_t* out, size_t size) {
  if (m_decoder) return m_decoder->Read(out, size);
  return m_stream.Read(out, size);
}

int CWave::FillBuffer() {
  if (!g_device || !m_haveBuffers) return kNothingQueued;
  if (m_bytesQueued >= m_dataSize) {
    m_moreData = 0;
    return kNothingQueued;
  }
  std::vector<uint8_t>& buffer = m_buffers[m_currentBuffer];
  const size_t want = std::min<uint32_t>(m_blockSize, m_dataSize - m_bytesQueued);
  const size_t got = ReadSamples(buffer.data(), want);
  if (got == 0) {
    m_moreData = 0;
    return kFilled;
  }
  m_bytesQueued += static_cast<uint32_t>(got);
  if (g_device->Write(m_currentBuffer, buffer.data(), got) != kMmNoError) return kWriteFailed;
  m_currentBuffer ^= 1;
  return kFilled;
}

void CWave::WriteFailed() {
  Stop();
  Show(9, "Error Writing Wave Buffer");
}

int CWave::Play() {
  if (m_bPaused) Stop();
  if (OpenDevice() < 0) return -1;
  g_device->SetVolume(m_volume);
  int first, second = kFilled;
  {
    // The first buffer may come back before the second is queued.
    std::lock_guard<std::mutex> lock(g_feedLock);
    first = FillBuffer();
    if (first == kFilled) {
      m_moreData = 2;
      second = FillBuffer();
    }
  }
  if (first != kFilled) {
    if (first == kWriteFailed) WriteFailed();
    CloseDevice();
    return -4;
  }
  if (second == kWriteFailed) WriteFailed();
  return 0;
}

void CWave::Played(CWave* wave, int generation) {
  bool ended = false;
  int fill = kFilled;
  {
    std::lock_guard<std::mutex> lock(g_feedLock);
    // A device of this generation is still open, so the player that opened it lives: every
    // player closes the open device before it goes.
    if (!g_device || g_generation != generation) return;
    ended = wave->m_moreData == 0;
    if (wave->m_moreData == 2) fill = wave->FillBuffer();
  }
  // The end of the sound, or a device that took no more, stops the player on the interface
  // thread, where its owner is told.
  if (!ended && fill != kWriteFailed) return;
  std::weak_ptr<int> alive = wave->m_alive;
  PostToInterface([wave, alive, generation, ended] {
    if (!alive.lock() || !g_device || g_generation != generation) return;
    if (ended)
      wave->Stop();
    else
      wave->WriteFailed();
  });
}

void CWave::Stop() {
  // The device is another player's while this one feeds it nothing (a player refused at its
  // Create, or one that never opened): that player's sound plays on.
  if (!g_device || !m_bStreamOpen) return;
  {
    std::lock_guard<std::mutex> lock(g_feedLock);
    m_moreData = 0;
  }
  const int reset = g_device->Reset();
  if (reset >= 5 && reset <= 8) Show(10, "Error on Reset.");
  g_device->SetVolume(m_savedVolume);
  CloseDevice();
  m_bPaused = 0;
  if (m_created && m_notifyOwner) PostToInterface(m_notifyOwner);
}

int CWave::Pause() {
  if (!g_device) return -1;
  const int result = m_bPaused ? g_device->Restart() : g_device->Pause();
  m_bPaused = !m_bPaused;
  return result;
}

BOOL CWave::IsOpen() { return g_device ? 1 : 0; }

void CWave::CloseDevice() {
  if (g_device) {
    if (m_haveBuffers) {
      for (int i = 0; i < 2; ++i) {
        const int r = g_device->Unprepare(i);
        if (r != kMmNoError) Show(11, UnprepareErrorText(r), kPlainBox);
      }
    }
    std::unique_ptr<CWaveOutDevice> device;
    {
      // No report of this device refills anything from here on.
      std::lock_guard<std::mutex> lock(g_feedLock);
      device = std::move(g_device);
      ++g_generation;
    }
    if (device->Close() != kMmNoError) Show(12, "Error closing wave play device.");
  }
  if (m_bStreamOpen) {
    m_stream.Close();
    if (m_decoder) m_decoder->Close();
    m_bStreamOpen = 0;
  }
  m_decoder.reset();
}

uint32_t CWave::GetPosition() {
  m_position = g_device ? g_device->GetPosition() : 0;
  return m_position;
}

void CWave::SetVolume(uint32_t left, uint32_t right, BOOL apply) {
  if (left == 0xFFFF) left = 0xFFFE;
  if (right == 0xFFFF) right = 0xFFFE;
  m_volume = (left & 0xFFFF) | (right & 0xFFFF) << 16;
  if (g_device && apply == 1) g_device->SetVolume(m_volume);
}

}  // namespace media
