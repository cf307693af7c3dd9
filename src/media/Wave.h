#pragma once
// The wave player: plays the samples of a RIFF WAVE file from the open course (or from disk)
// through the wave output in two alternating buffers of up to 32 KB. One output device is open
// at a time, shared by every player; each played buffer is refilled as soon as the device reports
// it, on the device's own thread, so that the sound never waits for the interface thread; the
// report that finds the data at its end is posted to the interface thread, which stops the
// player and tells its owner.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Bool.h"
#include "media/RiffWave.h"
#include "media/WaveOut.h"
#include "storage/AppFile.h"

class CPmtFile;

namespace media {

class CWaveDecoder;

class CWave {
 public:
  static constexpr uint32_t kBufferSize = 32768;

  CWave();
  virtual ~CWave();
  CWave(const CWave&) = delete;
  CWave& operator=(const CWave&) = delete;

  // The course the file is read from; null reads from disk only.
  void SetCourse(CPmtFile* course) { m_pCourse = course; }
  // Keeps how the owner is told that playback stopped (posted, as a message would be); 0 when
  // two or more players exist, this one included.
  BOOL Create(std::function<void()> notifyOwner);
  int OpenFile(const std::string& name);
  // 0, -1 (the device did not open) or -4 (nothing could be queued).
  int Play();
  void Stop();
  // Toggles pause and resume: the device's result, -1 without a device.
  int Pause();
  // 1 while the shared wave output is open.
  static BOOL IsOpen();
  // 0, or -1, -2, -3 after the message was shown.
  int OpenDevice();
  uint32_t GetPosition();
  uint32_t GetLength() const { return m_dataSize; }
  uint32_t GetVolume() const { return m_volume; }
  void SetVolume(uint32_t left, uint32_t right, BOOL apply);

  // What tests and the dialogs read.
  bool HasBuffers() const { return m_haveBuffers; }
  uint32_t GetBlockSize() const { return m_blockSize; }
  const WaveFormat& GetFormat() const { return m_format; }
  bool IsPaused() const { return m_bPaused != 0; }
  const std::string& GetFileName() const { return m_fileName; }
  static int LivingCount();

 private:
  // A played buffer came back from the device opened in `generation`; on the device's thread.
  static void Played(CWave* wave, int generation);
  // Queues the next buffer (with the feed lock held): 0, 1 when nothing was queued, 2 when the
  // device refused the write.
  int FillBuffer();
  void WriteFailed();
  void CloseDevice();
  void DescribeFormat();
  bool OpenPlayingStream();
  size_t ReadSamples(uint8_t* out, size_t size);

  std::function<void()> m_notifyOwner;
  bool m_created = false;
  uint32_t m_dataOffset = 0;
  uint32_t m_volume = 0xFFFFFFFF;
  uint32_t m_savedVolume = 0xFFFFFFFF;
  uint32_t m_bytesQueued = 0;
  uint32_t m_dataSize = 0;
  bool m_hasFact = false;
  uint32_t m_factSamples = 0;
  uint32_t m_position = 0;
  int m_currentBuffer = 0;
  uint32_t m_blockSize = 4096;
  bool m_haveBuffers = false;
  std::vector<uint8_t> m_buffers[2];
  WaveFormat m_format;
  // What the device plays: the file's own samples, or decoded ones.
  PcmFormat m_deviceFormat;
  int m_bPaused = 0;
  int m_bStreamOpen = 0;
  int m_moreData = 0;
  CAppFile m_stream;
  std::unique_ptr<CWaveDecoder> m_decoder;
  CPmtFile* m_pCourse = nullptr;
  std::string m_fileName;
  // Reports of a device that has since been closed find another generation and are dropped.
  std::shared_ptr<int> m_alive;
};

}  // namespace media
