#pragma once
// Compressed wave files (ADPCM, mu-law, A-law, GSM 6.10, MPEG layer 3, float) decoded to 16-bit
// PCM by libsndfile, which reads the whole file through our file stream, so a course sub-file
// decodes as a disk file does.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "media/RiffWave.h"
#include "media/WaveOut.h"

class CAppFile;
class CPmtFile;

namespace media {

class CWaveDecoder {
 public:
  CWaveDecoder();
  ~CWaveDecoder();
  CWaveDecoder(const CWaveDecoder&) = delete;
  CWaveDecoder& operator=(const CWaveDecoder&) = delete;

  // Opens the file (course sub-file, else disk file); false when libsndfile cannot decode it.
  bool Open(CPmtFile* course, const std::string& name);
  // The same for a stream opened already, which the decoder keeps.
  bool Open(std::unique_ptr<CAppFile> file);
  void Close();
  bool IsOpen() const;
  // Signed samples at the file's rate and channel count: 32-bit for files of 24- and 32-bit
  // samples, 16-bit for every other kind.
  PcmFormat Output() const { return m_output; }
  // The decoded size in bytes.
  uint64_t Size() const { return m_frames * m_output.BlockAlign(); }
  // Whole frames of decoded samples; 0 at the end.
  size_t Read(uint8_t* out, size_t size);
  // Back to the first sample.
  bool Rewind();

 private:
  struct Handle;
  std::unique_ptr<CAppFile> m_file;
  std::unique_ptr<Handle> m_handle;
  PcmFormat m_output;
  uint64_t m_frames = 0;
};

// Why the wave player can hand a device nothing of a file of this format, read from `file` by the
// decoder the player reads it with (a format a device takes as it is is not decoded); empty when
// it plays. The course builder refuses such a file with it.
std::string UndecodableWave(const WaveFormat& format, std::unique_ptr<CAppFile> file);

}  // namespace media
