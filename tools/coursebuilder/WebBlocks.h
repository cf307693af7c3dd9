#pragma once
// The "browser" and "streaming-media" page blocks: a web browser object's EXPLORER chunk and a
// streaming media object's WEBMEDIA chunk, with their fields by name.
//
//   browser
//     place X Y WIDTH HEIGHT     (default 100 100 220 140)
//     reload N                   16001, seconds between reloads (default 0, never)
//     jumps N                    16002, 1: links may leave the address (default 1)
//     address TEXT               16003 (not written when empty)
//   end
//   streaming-media
//     place X Y WIDTH HEIGHT     (default 100 100 195 120)
//     use-server N               206001 (default 0)
//     controls N                 206004 (default 1)
//     file TEXT                  25 (always written)
//     server TEXT                206003 (always written)
//   end
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/DataChunk.h"

namespace coursebuilder {

struct BrowserDef {
  int32_t x = 100, y = 100, width = 220, height = 140;
  int32_t reload = 0;
  int32_t jumps = 1;
  std::string address;
};

struct StreamingMediaDef {
  int32_t x = 100, y = 100, width = 195, height = 120;
  int32_t useServer = 0;
  int32_t controls = 1;
  std::string file;
  std::string server;
};

// One field line: its words (the keyword first); number(i) reads word i as a 32-bit number.
// Empty when the line was taken, else what is wrong with it.
std::string BrowserLine(BrowserDef& browser, const std::vector<std::string>& words,
                        const std::function<int32_t(size_t)>& number);
std::string StreamingMediaLine(StreamingMediaDef& media, const std::vector<std::string>& words,
                               const std::function<int32_t(size_t)>& number);

CDataChunk MakeBrowserChunk(const BrowserDef& browser);
CDataChunk MakeStreamingMediaChunk(const StreamingMediaDef& media);

}  // namespace coursebuilder
