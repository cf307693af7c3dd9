#include "coursebuilder/AudioSubfiles.h"

#include <charconv>
#include <cmath>

#include "foundation/ByteReader.h"

namespace coursebuilder {
namespace {

void PutBigEndian(std::string& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A variable-length quantity of a MIDI track.
void PutVarLen(std::string& out, uint32_t v) {
  std::string bytes(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) bytes.insert(bytes.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  out += bytes;
}

bool Number(const std::string& word, uint32_t min, uint32_t max, uint32_t& out) {
  auto r = std::from_chars(word.data(), word.data() + word.size(), out);
  return r.ec == std::errc() && r.ptr == word.data() + word.size() && out >= min && out <= max;
}

}  // namespace

std::string RiffChunk(const std::string& id, const std::string& body) {
  corvane::ByteWriter w;
  w.bytes(id.substr(0, 4));
  w.u32le(static_cast<uint32_t>(body.size()));
  w.bytes(body);
  if (body.size() & 1) w.u8(0);
  return w.str();
}

std::string PcmFormatChunk(uint16_t channels, uint32_t rate, uint16_t bits, int32_t blockAlign) {
  const uint16_t align = blockAlign >= 0 ? static_cast<uint16_t>(blockAlign) : static_cast<uint16_t>(channels * ((bits + 7) / 8));
  corvane::ByteWriter w;
  w.u16le(1);
  w.u16le(channels);
  w.u32le(rate);
  w.u32le(rate * align);
  w.u16le(align);
  w.u16le(bits);
  return w.str();
}

std::string WaveFile(const std::string& format, const std::string& data) {
  return RiffChunk("RIFF", "WAVE" + RiffChunk("fmt ", format) + RiffChunk("data", data));
}

std::string ToneWave(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t milliseconds) {
  const uint64_t frames = static_cast<uint64_t>(rate) * milliseconds / 1000;
  const int bytes = (bits + 7) / 8;
  corvane::ByteWriter w;
  for (uint64_t i = 0; i < frames; ++i) {
    const double v = 0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / rate);
    for (uint16_t c = 0; c < channels; ++c) {
      if (bytes == 1) {
        w.u8(static_cast<uint8_t>(std::lround(128 + v * 127)));
      } else {
        const int64_t full = (int64_t{1} << (8 * bytes - 1)) - 1;
        const auto s = static_cast<uint64_t>(std::llround(v * static_cast<double>(full)));
        for (int b = 0; b < bytes; ++b) w.u8(static_cast<uint8_t>((s >> (8 * b)) & 0xFF));
      }
    }
  }
  return WaveFile(PcmFormatChunk(channels, rate, bits), w.str());
}

std::string MelodyMidi(int notes, int bpm) {
  constexpr uint32_t kTicks = 480;
  std::string track;
  // Tempo: microseconds per quarter note.
  track += std::string("\x00\xFF\x51\x03", 4);
  PutBigEndian(track, static_cast<uint32_t>(60000000 / (bpm > 0 ? bpm : 120)), 3);
  track += std::string("\x00\xC0\x00", 3);  // piano
  for (int n = 0; n < notes; ++n) {
    const char key = static_cast<char>(60 + 2 * (n % 12));
    track += std::string("\x00\x90", 2) + key + '\x64';
    PutVarLen(track, kTicks);
    track += std::string("\x80", 1) + key + '\x40';
  }
  track += std::string("\x00\xFF\x2F\x00", 4);
  std::string file = "MThd";
  PutBigEndian(file, 6, 4);
  PutBigEndian(file, 0, 2);
  PutBigEndian(file, 1, 2);
  PutBigEndian(file, kTicks, 2);
  file += "MTrk";
  PutBigEndian(file, static_cast<uint32_t>(track.size()), 4);
  return file + track;
}

bool AudioSubfileBytes(const std::string& kind, const std::vector<std::string>& words, std::string& bytes,
                       std::string& error) {
  error.clear();
  if (kind == "tone") {
    uint32_t rate, channels, bits, ms;
    if (words.size() != 4 || !Number(words[0], 1000, 192000, rate) || !Number(words[1], 1, 2, channels) ||
        !Number(words[2], 8, 32, bits) || bits % 8 != 0 || !Number(words[3], 1, 60000, ms)) {
      error = "expected: subfile NAME tone RATE CHANNELS(1-2) BITS(8,16,24,32) MILLISECONDS";
      return false;
    }
    bytes = ToneWave(rate, static_cast<uint16_t>(channels), static_cast<uint16_t>(bits), ms);
    return true;
  }
  if (kind == "melody") {
    uint32_t notes, bpm;
    if (words.size() != 2 || !Number(words[0], 1, 1000, notes) || !Number(words[1], 20, 400, bpm)) {
      error = "expected: subfile NAME melody NOTES BPM";
      return false;
    }
    bytes = MelodyMidi(static_cast<int>(notes), static_cast<int>(bpm));
    return true;
  }
  return false;
}

}  // namespace coursebuilder
