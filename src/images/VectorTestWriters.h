#pragma once
// Small writers of metafile bytes for the tests, fuzz seeds and benchmarks: each record is
// written field by field, so a fixture reads like the drawing it holds and a damaged one says
// which field it damages.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vectortest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A WMF: records of 16-bit parameters; the header's size and largest record are filled in.
struct WmfWriter {
  Bytes records;
  uint16_t objects = 8;
  uint16_t type = 1;
  uint32_t largest = 3;  // the largest record in words, which the header carries

  // Parameters as the record stores them (reversed coordinates included).
  WmfWriter& Rec(uint16_t fn, std::initializer_list<int> params) {
    largest = std::max(largest, 3 + static_cast<uint32_t>(params.size()));
    Put32(records, 3 + static_cast<uint32_t>(params.size()));
    Put16(records, fn);
    for (int p : params) Put16(records, static_cast<uint16_t>(p));
    return *this;
  }
  // A record with raw parameter bytes (padded to whole words) and, when given, a claimed size.
  WmfWriter& Raw(uint16_t fn, const Bytes& params, int64_t claimedWords = -1) {
    uint32_t words = 3 + static_cast<uint32_t>((params.size() + 1) / 2);
    largest = std::max(largest, words);
    Put32(records, claimedWords >= 0 ? static_cast<uint32_t>(claimedWords) : words);
    Put16(records, fn);
    records.insert(records.end(), params.begin(), params.end());
    if (params.size() & 1) records.push_back(0);
    return *this;
  }
  WmfWriter& Rectangle(int l, int t, int r, int b) { return Rec(0x041B, {b, r, t, l}); }
  WmfWriter& Ellipse(int l, int t, int r, int b) { return Rec(0x0418, {b, r, t, l}); }
  WmfWriter& MoveTo(int x, int y) { return Rec(0x0214, {y, x}); }
  WmfWriter& LineTo(int x, int y) { return Rec(0x0213, {y, x}); }
  WmfWriter& WindowOrg(int x, int y) { return Rec(0x020B, {y, x}); }
  WmfWriter& WindowExt(int x, int y) { return Rec(0x020C, {y, x}); }
  WmfWriter& Brush(uint32_t colour) { return Rec(0x02FC, {0, static_cast<int>(colour & 0xFFFF), static_cast<int>(colour >> 16), 0}); }
  WmfWriter& Pen(int style, int width, uint32_t colour) {
    return Rec(0x02FA, {style, width, 0, static_cast<int>(colour & 0xFFFF), static_cast<int>(colour >> 16)});
  }
  WmfWriter& Select(int index) { return Rec(0x012D, {index}); }
  WmfWriter& Delete(int index) { return Rec(0x01F0, {index}); }
  WmfWriter& Polyline(std::initializer_list<std::pair<int, int>> pts, uint16_t fn = 0x0325) {
    Bytes p;
    Put16(p, static_cast<uint16_t>(pts.size()));
    for (auto [x, y] : pts) Put16(p, static_cast<uint16_t>(x)), Put16(p, static_cast<uint16_t>(y));
    return Raw(fn, p);
  }
  WmfWriter& TextOut(int x, int y, const std::string& text) {
    Bytes p;
    Put16(p, static_cast<uint16_t>(text.size()));
    p.insert(p.end(), text.begin(), text.end());
    if (text.size() & 1) p.push_back(0);
    Put16(p, static_cast<uint16_t>(y));
    Put16(p, static_cast<uint16_t>(x));
    return Raw(0x0521, p);
  }

