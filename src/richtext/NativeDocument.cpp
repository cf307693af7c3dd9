#include "richtext/NativeDocument.h"

#include "platform/MessageBox.h"

namespace richtext {

DocReport MessageBoxReport() {
  return [](const std::string& caption, const std::string& text) {
    platform::ShowMessageBox({caption.empty() ? "Error" : caption, text, platform::kMbOk, 0});
  };
}

FontRecord DefaultFont() { return FontRecord{}; }

TerDocument::TerDocument() { Reset(); }

void TerDocument::Reset() {
  lines.assign(1, TerLine{});
  fonts.assign(1, DefaultFont());
  fonts[0].inUse = true;
  paras.assign(1, ParaRecord{});
  tabs.assign(1, TabRecord{});
  sections.assign(1, SectionRecord{});
  rows.assign(1, RowRecord{});
  cells.assign(1, CellRecord{});
  frames.assign(1, FrameRecord{});
  StyleRecord normal;
  normal.name = "Normal";
  normal.kind = 2;
  StyleRecord charDefault;
  charDefault.name = "Default Paragraph Font";
  charDefault.kind = 1;
  styles = {normal, charDefault};
  bullets.assign(1, BulletRecord{});
  tags.assign(1, TagRecord{});
  fileInfo.fill(0);
  fileInfo[0] = 0xBA;
  fileInfo[1] = 0x28;
  formatAsRead = kFormatNative;
  modified = false;
}

void TerDocument::Report(const std::string& caption, const std::string& text) const {
  if (report) report(caption, text);
}

void MarkShownFonts(std::vector<uint16_t>& ids, uint16_t last, uint8_t* used) {
  // Formats change a few times a line, so nearly every stretch of 16 characters carries one id, or
  // the id of its first character and then that of its last: such a stretch is one compare of its
  // 16 ids at once and two stores, not 16 stores, and the test of it comes out the same way
  // stretch after stretch.
  constexpr size_t kStretch = 16;
  auto mark = [&](uint16_t& id) {
    if (id > last) id = 0;
    used[id] = 1;
  };
  uint16_t* p = ids.data();
  const size_t n = ids.size();
  size_t i = 0;
  for (; i + kStretch <= n; i += kStretch) {
    const uint16_t first = p[i];
    const uint16_t end = p[i + kStretch - 1];
    uint16_t other = 0;
    for (size_t k = 0; k < kStretch; ++k) other |= static_cast<uint16_t>((p[i + k] != first) & (p[i + k] != end));
    if (other == 0 && first <= last && end <= last) {
      used[first] = 1;
      used[end] = 1;
      continue;
    }
    for (size_t k = 0; k < kStretch; ++k) mark(p[i + k]);
  }
  for (; i < n; ++i) mark(p[i]);
}

void RecomputeSections(TerDocument& doc) {
  // A section runs from the line after the previous break to the line carrying its own break;
  // the section that no break names runs to the end.
  int32_t start = 0;
  std::vector<bool> ended(doc.sections.size(), false);
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    const TerLine& line = doc.lines[i];
    if (line.breakKind != kBreakSection) continue;
    auto s = static_cast<size_t>(line.breakSection);
    if (s >= doc.sections.size()) continue;
    doc.sections[s].firstLine = start;
    doc.sections[s].lastLine = static_cast<int32_t>(i);
    ended[s] = true;
    start = static_cast<int32_t>(i) + 1;
  }
  if (!doc.sections.empty() && !ended[0]) {
    doc.sections[0].firstLine = start;
    doc.sections[0].lastLine = static_cast<int32_t>(doc.lines.size()) - 1;
  }
}

}  // namespace richtext
