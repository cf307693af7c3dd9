/*
 * Stores and looks up one profile value per control; reading and writing both build the name
 * through InterfaceTextName, so a stored text is found again under the same section and id.
 */
#include "foundation/InterfaceText.h"

#include <cstdio>

#include "platform/ProfileStore.h"

std::string InterfaceTextName(uint32_t id) {
  char name[32];
  std::snprintf(name, sizeof name, "%s-%u", "English", static_cast<unsigned>(id));
  return name;
}

std::string ReadInterfaceText(const char* section, uint32_t id) {
  return platform::GetProfileString(section, InterfaceTextName(id), "");
}

bool WriteInterfaceText(const char* section, uint32_t id, const std::string& text) {
  return platform::WriteProfileString(section, InterfaceTextName(id), text.substr(0, kInterfaceTextMax));
}