  // The file: the 22-byte placeable header when `placeable`, the 18-byte header, the records and
  // the end record. sizeWords overrides the header's size field.
  Bytes File(bool placeable, int left = 0, int top = 0, int right = 0, int bottom = 0,
             int64_t sizeWords = -1) const {
    Bytes out;
    if (placeable) {
      Put32(out, 0x9AC6CDD7);
      Put16(out, 0);
      Put16(out, static_cast<uint16_t>(left));
      Put16(out, static_cast<uint16_t>(top));
      Put16(out, static_cast<uint16_t>(right));
      Put16(out, static_cast<uint16_t>(bottom));
      Put16(out, 1440);
      Put32(out, 0);
      Put16(out, 0);
    }
    Bytes body = records;
    Put32(body, 3);
    Put16(body, 0);
    Put16(out, type);
    Put16(out, 9);
    Put16(out, 0x0300);
    Put32(out, sizeWords >= 0 ? static_cast<uint32_t>(sizeWords) : static_cast<uint32_t>(9 + body.size() / 2));
    Put16(out, objects);
    Put32(out, largest);
    Put16(out, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
};

// An EMF: a header record with the frame (0.01 mm) and the reference device, then records of
// 32-bit fields, then the end record.
struct EmfWriter {
  Bytes records;
  int32_t bounds[4] = {0, 0, 1000, 1000};  // pixels of the reference device
  int32_t frame[4] = {0, 0, 10000, 10000};
  int32_t device[2] = {1000, 1000};
  int32_t millimetres[2] = {100, 100};
  uint16_t handles = 8;
  uint32_t firstType = 1;

  EmfWriter& Rec(uint32_t type, std::initializer_list<int64_t> fields) {
    Put32(records, type);
    Put32(records, 8 + 4 * static_cast<uint32_t>(fields.size()));
    for (int64_t f : fields) Put32(records, static_cast<uint32_t>(f));
    return *this;
  }
  EmfWriter& Raw(uint32_t type, const Bytes& params, int64_t claimedSize = -1) {
    Put32(records, type);
    Put32(records, claimedSize >= 0 ? static_cast<uint32_t>(claimedSize) : 8 + static_cast<uint32_t>(params.size()));
    records.insert(records.end(), params.begin(), params.end());
    return *this;
  }
  EmfWriter& Rectangle(int l, int t, int r, int b) { return Rec(43, {l, t, r, b}); }
  EmfWriter& Ellipse(int l, int t, int r, int b) { return Rec(42, {l, t, r, b}); }
  EmfWriter& Brush(uint32_t slot, uint32_t colour) { return Rec(39, {slot, 0, colour, 0}); }
  EmfWriter& Pen(uint32_t slot, int width, uint32_t colour) { return Rec(38, {slot, 0, width, 0, colour}); }
  EmfWriter& Select(uint32_t index) { return Rec(37, {index}); }
  // 16-bit points (type 86 polygon, 87 polyline).
  EmfWriter& Poly16(uint32_t type, std::initializer_list<std::pair<int, int>> pts) {
    Bytes p(16, 0);
    Put32(p, static_cast<uint32_t>(pts.size()));
    for (auto [x, y] : pts) Put16(p, static_cast<uint16_t>(x)), Put16(p, static_cast<uint16_t>(y));
    while (p.size() % 4) p.push_back(0);
    return Raw(type, p);
  }
  // ExtTextOutW at (x, y).
  EmfWriter& TextW(int x, int y, const std::u16string& text) {
    Bytes p(16, 0);       // bounds
    Put32(p, 1);          // graphics mode
    Put32(p, 0), Put32(p, 0);  // scales
    Put32(p, static_cast<uint32_t>(x)), Put32(p, static_cast<uint32_t>(y));
    Put32(p, static_cast<uint32_t>(text.size()));
    Put32(p, 76);         // the string follows the record's fixed fields
    Put32(p, 0);          // options
    for (int i = 0; i < 4; ++i) Put32(p, 0);
    Put32(p, 0);          // no spacing array
    for (char16_t c : text) Put16(p, c);
    while (p.size() % 4) p.push_back(0);
    return Raw(84, p);
  }

  Bytes File() const {
    Bytes out;
    Put32(out, firstType);
    Put32(out, 88);
    for (int32_t v : bounds) Put32(out, static_cast<uint32_t>(v));
    for (int32_t f : frame) Put32(out, static_cast<uint32_t>(f));
    Put32(out, 0x464D4520);
    Put32(out, 0x10000);
    Put32(out, 0);  // size, filled below
    Put32(out, 0);  // records
    Put16(out, handles);
    Put16(out, 0);
    Put32(out, 0), Put32(out, 0), Put32(out, 0);
    Put32(out, static_cast<uint32_t>(device[0])), Put32(out, static_cast<uint32_t>(device[1]));
    Put32(out, static_cast<uint32_t>(millimetres[0])), Put32(out, static_cast<uint32_t>(millimetres[1]));
    out.insert(out.end(), records.begin(), records.end());
    Put32(out, 14), Put32(out, 20), Put32(out, 0), Put32(out, 16), Put32(out, 20);
    uint32_t size = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[48 + i] = static_cast<uint8_t>(size >> (8 * i));
    return out;
  }
};

}  // namespace vectortest
