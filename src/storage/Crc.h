#pragma once
// Checksums of stored data. The 32-bit one guards every data chunk and the course password check
// value; the 16-bit one is kept for the generated script that recomputes it in a browser.
#include <cstddef>
#include <cstdint>

// The 256 entries of the reflected CRC-32 table (polynomial 0xEDB88320), built on first use.
const uint32_t* BuildCrc32Table();

// Folds length bytes into crc, no final inversion. Chunks start from 0xFFFFFFFF, so the stored
// value is the complement of the usual CRC-32 ("abc" gives 0xCADBBE3D).
uint32_t Crc32(uint32_t crc, const void* data, size_t length);

// The reflected CRC-16 over the table of polynomial 0xA001.
uint16_t Crc16Add(uint16_t crc, uint8_t byte);
uint16_t Crc16Buffer(const void* data, size_t length);  // from 0
uint16_t Crc16AddString(uint16_t crc, const char* text);  // up to the terminating NUL; "abc" from 0 gives 0x9738

class CFile;

// Writes to an open file the JavaScript that computes the same CRC-16: the table as the array
// "ct", then crc16Add(crc, c) and crc16AddString(string). Lines end with CR LF. 1 when the file
// took every byte.
int WriteCrc16Script(CFile* file);
