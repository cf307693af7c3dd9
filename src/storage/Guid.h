#pragma once
// The 16-byte identifier with which a course names its pages, books, page objects, bookmarks and
// itself. Data chunks store it as four 32-bit integers; HTML and script names show it as text.
#include <cstdint>
#include <string>

struct GuidValue {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};
};

class CGuid {
 public:
  // create 1: a fresh random value; anything else: all zero.
  explicit CGuid(int create = 0);
  explicit CGuid(const GuidValue& value) : m_guid(value) {}

  void Create();
  CGuid& operator=(const CGuid& other) = default;
  CGuid(const CGuid& other) = default;
  bool operator==(const CGuid& other) const;
  bool operator!=(const CGuid& other) const { return !(*this == other); }

  // The chunk form: Data1; Data2 | Data3 << 16; Data4[0..3] and Data4[4..7], lowest byte first.
  void SetFromInts(int32_t first, int32_t second, int32_t third, int32_t fourth);
  void GetAsInts(int32_t& first, int32_t& second, int32_t& third, int32_t& fourth) const;

  // Lower-case 8-4-4-4-12 text; braces around it, blanks around everything, '_' for '-'.
  std::string ToString(int braces = 0, int blanks = 0, int underscores = 0) const;
  // Takes the value from a text of the form ToString() gives; a text that does not parse leaves
  // the value as it was.
  void FromString(const std::string& text);
  // Data4 bytes 2 to 7 as "%02X-%02X-%02X-%02X-%02X-%02X".
  std::string GetNodeText() const;

  const GuidValue& Value() const { return m_guid; }
  GuidValue& Value() { return m_guid; }

  // The generator behind Create: fills 16 random bytes; returns 0, or 1739 when only a locally
  // unique value could be made (the node part is then cleared). Tests may replace it.
  using Generator = int (*)(uint8_t out[16]);
  static void SetGenerator(Generator generator);

 private:
  GuidValue m_guid;
};
