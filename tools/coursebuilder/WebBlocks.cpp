/*
 * Reads the field lines of browser and streaming-media blocks and makes their chunks. Each line
 * function first offers the line to the shared PlaceLine, then tries its own keywords, and returns
 * an empty string or what is wrong. The filled definition then goes to its Make function, which
 * starts from HostChunk's four place variables and appends the object's own.
 */
#include "coursebuilder/WebBlocks.h"

namespace coursebuilder {

namespace {

// The place line both blocks share; true when the keyword was "place".
template <class Def>
bool PlaceLine(Def& def, const std::vector<std::string>& words, const std::function<int32_t(size_t)>& number,
               std::string& error) {
  // The result says only whether the keyword was "place". A place line with a wrong word count
  // also gives true, with error set.
  if (words.front() != "place") return false;
  // Five words: the keyword and four numbers.
  if (words.size() != 5)
    error = "expected: place X Y WIDTH HEIGHT";
  else
    def.x = number(1), def.y = number(2), def.width = number(3), def.height = number(4);
  return true;
}

// Stores the place under ids 0 to 3 ahead of everything else, which is the order the stored chunk
// keeps.
template <class Def>
CDataChunk HostChunk(const char* name, const Def& def) {
  CDataChunk chunk;
  chunk.SetName(name);
  chunk.SetInt(0, def.x);
  chunk.SetInt(1, def.y);
  chunk.SetInt(2, def.width);
  chunk.SetInt(3, def.height);
  return chunk;
}

}  // namespace

std::string BrowserLine(BrowserDef& browser, const std::vector<std::string>& words,
                        const std::function<int32_t(size_t)>& number) {
  std::string error;
  // Covers both outcomes of a place line, as error is still empty when the line was good.
  if (PlaceLine(browser, words, number, error)) return error;
  const std::string& k = words.front();
  const size_t args = words.size() - 1;
  if (k == "reload" || k == "jumps") {
    if (args != 1) return "expected: " + k + " N";
    (k == "reload" ? browser.reload : browser.jumps) = number(1);
  } else if (k == "address") {
    if (args != 1) return "expected: address TEXT";
    browser.address = words[1];
  } else {
    return "unknown line \"" + k + "\" in a browser (expected place, reload, jumps, address or end)";
  }
  return {};
}

std::string StreamingMediaLine(StreamingMediaDef& media, const std::vector<std::string>& words,
                               const std::function<int32_t(size_t)>& number) {
  std::string error;
  if (PlaceLine(media, words, number, error)) return error;
  const std::string& k = words.front();
  const size_t args = words.size() - 1;
  // Only the word count is checked, not the range: "controls 2" is stored as 2.
  if (k == "use-server" || k == "controls") {
    if (args != 1) return "expected: " + k + " N";
    (k == "use-server" ? media.useServer : media.controls) = number(1);
  } else if (k == "file" || k == "server") {
    if (args != 1) return "expected: " + k + " TEXT";
    (k == "file" ? media.file : media.server) = words[1];
  } else {
    return "unknown line \"" + k + "\" in a streaming-media (expected place, use-server, controls, file, server or end)";
  }
  return {};
}

// The objects' own variables in the order the player writes them.
CDataChunk MakeBrowserChunk(const BrowserDef& def) {
  CDataChunk chunk = HostChunk("EXPLORER", def);
  chunk.SetInt(16001, def.reload);
  chunk.SetInt(16002, def.jumps);
  // A browser without an address ends at variable 16002.
  if (!def.address.empty()) chunk.SetString(16003, def.address);
  return chunk;
}

CDataChunk MakeStreamingMediaChunk(const StreamingMediaDef& def) {
  CDataChunk chunk = HostChunk("WEBMEDIA", def);
  chunk.SetInt(206001, def.useServer);
  chunk.SetInt(206004, def.controls);
  // Unlike the browser's address, both texts are set without a test, so 25 and 206003 are present
  // even when empty. The ids do not rise here; the order of the calls is what counts.
  chunk.SetString(25, def.file);
  chunk.SetString(206003, def.server);
  return chunk;
}

}  // namespace coursebuilder
