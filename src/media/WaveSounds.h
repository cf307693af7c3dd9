#pragma once
// Wave files made in code: PCM tones, and the program's own short sounds "BEEP" and "CLICK",
// which need no file shipped beside the program.
#include <cstdint>
#include <string>

namespace media {

// One RIFF chunk: identifier, size, body and the pad byte of an odd size.
std::string RiffChunk(const std::string& id, const std::string& body);
// The 16 bytes of a PCM format chunk; a block alignment of -1 is computed.
std::string PcmFormatChunk(uint16_t channels, uint32_t rate, uint16_t bits, int32_t blockAlign = -1);
// "RIFF" of form "WAVE" around a format chunk and a data chunk.
std::string WaveFile(const std::string& format, const std::string& data);

// A RIFF WAVE file of a sine tone (8-bit samples unsigned, wider ones signed little-endian) at
// half of full scale, fading out over its last tenth so that it ends without a click.
std::string PcmToneWave(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t milliseconds, double hertz);

// The WAVE resource of that name ("BEEP", "CLICK", any case); empty when there is none.
std::string ProgramSound(const std::string& name);

}  // namespace media
