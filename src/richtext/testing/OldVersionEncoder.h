#pragma once
// Writes documents in the layouts of older format versions, from record images spelled out by
// offset at their newest size; each image is cut to the size its version stores.
#include <string>
#include <vector>

#include "richtext/NativeDocument.h"
#include "richtext/testing/DocTesting.h"

namespace richtext::doctesting {

struct OldLine {
  std::string text;
  std::vector<uint16_t> ids;  // one id: the compacted form
  std::vector<uint16_t> tags;
  std::string lead;
  uint32_t para = 0, cell = 0, frame = 0;
};

struct OldFont {
  std::string record;     // 120 bytes
  std::string picture;    // the picture block up to the animation flag
  std::string animation;  // the flag and record (version 19 on)
};

struct OldDocument {
  std::vector<OldLine> lines;
  std::vector<OldFont> fonts;
  std::vector<std::string> oldestFonts;  // 34-byte records behind 0xBE, used when not empty
  std::vector<std::string> paras, tabs, sections, rows, cells, frames, styles, bullets;
  std::vector<std::string> tags;  // each: record, name length and name, 0, text length and text
  // 0xBA instead of the separator of this table (0 rows ... 5 tags); -1: every table is there.
  int endBeforeTable = -1;
  int32_t paperHeight = 15840, paperWidth = 12240, paperSize = 1, orientation = 1;
};

inline std::string EncodeOld(const OldDocument& d, int v) {
  const std::string sep(1, static_cast<char>(0xBF));
  std::string out;
  for (const OldLine& l : d.lines) out += l.text + "\r\n";
  out += std::string(kSignature) + "\r\n";
  auto count = [&](uint32_t n, bool narrow) { out += narrow ? std::string(1, static_cast<char>(n)) : U32(n); };
  auto id = [&](uint16_t n, bool narrow) { out += narrow ? std::string(1, static_cast<char>(n)) : U16(n); };
  for (const OldLine& l : d.lines) {
    count(static_cast<uint32_t>(l.ids.size()), v < 3);
    for (uint16_t i : l.ids) id(i, v < 13);
  }
  auto runs = [&](auto has, auto put) {
    out += sep;
    uint32_t run = 0;
    for (const OldLine& l : d.lines) {
      if (has(l)) {
        if (run) out += U32(0) + U32(run), run = 0;
        out += U32(static_cast<uint32_t>(l.text.size()));
        put(l);
      } else {
        ++run;
      }
    }
    if (run) out += U32(0) + U32(run);
  };
  if (v > 17)
    runs([](const OldLine& l) { return !l.tags.empty(); },
         [&](const OldLine& l) {
           for (uint16_t t : l.tags) out += U16(t);
         });
  if (v > 22) runs([](const OldLine& l) { return !l.lead.empty(); }, [&](const OldLine& l) { out += l.lead; });
  if (!d.oldestFonts.empty()) {
    out += std::string(1, static_cast<char>(0xBE));
    count(static_cast<uint32_t>(d.oldestFonts.size()), v < 13);
    for (const std::string& f : d.oldestFonts) out += f;
  } else {
    out += sep;
    if (v < 13)
      out += std::string(1, static_cast<char>(d.fonts.size()));
    else
      out += U16(static_cast<uint16_t>(d.fonts.size()));
    for (const OldFont& f : d.fonts) {
      out += f.record.substr(0, v < 25 ? 100 : 120) + f.picture;
      if (v >= 19) out += f.animation;
    }
  }
  out += sep;
  for (const OldLine& l : d.lines) {
    if (v < 2)
      out += std::string(1, static_cast<char>(l.para));
    else if (v < 11)
      out += U32(l.para);
    else
      out += U32(l.para) + U32(l.cell) + U32(l.frame);
  }
  auto table = [&](const std::vector<std::string>& recs, size_t size) {
    out += sep + U32(static_cast<uint32_t>(recs.size()));
    for (const std::string& r : recs) out += r.substr(0, size);
  };
  table(d.paras, v < 5 ? 40 : 72);
  table(d.tabs, v < 8 ? 164 : 184);
  table(d.sections, 68);
  const std::vector<std::string>* later[] = {&d.rows, &d.cells, &d.frames, &d.styles, &d.bullets};
  const size_t sizes[] = {v < 21 ? 80u : 104u, v < 12 ? 76u : 92u, v < 6 ? 48u : v == 6 ? 68u : 86u, 192u, 55u};
  bool ended = false;
  for (int t = 0; t < 6 && !ended; ++t) {
    if (t == d.endBeforeTable) {
      ended = true;
      break;
    }
    if (t < 5) {
      table(*later[t], sizes[t]);
    } else if (v > 17) {
      out += sep + U32(static_cast<uint32_t>(d.tags.size()));
      for (const std::string& tag : d.tags) out += tag;
    }
  }
  out += std::string(1, static_cast<char>(0xBA));
  std::string info = Rec(602, {{3, static_cast<uint32_t>(d.paperHeight)}, {7, static_cast<uint32_t>(d.paperWidth)},
                               {11, static_cast<uint32_t>(d.paperSize)}, {15, static_cast<uint32_t>(d.orientation)}});
  info[0] = static_cast<char>(0xBA);
  info[1] = 0x28;
  info[2] = static_cast<char>(v);
  return out + info;
}

// One tag entry as stored.
inline std::string TagEntry(const std::string& record, const std::string& name, const std::string& text) {
  return record + U32(static_cast<uint32_t>(name.size())) + name + U32(0) + U32(static_cast<uint32_t>(text.size())) +
         text;
}

}  // namespace richtext::doctesting
