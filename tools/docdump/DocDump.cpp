/*
 * Turns the bytes of a stored rich-text document into a plain listing, one record to a line.
 * DumpDocument has the native reader fill a TerDocument, then walks its tables in a fixed order:
 * text lines, fonts, paragraphs, tab sets, bullets, table rows and cells, and closing counts.
 * Small helpers turn numeric codes into words, with a fallback for values they don't know. What
 * the reader reports while loading is gathered on the side and printed last, and a failed load is
 * still listed.
 */
#include "docdump/DocDump.h"

#include <cstdio>
#include <vector>

#include "richtext/NativeReader.h"

namespace docdump {
namespace {

using namespace richtext;

// Six is the minimum width: 0xFF gives "0x0000FF", while a value above 0xFFFFFF shows all its
// digits. Even eight digits fit the buffer.
std::string Hex6(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%06X", v);
  return b;
}

std::string Colour(uint32_t v) { return v == kNoColour ? "none" : Hex6(v); }

// Names follow the order of the table, so bold with italic gives "bold,italic". A bit without an
// entry is dropped silently, and a style made only of such bits reads "plain".
std::string Styles(uint32_t bits) {
  static const std::pair<uint32_t, const char*> kNames[] = {
      {kStyleBold, "bold"},         {kStyleItalic, "italic"},          {kStyleUnderline, "underline"},
      {kStyleDoubleUnderline, "double-underline"}, {kStyleStrike, "strike"}, {kStyleSuperscript, "superscript"},
      {kStyleSubscript, "subscript"}, {kStyleHidden, "hidden"},         {kStylePicture, "picture"},
      {kStyleBoxed, "boxed"},         {kStyleProtected, "protected"},    {kStyleHyperlink, "hyperlink"}};
  std::string out;
  for (auto [bit, name] : kNames)
    if (bits & bit) out += std::string(out.empty() ? "" : ",") + name;
  return out.empty() ? "plain" : out;
}

// The first flag that matches wins: with both centred and right set, the answer is "centre". No
// flag at all means left.
std::string Align(uint32_t flags) {
  if (flags & kParaCentred) return "centre";
  if (flags & kParaRight) return "right";
  if (flags & kParaJustified) return "justify";
  return "left";
}

const char* TabKind(int32_t k) {
  switch (k) {
    case 1: return "right";
    case 2: return "centre";
    case 3: return "decimal";
    default: return "left";
  }
}

const char* Leader(uint8_t l) {
  switch (l) {
    case 1: return "dots";
    case 2: return "hyphens";
    case 4: return "underline";
    default: return "none";
  }
}

const char* PictureKind(int32_t k) {
  switch (k) {
    case 0: return "bitmap";
    case 1: case 3: return "metafile";
    case 9: return "enhanced metafile";
    case 2: return "control";
    case 6: return "form field";
    default: return "unknown";
  }
}

const char* FormatName(int f) {
  switch (f) {
    case kFormatNative: return "native";
    case kFormatText: return "plain text";
    case kFormatRtf: return "RTF";
    default: return "?";
  }
}

// Runs of one format id along a line: "0-4 font 1, 5 font 2".
std::string Runs(const TerLine& line) {
  // A compacted line has one format for all its text, so there are no runs to look for.
  if (line.compacted) return "all font " + std::to_string(line.format);
  std::string out;
  size_t start = 0;
  // The loop goes one step past the last character so that the final run is written too; the size
  // test comes first, so FormatAt is never asked about that position. With six characters in fonts
  // 1 1 1 1 1 2, i = 5 writes "0-4 font 1" and i = 6 writes "5 font 2". Empty text skips the loop
  // and gives "none".
  for (size_t i = 1; i <= line.text.size(); ++i) {
    if (i < line.text.size() && line.FormatAt(i) == line.FormatAt(start)) continue;
    if (!out.empty()) out += ", ";
    out += std::to_string(start) + (i - 1 > start ? "-" + std::to_string(i - 1) : "") + " font " +
           std::to_string(line.FormatAt(start));
    start = i;
  }
  return out.empty() ? "none" : out;
}

}  // namespace

std::string NameControls(std::string_view text) {
  std::string out;
  for (char ch : text) {
    // Made unsigned so that a byte from 0x80 up is not negative where char is signed, which would
    // pass it off as a control below 0x20. Such bytes go out unchanged, in the document's own
    // encoding.
    auto c = static_cast<uint8_t>(ch);
    switch (c) {
      case kParaEnd: out += "<para>"; break;
      case kCellEnd: out += "<cell>"; break;
      case kRowEnd: out += "<row>"; break;
      case kSectionBreak: out += "<section>"; break;
      case kLineBreak: out += "<line>"; break;
      case kPageBreak: out += "<page>"; break;
      case '\t': out += "<tab>"; break;
      case static_cast<uint8_t>(kPictureChar): out += "<picture>"; break;
      default:
        if (c < 0x20) {
          char b[8];
          std::snprintf(b, sizeof b, "\\x%02X", c);
          out += b;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

std::string DumpDocument(std::string_view stored) {
  TerDocument doc;
  std::vector<std::string> messages;
  // Set before the load, since the reader's messages come through this callback while it runs.
  doc.report = [&](const std::string& caption, const std::string& text) { messages.push_back(caption + ": " + text); };
  int ok = LoadDocumentFromBlock(doc, std::make_shared<const std::string>(stored), "", false);
  std::string o;
  auto line = [&](const std::string& s) { o += s + "\n"; };
  line("bytes: " + std::to_string(stored.size()));
  // A version is printed only for the native format.
  line(doc.formatAsRead == kFormatNative ? "version: " + std::to_string(doc.ReadVersion()) : "version: none");
  line("format as read: " + std::to_string(doc.formatAsRead) + " (" + FormatName(doc.formatAsRead) + ")");
  // No early return: whatever the document holds after a failed read is listed below.
  if (!ok) line("read: failed");
  line("lines: " + std::to_string(doc.lines.size()));
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    const TerLine& l = doc.lines[i];
    line("  " + std::to_string(i) + ": para " + std::to_string(l.para) + " cell " + std::to_string(l.cell) +
         " frame " + std::to_string(l.frame) + " | \"" + NameControls(l.text) + "\"");
    line("     runs: " + Runs(l) + (l.tags.empty() ? "" : " (tagged)") + (l.lead.empty() ? "" : " (lead bytes)"));
  }
  line("fonts: " + std::to_string(doc.fonts.size()));
  for (size_t i = 0; i < doc.fonts.size(); ++i) {
    const FontRecord& f = doc.fonts[i];
    // An unused slot is skipped but keeps its number, so the indexes match the "font N" of the
    // runs above. The heading counts unused slots as well.
    if (!f.inUse) continue;
    std::string s = "  " + std::to_string(i) + ": ";
    // Pictures share the font table, marked by a style bit; for them the picture's sizes are
    // printed instead of a typeface.
    if (f.style & kStylePicture) {
      const PictureData& p = f.picture;
      s += std::string("picture ") + PictureKind(f.pictureKind) + " " + std::to_string(f.naturalWidth) + "x" +
           std::to_string(f.naturalHeight) + " px, shown " + std::to_string(p.widthPt) + "x" +
           std::to_string(p.heightPt) + " pt, info " + std::to_string(p.info.size()) + " bytes, image " +
           std::to_string(p.image.size()) + " bytes";
      if (!p.linkName.empty()) s += ", linked \"" + p.linkName + "\"";
      if (p.animated == 1) s += ", animated (next frame " + std::to_string(p.animation.nextFrame) + ")";
    } else {
      s += "\"" + f.typeface + "\" " + std::to_string(f.pointSize) + " pt " + Styles(f.style) + ", colour " +
           Colour(f.textColour) + ", background " + Colour(f.backColour);
      if (f.codePage != 1252) s += ", code page " + std::to_string(f.codePage);
    }
    line(s);
  }
  line("paragraphs: " + std::to_string(doc.paras.size()));
  for (size_t i = 0; i < doc.paras.size(); ++i) {
    const ParaRecord& p = doc.paras[i];
    line("  " + std::to_string(i) + ": " + Align(p.flags) + ", indents " + std::to_string(p.leftIndent) + " " +
         std::to_string(p.rightIndent) + " " + std::to_string(p.firstIndent) + ", space " +
         std::to_string(p.spaceBefore) + " " + std::to_string(p.spaceAfter) + " " + std::to_string(p.lineSpacing) +
         ", tab set " + std::to_string(p.tabId) +
         ((p.flags & kParaBullet) ? ", bullet " + std::to_string(p.bulletId) : std::string()));
  }
  line("tab sets: " + std::to_string(doc.tabs.size()));
  for (size_t i = 0; i < doc.tabs.size(); ++i) {
    const TabRecord& t = doc.tabs[i];
    std::string s = "  " + std::to_string(i) + ":";
    // The stored count is capped at kMaxTabStops, so a larger one does not lead the loop past that
    // many stops.
    for (uint32_t k = 0; k < t.count && k < kMaxTabStops; ++k)
      s += std::string(k ? "," : "") + " " + std::to_string(t.position[k]) + " " + TabKind(t.kind[k]) + " " +
           Leader(t.leader[k]);
    line(t.count ? s : s + " no stops");
  }
  line("bullets: " + std::to_string(doc.bullets.size()));
  for (size_t i = 0; i < doc.bullets.size(); ++i) {
    const BulletRecord& b = doc.bullets[i];
    char ch[8];
    std::snprintf(ch, sizeof ch, "0x%02X", b.character);
    if (b.isBullet) {
      line("  " + std::to_string(i) + ": bullet " + ch + " in " + (b.font == 2 ? "Wingdings" : "Symbol"));
      continue;
    }
    // A zero byte means no character and prints as "none", which keeps NUL out of the listing.
    auto around = [](uint8_t c) { return c ? "'" + std::string(1, static_cast<char>(c)) + "'" : std::string("none"); };
    line("  " + std::to_string(i) + ": numbering from " + std::to_string(b.start) + " " +
         (b.numberStyle == 1 ? "upper-case letters" : b.numberStyle == 2 ? "lower-case letters" : "decimal") +
         ", before " + around(b.before) + ", after " + around(b.after) +
         ((b.flags & kBulletContinues) ? ", continues the list before" : ""));
  }
  // Entry 0 is left out of both the count and the loop, so the table must hold at least that
  // entry: three entries print 2, then rows 1 and 2.
  line("table rows: " + std::to_string(doc.rows.size() - 1));
  for (size_t i = 1; i < doc.rows.size(); ++i) {
    const RowRecord& r = doc.rows[i];
    line("  row " + std::to_string(i) + ": cells " + std::to_string(r.firstCell) + "-" + std::to_string(r.lastCell) +
         ", left " + std::to_string(r.left) + ", gap " + std::to_string(r.gap));
  }
  for (size_t i = 1; i < doc.cells.size(); ++i) {
    const CellRecord& c = doc.cells[i];
    line("  cell " + std::to_string(i) + ": row " + std::to_string(c.rowId) + ", left " + std::to_string(c.left) +
         ", width " + std::to_string(c.width) + (c.rowSpan > 1 ? ", spans " + std::to_string(c.rowSpan) + " rows" : "") +
         ((c.flags & kCellMergedContinue) ? ", merged with the cell above" : ""));
  }
  // Frames and tags leave out their entry 0 as rows do; sections and styles are counted in full.
  line("sections: " + std::to_string(doc.sections.size()) + ", frames: " + std::to_string(doc.frames.size() - 1) +
       ", styles: " + std::to_string(doc.styles.size()) + ", tags: " + std::to_string(doc.tags.size() - 1));
  line("messages: " + std::to_string(messages.size()));
  for (const std::string& m : messages) line("  " + m);
  return o;
}

}  // namespace docdump
