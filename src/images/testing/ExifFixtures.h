#pragma once
// Exif blocks as cameras and phones write them, made from the format itself: an APP1 marker
// holding "Exif", two zeros and a TIFF header in either byte order ("II" as most phones of one
// family write, "MM" as others and most cameras do), whose first directory names the maker, the
// model, the orientation, the resolutions and a pointer to a second directory with the date the
// photograph was taken, its values behind the directories as the format places them. ImageMagick
// reads the blocks (its -auto-orient turns the picture by them) and rewrites their orientation
// (-orient), so the tests' expected pictures come from its reading, not from this writer's.
#include <cstdint>
#include <string>
#include <vector>

namespace rastertest {

// ImageMagick's names of the orientations 1 to 8, for -orient.
inline const char* MagickOrientationName(int orientation) {
  static const char* const kNames[] = {"Undefined", "TopLeft", "TopRight", "BottomRight", "BottomLeft",
                                       "LeftTop",   "RightTop", "RightBottom", "LeftBottom"};
  return orientation >= 0 && orientation <= 8 ? kNames[orientation] : "Undefined";
}

class ExifWriter {
 public:
  explicit ExifWriter(bool motorola) : motorola_(motorola) {}
  void u16(uint32_t v) {
    if (motorola_) {
      put(v >> 8), put(v);
    } else {
      put(v), put(v >> 8);
    }
  }
  void u32(uint32_t v) {
    if (motorola_) {
      u16(v >> 16), u16(v & 0xFFFF);
    } else {
      u16(v & 0xFFFF), u16(v >> 16);
    }
  }
  std::string out;

 private:
  void put(uint32_t b) { out += static_cast<char>(b & 0xFF); }
  bool motorola_;
};

// The marker's body: "Exif\0\0" and the TIFF structure. orientationType and orientationCount
// may be set to what a damaged writer stores.
inline std::string ExifBody(int orientation, bool motorola, uint16_t orientationType = 3, uint32_t orientationCount = 1) {
  struct Entry {
    uint16_t tag, type;
    uint32_t count;
    std::string data;  // the value's bytes when more than four, else empty and `value` is used
    uint32_t value;
  };
  ExifWriter rational(motorola);
  rational.u32(72), rational.u32(1);
  ExifWriter date(motorola);
  const std::string when = "2024:05:17 10:21:07";
  date.out = when + std::string(1, '\0');
  const std::vector<Entry> first = {
      {0x010F, 2, 6, std::string("Phone\0", 6), 0},
      {0x0110, 2, 11, std::string("Camera 12X\0", 11), 0},
      {0x0112, orientationType, orientationCount, {}, static_cast<uint32_t>(orientation)},
      {0x011A, 5, 1, rational.out, 0},
      {0x011B, 5, 1, rational.out, 0},
      {0x0128, 3, 1, {}, 2},
      {0x8769, 4, 1, {}, 0},  // the second directory's offset, filled in below
  };
  const std::vector<Entry> second = {{0x9003, 2, static_cast<uint32_t>(when.size() + 1), date.out, 0}};
  ExifWriter w(motorola);
  w.out.append(motorola ? "MM" : "II", 2);
  w.u16(42);
  w.u32(8);
  // Each directory: its count, 12 bytes an entry, the next directory's offset; the longer values
  // follow both directories.
  const uint32_t firstSize = 2 + 12 * static_cast<uint32_t>(first.size()) + 4;
  const uint32_t secondAt = 8 + firstSize;
  const uint32_t secondSize = 2 + 12 * static_cast<uint32_t>(second.size()) + 4;
  uint32_t dataAt = secondAt + secondSize;
  std::string data;
  auto directory = [&](const std::vector<Entry>& entries) {
    w.u16(static_cast<uint32_t>(entries.size()));
    for (const Entry& e : entries) {
      w.u16(e.tag), w.u16(e.type), w.u32(e.count);
      if (!e.data.empty()) {
        w.u32(dataAt + static_cast<uint32_t>(data.size()));
        data += e.data;
      } else if (e.tag == 0x8769) {
        w.u32(secondAt);
      } else if (e.type == 3) {
        // A short sits in the first two bytes of the value field.
        w.u16(e.value), w.u16(0);
      } else {
        w.u32(e.value);
      }
    }
    w.u32(0);
  };
  directory(first);
  directory(second);
  return std::string("Exif\0\0", 6) + w.out + data;
}

// The whole APP1 marker around the body.
inline std::string ExifMarker(const std::string& body) {
  const size_t length = body.size() + 2;
  return std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + body;
}

// The JPEG with the marker put right behind its start-of-image marker.
inline std::string WithExif(const std::string& jpeg, const std::string& marker) {
  return jpeg.substr(0, 2) + marker + jpeg.substr(2);
}

}  // namespace rastertest
