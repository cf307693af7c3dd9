/*
 * Turns the words of a "tone" or "melody" sub-file into the bytes of a sound file.
 * AudioSubfileBytes checks the count and range of the words first, so that the narrowing casts
 * behind it lose nothing, and then calls ToneWave or MelodyMidi. ToneWave leaves the work to the
 * media library, while MelodyMidi builds its track before the file header, because a MIDI track
 * chunk states its length ahead of its data.
 */
#include "coursebuilder/AudioSubfiles.h"

#include <charconv>

#include "media/WaveSounds.h"

namespace coursebuilder {
namespace {

// Takes the low bytes of v, highest first: 500000 in 3 bytes becomes 07 A1 20.
void PutBigEndian(std::string& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A variable-length quantity of a MIDI track.
void PutVarLen(std::string& out, uint32_t v) {
  // The lowest seven bits go last with the top bit clear; higher groups are put in front with it
  // set, meaning more follows. 480 becomes 83 60.
  std::string bytes(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) bytes.insert(bytes.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  out += bytes;
}

bool Number(const std::string& word, uint32_t min, uint32_t max, uint32_t& out) {
  auto r = std::from_chars(word.data(), word.data() + word.size(), out);
  // The end pointer must reach the word's end, so "8000x" is refused. On false, out may already
  // hold an out-of-range number.
  return r.ec == std::errc() && r.ptr == word.data() + word.size() && out >= min && out <= max;
}

}  // namespace

std::string ToneWave(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t milliseconds) {
  return media::PcmToneWave(rate, channels, bits, milliseconds, 440.0);
}

std::string MelodyMidi(int notes, int bpm) {
  constexpr uint32_t kTicks = 480;
  std::string track;
  // Tempo: microseconds per quarter note.
  track += std::string("\x00\xFF\x51\x03", 4);
  // 120 bpm gives 500000. The slowest tempo accepted from a description, 20, gives 3000000, which
  // still fits in 3 bytes.
  PutBigEndian(track, static_cast<uint32_t>(60000000 / (bpm > 0 ? bpm : 120)), 3);
  track += std::string("\x00\xC0\x00", 3);  // piano
  for (int n = 0; n < notes; ++n) {
    // Whole steps from 60 up to 82; the thirteenth note starts at 60 again.
    const char key = static_cast<char>(60 + 2 * (n % 12));
    track += std::string("\x00\x90", 2) + key + '\x64';
    // The delta time of the note-off that follows, so the note lasts one quarter and the next
    // starts at once with delta 0.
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
  // The length counts the track's events alone, without "MTrk" and the length field.
  PutBigEndian(file, static_cast<uint32_t>(track.size()), 4);
  return file + track;
}

bool AudioSubfileBytes(const std::string& kind, const std::vector<std::string>& words, std::string& bytes,
                       std::string& error) {
  error.clear();
  if (kind == "tone") {
    uint32_t rate, channels, bits, ms;
    // The count is tested first, so the indexing behind it stays inside words.
    if (words.size() != 4 || !Number(words[0], 1000, 192000, rate) || !Number(words[1], 1, 2, channels) ||
        !Number(words[2], 8, 32, bits) || bits % 8 != 0 || !Number(words[3], 1, 60000, ms)) {
      error = "expected: subfile NAME tone RATE(1000-192000) CHANNELS(1-2) BITS(8,16,24,32) MILLISECONDS(1-60000)";
      return false;
    }
    bytes = ToneWave(rate, static_cast<uint16_t>(channels), static_cast<uint16_t>(bits), ms);
    return true;
  }
  if (kind == "melody") {
    uint32_t notes, bpm;
    if (words.size() != 2 || !Number(words[0], 1, 1000, notes) || !Number(words[1], 20, 400, bpm)) {
      error = "expected: subfile NAME melody NOTES(1-1000) BPM(20-400)";
      return false;
    }
    bytes = MelodyMidi(static_cast<int>(notes), static_cast<int>(bpm));
    return true;
  }
  return false;
}

}  // namespace coursebuilder
