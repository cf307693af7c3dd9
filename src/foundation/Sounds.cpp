/*
 * Plays named sounds through a borrowed player, with bytes from an installed finder. Both sit in
 * file-level state read at each call, so they may be replaced or cleared between calls. A play
 * checks the device first, then looks up the bytes, then hands them over.
 */
#include "foundation/Sounds.h"

#include "foundation/AppMessageBox.h"

namespace {
CWavePlayer* g_player = nullptr;
WaveResourceFinder g_finder;

std::optional<std::string> Find(const std::string& name) {
  if (!g_finder) return std::nullopt;
  return g_finder(name);
}
}  // namespace

void SetWavePlayer(CWavePlayer* player) { g_player = player; }

void SetWaveResourceFinder(WaveResourceFinder finder) { g_finder = std::move(finder); }

int HasWaveOutDevice() { return g_player != nullptr && g_player->HasDevice() ? 1 : 0; }

int PlayWaveResource(const char* name) {
  if (!HasWaveOutDevice()) return 0;
  const std::string n = name ? name : "";
  std::optional<std::string> wave = Find(n);
  if (!wave) {
    AppMessageBoxHelpF(106301, platform::kMbIconStop, 0, "Can't Find Resource: %s", n.c_str());
    return 0;
  }
  if (wave->empty()) {
    AppMessageBoxHelpF(106302, platform::kMbIconStop, 0, "Can't Load Resource: %s", n.c_str());
    return 0;
  }
  // A local may own the bytes because PlaySync returns only once playback is over.
  return g_player->PlaySync(wave->data(), wave->size());
}

int PlayClickResource() { return PlayWaveResource("CLICK"); }

int PlayBeepResource() {
  if (!HasWaveOutDevice()) return 0;
  std::optional<std::string> wave = Find("BEEP");
  if (!wave || wave->empty()) return 0;
  return g_player->PlaySync(wave->data(), wave->size());
}
