/*
 * Reduces a password entry to a CRC-32 value and accepts an entry by that value or by its exact
 * text.
 */
#include "shell/PasswordCheck.h"

#include "foundation/Crc.h"

uint32_t PasswordCheckValue(const std::string& entry) {
  return Crc32(0xFFFFFFFFu, entry.data(), entry.size());
}

bool PasswordEntryAccepted(int32_t mode, const std::string& entry, const std::string& storedText,
                           uint32_t storedCheck) {
  if (mode == 1) return PasswordCheckValue(entry) == storedCheck;
  return entry == storedText;
}
