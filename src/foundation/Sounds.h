#pragma once
// Short sounds from the program's own resources ("CLICK", "BEEP"). The program plays them only
// when a wave output device is there: the audio layer installs the player that knows one, and
// the resource registry installs the lookup of the compiled-in WAVE resources. Without either,
// no device is reported and nothing is played.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class CWavePlayer {
 public:
  virtual ~CWavePlayer() = default;
  // Whether the first wave output device answers.
  virtual bool HasDevice() = 0;
  // Plays a complete WAVE file image from memory and returns when it has finished; non-zero
  // when it played.
  virtual int PlaySync(const void* wave, size_t size) = 0;
};
// Installs the player (not owned); nullptr removes it.
void SetWavePlayer(CWavePlayer* player);

// The bytes of the WAVE resource of that name, none when the program has no such resource.
using WaveResourceFinder = std::function<std::optional<std::string>(const std::string& name)>;
void SetWaveResourceFinder(WaveResourceFinder finder);

// 1 when a wave output device answers.
int HasWaveOutDevice();
// Plays the WAVE resource synchronously when a device exists. Returns the play result; 0 when
// there is no device, and 0 after "Can't Find Resource: %s" (no such resource) or
// "Can't Load Resource: %s" (an empty one).
int PlayWaveResource(const char* name);
// "CLICK" through PlayWaveResource; "BEEP" played directly, failing silently.
int PlayClickResource();
int PlayBeepResource();
