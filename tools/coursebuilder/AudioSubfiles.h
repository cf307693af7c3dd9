#pragma once
// Sound files made by code, for the sub-files of test courses and demos: RIFF WAVE files (a sine
// tone, or any format and data chunk a test needs) and standard MIDI files of a few notes.
//
//   subfile NAME tone RATE CHANNELS BITS MILLISECONDS    a 440 Hz PCM tone
//   subfile NAME melody NOTES BPM                         quarter notes rising from middle C
#include <cstdint>
#include <string>
#include <vector>

#include "media/WaveSounds.h"

namespace coursebuilder {

// The RIFF writers of the program's own sounds.
using media::PcmFormatChunk;
using media::RiffChunk;
using media::WaveFile;
// A 440 Hz sine tone of that PCM format and length (media::PcmToneWave).
std::string ToneWave(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t milliseconds);
// A format-0 MIDI file: `notes` quarter notes (480 ticks each) at `bpm`, piano, velocity 100.
std::string MelodyMidi(int notes, int bpm);

// The bytes of a "tone" or "melody" sub-file from the words after its kind; false with a reason
// in error for a kind that is neither (error stays empty) or for bad words.
bool AudioSubfileBytes(const std::string& kind, const std::vector<std::string>& words, std::string& bytes,
                       std::string& error);

}  // namespace coursebuilder
