#pragma once
// Walks a chunk stream (chunks written back to back, as in book, page and settings files) held
// in memory. The stream has no count and no terminator: it ends at a header size of 0 (the walk
// reads the bytes past the end as zeros) or at a header that does not start with "CHK".
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "storage/DataChunk.h"

class CChunkStreamReader {
 public:
  enum Result {
    kChunk,    // the chunk holds the next chunk of the stream
    kEnd,      // the stream ended cleanly
    kBadCrc,   // the chunk holds a chunk whose CRC does not match its data; the walk is over
               // unless ResumeAfterBadCrc goes on behind it
    kDamaged,  // a header size or data length points past the end of the stream (or is
               // negative); the walk stops there without reading on
  };

  // testCrc 0: chunks are taken without a CRC test (the fuzz targets read every chunk that way).
  explicit CChunkStreamReader(std::span<const uint8_t> stream, bool testCrc = true)
      : m_stream(stream), m_testCrc(testCrc) {}

  // Reads the next chunk into chunk. Once the walk is over every further call gives the same
  // final result and leaves chunk alone.
  Result Next(CDataChunk& chunk);
  // After kBadCrc the bad chunk's header held, so its end is known: the walk goes on with the
  // chunk behind it, as a page does to keep its other objects. False (nothing changes) when
  // the walk did not end at a bad check value.
  bool ResumeAfterBadCrc();
  // After any final result: goes on with the first plausible chunk header (CHK, a header of
  // the size every chunk is written with, its end mark, data that fits the stream) at from or
  // behind it, as a page does to keep the objects behind a damaged stretch. Each call looks at
  // every byte from from on at most once. False (the walk stays over) when there is none.
  bool ResumeAtNextHeader(size_t from);
  // Whether a plausible chunk header (as above) starts at offset.
  bool IsPlausibleHeaderAt(size_t offset) const;
  // Where the next chunk would start; after kEnd or kDamaged, where the chunk that ended the
  // walk starts.
  size_t Offset() const { return m_offset; }
  // After kDamaged or kBadCrc: where in the stream the chunk goes wrong and why, as
  // corvane::DamageWhere gives it ("offset 84 (...)"); empty otherwise.
  const std::string& Damage() const { return m_damage; }

 private:
  std::span<const uint8_t> m_stream;
  size_t m_offset = 0;
  bool m_testCrc;
  bool m_done = false;
  Result m_final = kEnd;
  std::string m_damage;
};
