#pragma once
// The course password is never stored: the course settings keep a check value of it, and an
// entry is accepted when its own check value matches. No window needed.
#include <cstdint>
#include <string>

// The checksum of the chunks, from 0xFFFFFFFF and without final inversion, over the entry's bytes
// (no terminating zero). The empty entry gives 0xFFFFFFFF.
uint32_t PasswordCheckValue(const std::string& entry);

// Mode 1 compares check values; any other mode compares the entry with storedText exactly.
bool PasswordEntryAccepted(int32_t mode, const std::string& entry, const std::string& storedText,
                           uint32_t storedCheck);
