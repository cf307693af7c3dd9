/*
 * Maps the field names of the picture blocks to numbered variables of a data chunk. PictureChunkOf
 * gives the chunk name and base id for a block keyword; SetPictureField then finds each field line
 * in a constant table, parses the value by the row's type and stores it under the row's id. The
 * unknown-field message is built from the same tables, so a new row reaches the lookup and the
 * message together.
 */
#include "coursebuilder/PictureChunks.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <span>

namespace coursebuilder {
namespace {

struct Field {
  const char* name;
  int32_t id;
  char type;  // 'i' integer, 'd' double, 's' text
};

// A word can have another id in the gradient table: "direction" is 200002 here and 17002 there, so
// the block keyword has to choose the table first.
constexpr Field kImageFields[] = {
    {"file", 25, 's'},         {"x", 0, 'i'},            {"y", 1, 'i'},           {"width", 2, 'i'},
    {"height", 3, 'i'},        {"window-state", 4, 'i'}, {"border", 10002, 'i'},  {"stretch-mode", 10003, 'i'},
    {"scale", 10004, 'i'},     {"center", 10005, 'i'},   {"aspect", 10006, 'i'},  {"tile", 10007, 'i'},
    {"auto-play", 10008, 'i'}, {"auto-resize", 10009, 'i'}, {"loop", 10010, 'i'}, {"transition", 200001, 'i'},
    {"direction", 200002, 'i'}, {"random", 200004, 'i'}, {"duration", 200003, 'd'},
};

constexpr Field kGradientFields[] = {
    {"colour", 17001, 'i'}, {"direction", 17002, 'i'},    {"bands", 17003, 'i'}, {"solid", 17004, 'i'},
    {"solid-colour", 17005, 'i'}, {"type", 17006, 'i'}, {"file", 25, 's'},
};

// Any keyword but "gradient" gets the image table, unknown ones included, so the keyword itself
// has to be checked with PictureChunkOf.
std::span<const Field> FieldsOf(const std::string& keyword) {
  if (keyword == "gradient") return kGradientFields;
  return kImageFields;
}

}  // namespace

bool PictureChunkOf(const std::string& keyword, std::string& chunkName, int32_t& baseId) {
  if (keyword == "image" || keyword == "background-image") {
    chunkName = keyword == "image" ? "IMAGE" : "BKGIMG";
    baseId = 10000;
    return true;
  }
  if (keyword == "gradient") {
    chunkName = "GRADIENT";
    baseId = -1;
    return true;
  }
  return false;
}

bool SetPictureField(const std::string& keyword, const std::string& field, const std::string& value, CDataChunk& chunk,
                     std::string& error) {
  for (const Field& f : FieldsOf(keyword)) {
    if (field != f.name) continue;
    if (f.type == 's') return chunk.SetString(f.id, value) != 0;
    const char* first = value.data();
    const char* last = value.data() + value.size();
    if (f.type == 'd') {
      double v = 0;
      const auto r = std::from_chars(first, last, v);
      // The number must use up the whole value: "1.5x" stops at the x and is refused, as is an
      // empty value.
      if (r.ec == std::errc() && r.ptr == last) return chunk.SetDouble(f.id, v) != 0;
    } else {
      int64_t v = 0;
      // from_chars takes no 0x prefix, so it is skipped by hand; a bare "0x" stays decimal, stops
      // at the x and is refused.
      const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
      const auto r = std::from_chars(first + (hex ? 2 : 0), last, v, hex ? 16 : 10);
      // Parsing in 64 bits lets signed and unsigned spellings in: 0xFFFFFFFF and -1 both store -1,
      // while 4294967296 is refused.
      if (r.ec == std::errc() && r.ptr == last && v >= INT32_MIN && v <= UINT32_MAX)
        return chunk.SetInt(f.id, static_cast<int32_t>(static_cast<uint32_t>(v))) != 0;
    }
    error = "\"" + value + "\" is not a number";
    return false;
  }
  error = UnknownPictureField(keyword, field);
  return false;
}

bool IsPictureField(const std::string& keyword, const std::string& field) {
  for (const Field& f : FieldsOf(keyword))
    if (field == f.name) return true;
  return false;
}

std::string UnknownPictureField(const std::string& keyword, const std::string& field) {
  std::string names;
  for (const Field& f : FieldsOf(keyword)) names += std::string(names.empty() ? "" : ", ") + f.name;
  return "unknown line \"" + field + "\" in " + (keyword == "image" ? "an " : "a ") + keyword + " (expected " +
         names + ": one field a line, FORMAT.md says what each does)";
}

}  // namespace coursebuilder
