#include "media/WaveOut.h"

#include <mutex>

namespace media {
namespace {
CWaveOut* g_output = nullptr;
std::mutex g_posterLock;
InterfacePoster g_poster;
}  // namespace

void SetWaveOut(CWaveOut* output) { g_output = output; }
CWaveOut* GetWaveOut() { return g_output; }

void SetInterfacePoster(InterfacePoster poster) {
  std::lock_guard<std::mutex> lock(g_posterLock);
  g_poster = std::move(poster);
}

void PostToInterface(std::function<void()> task) {
  InterfacePoster poster;
  {
    std::lock_guard<std::mutex> lock(g_posterLock);
    poster = g_poster;
  }
  if (poster)
    poster(std::move(task));
  else
    task();
}

void ScaleSamples(uint8_t* data, size_t size, const PcmFormat& format, uint32_t volume) {
  const uint32_t left = volume & 0xFFFF;
  const uint32_t right = volume >> 16;
  if (left == 0xFFFF && right == 0xFFFF) return;
  const size_t bytes = (format.bits + 7) / 8;
  if ((bytes != 1 && bytes != 2) || format.channels == 0) return;
  const size_t frame = bytes * format.channels;
  for (size_t at = 0; at + frame <= size; at += frame) {
    for (size_t c = 0; c < format.channels; ++c) {
      const int64_t gain = c == 0 ? left : right;
      uint8_t* s = data + at + c * bytes;
      if (bytes == 1) {
        const int64_t centred = static_cast<int64_t>(s[0]) - 128;
        s[0] = static_cast<uint8_t>(centred * gain / 0xFFFF + 128);
      } else {
        const int16_t v = static_cast<int16_t>(static_cast<uint16_t>(s[0] | s[1] << 8));
        const auto scaled = static_cast<uint16_t>(static_cast<int16_t>(v * gain / 0xFFFF));
        s[0] = static_cast<uint8_t>(scaled & 0xFF);
        s[1] = static_cast<uint8_t>(scaled >> 8);
      }
    }
  }
}

}  // namespace media
