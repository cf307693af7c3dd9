/*
 * Turns a wave file into plain signed samples by letting libsndfile read it through callbacks on
 * our file stream. Opening fixes the output format and the frame count, reading then moves forward
 * through the samples as little-endian bytes, and rewinding starts again at the first. The decoder
 * owns both the stream and the library's handle, and the handle must go first because it reads
 * through the stream. The check at the end opens a file in the same way to explain why it would
 * not play.
 */
#include "media/WaveDecoder.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Ascii.h"
#include "storage/AppFile.h"

namespace media {
namespace {

CAppFile& Stream(void* user) { return *static_cast<CAppFile*>(user); }

sf_count_t Length(void* user) { return static_cast<sf_count_t>(Stream(user).GetLength()); }

// A seek that throws is reported as -1, the callback's way of telling the library that it failed.
sf_count_t SeekTo(sf_count_t offset, int whence, void* user) {
  try {
    return static_cast<sf_count_t>(Stream(user).Seek(offset, whence));
  } catch (...) {
    return -1;
  }
}

sf_count_t ReadFrom(void* ptr, sf_count_t count, void* user) {
  // A negative count would become a huge size in the cast below.
  if (count <= 0) return 0;
  return static_cast<sf_count_t>(Stream(user).Read(ptr, static_cast<size_t>(count)));
}

// The decoder only reads.
sf_count_t WriteTo(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return static_cast<sf_count_t>(Stream(user).GetPosition()); }

// The order is fixed by the library's structure: length, seek, read, write, tell.
SF_VIRTUAL_IO g_io = {Length, SeekTo, ReadFrom, WriteTo, Tell};

// Floating-point frames as 32-bit samples at their own level: 1.0 is full scale, and louder
// samples (a float file may hold them) are clipped. The library's own float-to-integer scaling
// would raise every file's loudest sample to full scale.
sf_count_t ReadFloating(SNDFILE* file, int* out, size_t frames, size_t channels) {
  std::vector<double> samples(frames * channels);
  const sf_count_t got = sf_readf_double(file, samples.data(), static_cast<sf_count_t>(frames));
  if (got <= 0) return got;
  constexpr double kFull = 2147483648.0;
  for (size_t i = 0; i < static_cast<size_t>(got) * channels; ++i) {
    const double v = std::nearbyint(samples[i] * kFull);
    // Converting NaN or an out-of-range double to int is undefined, so these are caught first. 0.5
    // becomes 1073741824; 1.0 gives 2147483648, one too many for an int, and is clipped to
    // 2147483647; -1.0 fits exactly.
    out[i] = std::isnan(v) ? 0 : v >= kFull - 1 ? INT32_MAX : v <= -kFull ? INT32_MIN : static_cast<int>(v);
  }
  return got;
}

}  // namespace

struct CWaveDecoder::Handle {
  SNDFILE* file = nullptr;
  // Floating-point samples (full scale at 1.0), which the library would hand on as integers
  // unscaled.
  bool floating = false;
  ~Handle() {
    if (file) sf_close(file);
  }
};

CWaveDecoder::CWaveDecoder() = default;
CWaveDecoder::~CWaveDecoder() { Close(); }

bool CWaveDecoder::Open(CPmtFile* course, const std::string& name) {
  Close();
  auto file = std::make_unique<CAppFile>();
  file->SetMode(CAppFile::kSubfileOrDisk);
  if (!file->OpenInCourse(course, name, CFile::modeRead)) return false;
  return Open(std::move(file));
}

// Takes the stream over whatever happens: after a failure it is destroyed and the decoder stays
// closed.
bool CWaveDecoder::Open(std::unique_ptr<CAppFile> file) {
  Close();
  if (!file) return false;
  SF_INFO info{};
  // The library keeps this raw pointer. Moving the unique_ptr later leaves the stream at the same
  // address, so the pointer stays valid.
  SNDFILE* sf = sf_open_virtual(&g_io, SFM_READ, &info, file.get());
  if (!sf) return false;
  auto handle = std::make_unique<Handle>();
  handle->file = sf;
  // On this return the local handle is destroyed before the parameter, so the library closes while
  // its stream still exists.
  if (info.channels <= 0 || info.channels > 8 || info.samplerate <= 0 || info.frames < 0) return false;
  m_file = std::move(file);
  m_handle = std::move(handle);
  m_output.channels = static_cast<uint16_t>(info.channels);
  m_output.rate = static_cast<uint32_t>(info.samplerate);
  // Samples finer than 16 bits keep their precision in 32-bit samples, which every output takes
  // (24-bit samples are not a sample format of the sound devices); floating-point ones too.
  const int sub = info.format & SF_FORMAT_SUBMASK;
  m_handle->floating = sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
  m_output.bits = sub == SF_FORMAT_PCM_24 || sub == SF_FORMAT_PCM_32 || m_handle->floating ? 32 : 16;
  m_frames = static_cast<uint64_t>(info.frames);
  return true;
}

void CWaveDecoder::Close() {
  // The handle goes before the stream it reads through. The output format stays as it was, but
  // with no frames the size is 0.
  m_handle.reset();
  m_file.reset();
  m_frames = 0;
}

bool CWaveDecoder::IsOpen() const { return m_handle != nullptr; }

size_t CWaveDecoder::Read(uint8_t* out, size_t size) {
  if (!m_handle) return 0;
  const size_t frame = m_output.BlockAlign();
  // Only whole frames are read: for 16-bit stereo a frame is 4 bytes, so a size of 10 gives 2
  // frames and leaves the last 2 bytes untouched.
  const size_t frames = size / frame;
  if (frames == 0) return 0;
  if (m_output.bits == 32) {
    std::vector<int> wide(frames * m_output.channels);
    const sf_count_t got = m_handle->floating ? ReadFloating(m_handle->file, wide.data(), frames, m_output.channels)
                                              : sf_readf_int(m_handle->file, wide.data(), static_cast<sf_count_t>(frames));
    if (got <= 0) return 0;
    const size_t count = static_cast<size_t>(got) * m_output.channels;
    for (size_t i = 0; i < count; ++i) {
      const auto v = static_cast<uint32_t>(wide[i]);
      // Lowest byte first, whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
      for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    return count * 4;
  }
  std::vector<short> samples(frames * m_output.channels);
  const sf_count_t got = sf_readf_short(m_handle->file, samples.data(), static_cast<sf_count_t>(frames));
  if (got <= 0) return 0;
  const size_t count = static_cast<size_t>(got) * m_output.channels;
  for (size_t i = 0; i < count; ++i) {
    // The unsigned value keeps the bit pattern: -2 becomes 0xFFFE and is written as FE FF.
    const auto v = static_cast<uint16_t>(samples[i]);
    out[2 * i] = static_cast<uint8_t>(v & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  return count * 2;
}

bool CWaveDecoder::Rewind() { return m_handle && sf_seek(m_handle->file, 0, SEEK_SET) == 0; }

std::string UndecodableWave(const WaveFormat& format, std::unique_ptr<CAppFile> file) {
  // These samples go to the device as they are, so the decoder has no say and the stream is simply
  // released.
  if (PlaysDirectly(format)) return {};
  CWaveDecoder decoder;
  if (!decoder.Open(std::move(file))) {
    std::string kind = "0x";
    // The tag's high byte comes first, so 0x0055 is written as 00 and then 55.
    ascii::AppendHex(kind, static_cast<unsigned char>(format.tag >> 8));
    ascii::AppendHex(kind, static_cast<unsigned char>(format.tag & 0xFF));
    if (const char* name = FormatTagName(format.tag)) kind += std::string(" (") + name + ")";
    return "samples of format " + kind + ", which the player cannot decode";
  }
  // A file that decodes may still be refused for its output, by the same check the player makes
  // before it opens the device.
  return UnplayablePcm(decoder.Output());
}

}  // namespace media
