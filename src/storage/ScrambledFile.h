#pragma once
// A disk file whose content can be kept unreadable to a casual viewer. A scrambled file starts
// with the writer's signature text, the byte 0x1A and a seed byte; every byte after that is
// stored XOR a one-byte running key, which starts at the seed and then becomes each stored byte
// in turn. A file without the signature is read as it is.
#include <cstdint>
#include <string>

#include "foundation/Bool.h"
#include "storage/File.h"
#include "storage/LineBuffer.h"

class CScrambledFile : public CFile {
 public:
  CScrambledFile() = default;
  ~CScrambledFile() override = default;

  using CFile::Open;
  // With modeCreate the file is made (only when the name is new, with modeCreateNew) and, given a signature, the header is written and writes
  // are scrambled. Otherwise the file is opened for reading and writing (for reading alone when
  // it may not be written and the flags ask for no writing) and, given a signature that the
  // file starts with, reads are unscrambled.
  BOOL Open(const std::string& path, unsigned flags, CFileException* error, uint8_t seed, const char* signature);

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  uint64_t GetPosition() const override;
  void Close() override;

  // The next line with its line feed (nothing is stripped); a last line without one counts.
  // False at the end of the file.
  BOOL ReadLine(std::string& line);

  BOOL IsScrambledReading() const { return m_bScrambledRead; }
  BOOL IsScrambledWriting() const { return m_bScrambledWrite; }
  uint8_t GetKey() const { return m_key; }

 private:
  size_t ReadAndUnscramble(void* buffer, size_t count);
  // Gives back what line reading read ahead: the file position and the running key return to
  // the first byte not yet handed out.
  void DropReadAhead();

  uint8_t m_key = 0;
  uint8_t m_lastStored = 0;
  BOOL m_bScrambledWrite = 0;
  BOOL m_bScrambledRead = 0;
  CLineBuffer m_lines;
};

// Rewrites a disk file scrambled, or back in plain bytes, through a temporary file beside it.
BOOL ScrambleFileInPlace(const std::string& path, uint8_t seed, const char* signature);
BOOL UnscrambleFileInPlace(const std::string& path, uint8_t seed, const char* signature);
// The temporary file used by both: the file's name with its extension replaced by ".TMP".
std::string ScrambleTempName(const std::string& path);
