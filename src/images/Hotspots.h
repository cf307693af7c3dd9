#pragma once
// Hotspots: polygons on a picture, in the picture's own pixels, each with the mouse buttons and
// keys that fire it and the action it performs. An image keeps them in one CHotspotArray and
// stores them in its chunk as one byte record (variable 10100):
//
//   0  u32 total size (12 + the polygon records)     4  u32 count     8  u32 next id
//   12 the polygon records, one after another:
//        0 record size (20 + 8 n + L)   4 n   8 id   12 trigger flags   16 n points (x, y)
//        16 + 8 n  L                    20 + 8 n  the action as a stored chunk named "ACTION"
//
// Every read of a record stays inside the bytes it was given: a count or a record running past
// them ends the reading with the polygons read so far, and an action block that is no whole
// chunk leaves its polygon doing nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/Bool.h"
#include "foundation/Rect.h"
#include "storage/Action.h"

namespace images {

// Trigger flags: the mouse message's key state, plus the double click.
enum : uint32_t {
  kHotspotLeft = 0x01,
  kHotspotRight = 0x02,
  kHotspotShift = 0x04,
  kHotspotCtrl = 0x08,
  kHotspotMiddle = 0x10,
  kHotspotDoubleClick = 0x20,
};

// The image chunk's variable that holds the hotspot record.
inline constexpr int32_t kHotspotVariable = 10100;

class CPointArray {
 public:
  static constexpr size_t kRecordHeader = 16;  // size, n, id, flags
  static constexpr size_t kActionLengthField = 4;

  CPointArray() = default;
  CPointArray(const CPointArray& other) { Copy(other); }
  CPointArray& operator=(const CPointArray& other) {
    if (this != &other) Copy(other);
    return *this;
  }

  int32_t GetSize() const { return static_cast<int32_t>(m_points.size()); }
  int32_t GetUpperBound() const { return GetSize() - 1; }
  CPoint GetAt(int32_t i) const { return m_points.at(static_cast<size_t>(i)); }
  void SetAt(int32_t i, int32_t x, int32_t y) { m_points.at(static_cast<size_t>(i)) = CPoint{x, y}; }
  int32_t Add(int32_t x, int32_t y);
  void SetAtGrow(int32_t i, int32_t x, int32_t y);
  void InsertAt(int32_t i, int32_t x, int32_t y, int32_t count = 1);
  // New points are (0, 0); the growth setting has no use beside a vector.
  void SetSize(int32_t n, int32_t growth = -1);
  const std::vector<CPoint>& Points() const { return m_points; }

  // No points, and the action does nothing.
  void Reset();
  // The other's points, action, id and flags.
  void Copy(const CPointArray& other);

  // 20 + 8 n + the stored size of the action's chunk.
  uint32_t GetRecordSize() const;
  std::vector<uint8_t> SaveRecord() const;
  // Reads one polygon record (the record's own bytes, as the array cut them). 1 when the action
  // was read; 0 when the record or its action block is damaged: the polygon keeps what could be
  // read and does nothing.
  BOOL LoadRecord(std::span<const uint8_t> record);

  // The even-odd rule in single precision: a point on an upright rectangle's left or top edge is
  // inside, one on its right or bottom edge outside; fewer than three points contain nothing.
  BOOL PtInPolygon(int32_t x, int32_t y) const;

  int32_t m_nId = -1;
  uint32_t m_nFlags = kHotspotLeft;
  CAction m_action;

 private:
  // The action as the stored chunk that follows L.
  std::vector<uint8_t> ActionBlock() const;

  std::vector<CPoint> m_points;
};

class CHotspotArray {
 public:
  static constexpr size_t kBlobHeader = 12;
  // The smallest polygon record: its four fields and L, no points and an empty action block.
  static constexpr size_t kRecordMinimum = CPointArray::kRecordHeader + CPointArray::kActionLengthField;

  CHotspotArray() = default;
  CHotspotArray(const CHotspotArray&) = delete;
  CHotspotArray& operator=(const CHotspotArray&) = delete;

  int32_t GetSize() const { return static_cast<int32_t>(m_polygons.size()); }
  int32_t GetUpperBound() const { return GetSize() - 1; }
  // Null for an element that holds nothing (SetSize makes such).
  CPointArray* GetAt(int32_t i) const { return m_polygons.at(static_cast<size_t>(i)).get(); }
  // Gives the polygon the next id, then appends a copy; its index.
  int32_t Add(CPointArray& polygon);
  void SetAt(int32_t i, const CPointArray* polygon);
  void SetAtGrow(int32_t i, const CPointArray* polygon);
  void RemoveAt(int32_t i, int32_t count = 1);
  void RemoveAll() { m_polygons.clear(); }
  void SetSize(int32_t count, int32_t growth = -1);
  // The other's next id and copies of its polygons.
  void Copy(const CHotspotArray& other);
  int32_t GetNextId() const { return m_nNextId; }

  uint32_t GetBlobSize() const;
  std::vector<uint8_t> SaveToBlob() const;
  // Rebuilds the array from a record of size bytes; 0 for a null record, else 1 (a damaged
  // record keeps the polygons read before the damage).
  BOOL LoadFromBlob(const uint8_t* record, size_t size);
  // The media file names of the polygons' actions that have one, in array order.
  std::unique_ptr<std::vector<std::string>> GetMediaFileNames() const;

 private:
  int32_t m_nNextId = 0;
  std::vector<std::unique_ptr<CPointArray>> m_polygons;
};

// The media names of a stored hotspot record, for the page's list of the files it refers to.
std::vector<std::string> HotspotRecordMediaNames(const uint8_t* record, size_t size);

}  // namespace images
