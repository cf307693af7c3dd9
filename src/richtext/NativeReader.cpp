/*
 * Turns stored bytes into a TerDocument. TerRead picks RTF, native or plain text, splits the text
 * into lines up to the signature line, and for a native document hands the offset behind that line
 * to ReadCfmt. There CfmtReader walks the binary tables in stored order, with layouts chosen by
 * the version byte that ReadFileInfo took from the end of the bytes. A damaged table is reported
 * and may end the walk, but Finish still runs, so the ids of what was read are held to their
 * tables. AttachSectionData comes last because it needs both the lines and the sections.
 */
#include "richtext/NativeReader.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "foundation/ByteReader.h"
#include "foundation/TraceChannel.h"
#include "richtext/NativeRecords.h"
#include "richtext/RtfReader.h"

namespace richtext {
namespace {

using corvane::ByteReader;

// A record stored with `stored` bytes read into its full layout; the bytes an older version
// lacks read as zero.
template <class R, class Fields>
bool GetRecord(ByteReader& r, size_t stored, size_t full, R& rec, Fields fields) {
  // Takes exactly the stored length, so the cursor lands on the next record even when the full
  // layout is longer: a version 4 paragraph consumes 40 bytes and the rest of its image is zero.
  // When the bytes run out, rec is left untouched.
  std::string_view b = r.bytes(stored);
  if (!r) return false;
  std::string image(b);
  image.resize(full, '\0');
  ByteReader rr(image);
  FieldReader io(rr);
  fields(io, rec);
  return true;
}

// Reads the binary section with a single cursor. Run must come before Finish: Run fills the
// tables, and Finish then checks ids that point from one table into another that may have been
// read later.
class CfmtReader {
 public:
  // The version comes from doc.fileInfo, so ReadFileInfo has to have filled that block first.
  CfmtReader(TerDocument& doc, std::string_view bytes, size_t offset) : doc_(doc), r_(bytes), v_(doc.fileInfo[2]) {
    r_.seek(offset);
  }

  void Run() {
    // A count that does not fit its line is reported but does not stop the run by itself; only a
    // failed reader does.
    if (!CharFormats()) return;
    if (v_ > 17) LineRuns("Char Tag Ids", 2);
    if (v_ > 22) LineRuns("Char Lead Bytes", 1);
    if (!Fonts() || !LineIds()) return;
    // A damaged paragraph table is reported inside Paras and the run goes on, whereas a failure in
    // Fonts, LineIds or Tabs ends it.
    Paras();
    if (!Tabs()) return;
    enum Outcome { kRead, kEnd, kFailed };
    // Reads one separator byte and then the table behind it. Where mayEnd is set, kTablesEnd in
    // place of the separator closes the list early without an error, and the tables not reached
    // keep what the document already held.
    auto table = [&](auto& vec, size_t stored, size_t full, size_t min, bool mayEnd, const char* message,
                     auto fields) {
      uint8_t sep = r_.u8();
      if (r_ && mayEnd && sep == kTablesEnd) return kEnd;
      if (r_ && sep == kSeparator && ReadTable(vec, stored, full, min, SIZE_MAX, fields)) return kRead;
      Report(message);
      return kFailed;
    };
    // The section table has to be present, so kTablesEnd counts as damage here.
    Outcome o = table(doc_.sections, kSectionRecordSize, kSectionRecordSize, 1, false, "Section Table data missing.",
                      [](auto& io, auto& x) { SectionFields(io, x); });
    if (o != kRead) return;
    for (SectionRecord& s : doc_.sections) {
      if (v_ < 8) s.orientation = 1;
      // Before version 15 the flags read the other way round: a stored 0 becomes 1, and a stored 4
      // becomes 0.
      if (v_ < 15) s.flags = s.flags == 0 ? 1 : 0;
      // Before version 20 the margins stand in for both distances, whatever the record holds.
      if (v_ < 20) s.headerDistance = s.topMargin, s.footerDistance = s.bottomMargin;
    }
    o = table(doc_.rows, v_ < 21 ? 80 : kRowRecordSize, kRowRecordSize, 1, true,
              "Table array data missing or table allocation error.", [](auto& io, auto& x) { RowFields(io, x); });
    if (o == kRead && v_ < 8)
      for (RowRecord& row : doc_.rows) row.height = 0;
    // Each further table is read only while o is still kRead, so an early end or a failure skips
    // all the later ones.
    if (o == kRead)
      o = table(doc_.cells, v_ < 12 ? 76 : kCellRecordSize, kCellRecordSize, 1, true,
                "Cell Table data missing or cell table allocation error.", [](auto& io, auto& x) { CellFields(io, x); });
    if (o == kRead && v_ < 12)
      for (CellRecord& c : doc_.cells) c.backColour = kNoColour;
    if (o == kRead)
      o = table(doc_.frames, v_ < 6 ? 48 : v_ == 6 ? 68 : kFrameRecordSize, kFrameRecordSize, 1, true,
                "Paragraph Frame Table data missing.", [](auto& io, auto& x) { FrameFields(io, x); });
    // The style table is filled up to two entries, because ClampIds falls back to style 1 for a
    // font's charStyle.
    if (o == kRead) {
      for (FrameRecord& f : doc_.frames) {
        if (v_ < 7) f.fillColour = kNoColour, f.fillPattern = 1;
        // One set bit among 0x80, 0x100 and 0x200 is enough: flags 0x100 become 0x4100.
        if (v_ < 22 && (f.flags & 0x380)) f.flags |= 0x4000;
      }
      // The style table's own message carries no text; say what is missing.
      o = table(doc_.styles, kStyleRecordSize, kStyleRecordSize, 2, true, "Style Table data missing.",
                [](auto& io, auto& x) { StyleFields(io, x); });
    }
    if (o == kRead) {
      for (StyleRecord& s : doc_.styles) {
        if (v_ < 14) s.paraFlags2 = 0;
        if (v_ < 17) s.paraBack = kNoColour;
      }
      o = table(doc_.bullets, kBulletRecordSize, kBulletRecordSize, 1, true,
                "Bullet Table data missing or bullet allocation error.", [](auto& io, auto& x) { BulletFields(io, x); });
    }
    // Tag records have variable length, so they go through Tags instead of the shared table
    // reader. Up to version 17 o stays kRead here and Trailer expects the closing byte next.
    if (o == kRead && v_ > 17) {
      uint8_t sep = r_.u8();
      if (r_ && sep == kTablesEnd)
        o = kEnd;
      else if (!(r_ && sep == kSeparator && Tags()))
        o = kFailed, Report("Tag Table data missing or tag table allocation error.");
    }
    // After a failed table the cursor no longer stands at a known place, so no trailer is looked
    // for. After kEnd the closing byte is already consumed, and Trailer has to know that.
    if (o == kFailed) return;
    Trailer(o == kEnd);
  }

  // Whatever was read: fonts no character uses go, ids are held to their tables.
  void Finish() {
    doc_.formatAsRead = kFormatNative;
    // Needs the final size of every table, so it cannot move into the reading of the single
    // tables.
    ClampIds();
    // One pass over every character: ids beyond the font table read as 0, and each id marks its
    // font used.
    std::vector<uint8_t> used(doc_.fonts.size(), 0);
    // Font 0 is the fallback for ids out of range, so it stays in use even when no character names
    // it. This needs a font table that is not empty; Fonts replaces the table only when it read at
    // least one record.
    used[0] = 1;
    const size_t fonts = doc_.fonts.size();
    // The highest valid id, held to what 16 bits can express: 3 fonts give 2, and 65536 or more
    // would give 65535.
    const auto last = static_cast<uint16_t>(std::min<size_t>(fonts, size_t{UINT16_MAX} + 1) - 1);
    for (TerLine& line : doc_.lines) {
      if (line.compacted) {
        if (line.format >= fonts) line.format = 0;
        used[line.format] = 1;
        continue;
      }
      MarkShownFonts(line.formats, last, used.data());
    }
    // Frames chained from a used animated picture are used too; a chain that comes back on itself
    // ends there.
    for (size_t i = 0; i < doc_.fonts.size(); ++i) {
      if (!used[i]) continue;
      std::vector<bool> seen(doc_.fonts.size(), false);
      size_t at = i;
      while (at < doc_.fonts.size() && !seen[at] && doc_.fonts[at].picture.animated == 1) {
        seen[at] = true;
        // The cast through uint32_t turns a negative frame number into a huge one, which the range
        // check below then rejects. Frame 0 ends the chain.
        auto next = static_cast<size_t>(static_cast<uint32_t>(doc_.fonts[at].picture.animation.nextFrame));
        if (next == 0 || next >= doc_.fonts.size()) break;
        used[next] = true;
        at = next;
      }
    }
    // Unused fonts are reset in their slot and not erased, because erasing would shift the ids
    // that lines and animation chains hold.
    for (size_t i = 0; i < doc_.fonts.size(); ++i) {
      if (!used[i]) {
        doc_.fonts[i] = DefaultFont();
        continue;
      }
      doc_.fonts[i].inUse = true;
      if (v_ == 0) doc_.fonts[i].backColour = kNoColour;
    }
    // A paragraph with none of the three other alignments gets the left flag, so one alignment
    // flag is set in every paragraph.
    for (ParaRecord& p : doc_.paras)
      if (!(p.flags & (kParaCentred | kParaRight | kParaJustified))) p.flags |= kParaLeft;
    // In the first two styles a background of 0 means none, also in versions that store a
    // background.
    for (size_t i = 0; i < 2 && i < doc_.styles.size(); ++i)
      if (doc_.styles[i].paraBack == 0) doc_.styles[i].paraBack = kNoColour;
  }

 private:
  // Says what is missing in the system's words, and traces where the stored document goes wrong:
  // where the reader ran out, else the field at `field` (or where the reader stands) whose value
  // does not fit. Offsets count from the document's first byte.
  void Report(const char* text, const char* caption = "ReadCfmt", size_t field = SIZE_MAX) {
    // Works on a copy, so that the seek and the planted error do not disturb the cursor the next
    // table reads from. A reader that already failed keeps its own place of failure.
    ByteReader at = r_;
    if (at.ok()) {
      at.seek(field == SIZE_MAX ? r_.offset() : field);
      at.invalid("a value that does not fit");
    }
    Trace("Stored document: %s \"%s\": damaged at %s", caption, text, corvane::DamageWhere(at).c_str());
    doc_.Report(caption, text);
  }

  // Ids take one byte before version 13 and two from then on. Only the fixed limit is applied
  // here, since the font table has not been read yet.
  uint16_t FormatId() {
    uint16_t id = v_ < 13 ? r_.u8() : r_.u16le();
    return id >= kMaxFonts ? 0 : id;
  }

  bool CharFormats() {
    const size_t width = v_ < 13 ? 1 : 2;
    for (TerLine& line : doc_.lines) {
      const size_t countAt = r_.offset();
      uint32_t n = v_ < 3 ? r_.u8() : r_.u32le();
      // A count of 1 means one id for the whole line, however long the text is. If that id cannot
      // be read, control falls through to the report below.
      if (r_ && n == 1) {
        line.compacted = true;
        line.format = FormatId();
        line.formats.clear();
        if (r_) continue;
      }
      // The count must match the text so that formats[i] belongs to character i. Asking for the
      // bytes before the resize keeps a damaged count from sizing the vector.
      if (!r_ || n != line.text.size() || !r_.has(n * width)) {
        Report("Some Character Formatting data missing.", "ReadCfmt", countAt);
        return r_.ok();
      }
      // The ids of a line are taken in one read and decoded from there.
      auto ids = reinterpret_cast<const uint8_t*>(r_.bytes(n * width).data());
      // Ids past the font table (and so every id above 449) become 0 when the table is known.
      line.compacted = false;
      line.formats.resize(n);
      // Stored ids are little-endian, so such a machine can copy them as they are; others assemble
      // them: bytes 2C 01 give 0x2C | 0x01 << 8 = 300.
      if (width == 2 && std::endian::native == std::endian::little) {
        std::memcpy(line.formats.data(), ids, 2 * size_t{n});
      } else {
        for (size_t i = 0; i < n; ++i)
          line.formats[i] = width == 1 ? ids[i] : static_cast<uint16_t>(ids[2 * i] | ids[2 * i + 1] << 8);
      }
    }
    return true;
  }

  // Tag ids (width 2) or lead bytes (width 1): a line's values, or a run of lines without.
  void LineRuns(const char* caption, size_t width) {
    r_.u8();  // separator
    size_t i = 0;
    while (i < doc_.lines.size()) {
      const size_t countAt = r_.offset();
      uint32_t n = r_.u32le();
      if (r_ && n == 0) {
        uint32_t k = r_.u32le();
        // Holds the run to the lines left: with 5 lines and i at 3, a stored run of 9 moves i by
        // 2, to the end.
        i += std::min<size_t>(k, doc_.lines.size() - i);
        if (r_) continue;
      }
      TerLine& line = doc_.lines[i];
      if (!r_ || n != line.text.size() || !r_.has(n * width)) {
        Report("Some Character Formatting data missing.", caption, countAt);
        return;
      }
      if (width == 2) {
        line.tags.resize(n);
        for (uint16_t& t : line.tags) t = r_.u16le();
      } else {
        line.lead = std::string(r_.bytes(n));
      }
      ++i;
    }
  }

  bool FontRecordAt(FontRecord& f, bool oldest, uint32_t id) {
    f = DefaultFont();
    if (oldest) {
      // Clearing the picture bit also keeps later code from taking the font for a picture.
      f.style = r_.u8() & ~kStylePicture;  // these records carry no picture block
      f.pointSize = r_.u16le();
      f.typeface = r_.fixedString(31);
      return r_.ok();
    }
    uint32_t linkLen = 0;
    // The link length sits in the middle of the record but has no field in FontRecord, so it is
    // caught in a local between the two halves and used below.
    bool ok = GetRecord(r_, v_ < 25 ? kOldFontRecordSize : kFontRecordSize, kFontRecordSize, f,
                        [&](auto& io, auto& x) {
                          FontFields(io, x);
                          io.u32(linkLen);
                          FontFieldsAfterLink(io, x);
                        });
    if (!ok) return false;
    if (v_ < 8) f.charStyle = 1, f.held84 = 0;
    if (!(f.style & kStylePicture)) return true;
    PictureData& p = f.picture;
    // With a length of 0 or 1 no name bytes are read. A longer name is cut at its first NUL, or
    // kept whole when it has none.
    if (linkLen > 1) {
      std::string_view name = r_.bytes(linkLen);
      p.linkName = std::string(name.substr(0, std::min(name.find('\0'), name.size())));
    }
    // Both sizes are stored ahead of both blocks, so they must be read before the image and the
    // info. A size beyond the bytes left fails the reader, and the final r_.ok() turns that into a
    // failed record.
    p.heightPt = r_.u32le();
    p.widthPt = r_.u32le();
    uint32_t imageSize = r_.u32le();
    uint32_t infoSize = r_.u32le();
    p.image = std::string(r_.bytes(imageSize));
    p.info = std::string(r_.bytes(infoSize));
    if (f.objectKind != 0 && f.objectSize != 0) p.object = std::string(r_.bytes(f.objectSize));
    if (v_ >= 19) {
      p.animated = r_.u32le();
      if (p.animated == 1) {
        GetRecord(r_, kAnimationRecordSize, kAnimationRecordSize, p.animation,
                  [](auto& io, auto& x) { AnimationFields(io, x); });
        // The playing state starts afresh: all loops are left, the counter is 0, and ownId is the
        // record's index in the font table.
        p.animation.loopsLeft = p.animation.loops;
        p.animation.ownId = static_cast<int32_t>(id);
        p.animation.counter = 0;
      }
    }
    return r_.ok();
  }

  bool Fonts() {
    const size_t sepAt = r_.offset();
    uint8_t sep = r_.u8();
    // Two separators are valid, and kOldFontSeparator selects the oldest record layout for the
    // whole table.
    if (!r_ || (sep != kSeparator && sep != kOldFontSeparator)) {
      Report("Font Table Incomplete!", "ReadCfmt", sepAt);
      return false;
    }
    uint32_t count = v_ < 13 ? r_.u8() : r_.u16le();
    std::vector<FontRecord> fonts;
    // Records past the table's limit are read over, so that what follows them still reads.
    for (uint32_t i = 0; i < count && r_; ++i) {
      FontRecord f;
      if (!FontRecordAt(f, sep == kOldFontSeparator, i)) break;
      if (fonts.size() < kMaxFonts) fonts.push_back(std::move(f));
    }
    // Fonts read before a failure are kept, and with none at all the document's former table
    // stays.
    if (!fonts.empty()) doc_.fonts = std::move(fonts);
    if (!r_) {
      Report("Font Table Incomplete!");
      return false;
    }
    return true;
  }

  bool LineIds() {
    uint8_t sep = r_.u8();
    if (r_ && (sep == kSeparator || sep == kOldFontSeparator)) {
      for (TerLine& line : doc_.lines) {
        // Paragraph ids are taken unchecked here; Paras holds them to its table once that is
        // known. Cell and frame ids follow only from version 11 on.
        if (v_ < 2) {
          line.para = r_.u8();
        } else {
          line.para = r_.u32le();
          if (v_ >= 11) line.cell = r_.u32le(), line.frame = r_.u32le();
        }
      }
    }
    if (!r_ || (sep != kSeparator && sep != kOldFontSeparator)) {
      Report("Some Paragraph Formatting data missing.");
      return false;
    }
    return true;
  }

  template <class R, class Fields>
  bool ReadTable(std::vector<R>& table, size_t stored, size_t full, size_t min, size_t max, Fields fields) {
    // On failure the table stays as it was, since records are gathered in a separate vector. A
    // table shorter than min is filled from the entries the document already had, then with blank
    // records.
    uint32_t count = r_.u32le();
    if (!r_ || count > max) return false;
    // Records are taken one at a time: the count alone never sizes anything.
    std::vector<R> read;
    for (uint32_t i = 0; i < count; ++i) {
      R rec{};
      if (!GetRecord(r_, stored, full, rec, fields)) return false;
      read.push_back(std::move(rec));
    }
    while (read.size() < min) read.push_back(table.size() > read.size() ? table[read.size()] : R{});
    // Replaced only now, because the filling above still reads the old entries.
    table = std::move(read);
    return true;
  }

  void Paras() {
    uint8_t sep = r_.u8();
    bool ok = r_ && sep == kSeparator &&
              ReadTable(doc_.paras, v_ < 5 ? 40 : kParaRecordSize, kParaRecordSize, 1, SIZE_MAX,
                        [](auto& io, auto& x) { ParaFields(io, x); });
    if (!ok) Report("Paragraph Table data missing.");
    // Done even when the table failed, because the table the document still holds may be shorter
    // than the stored ids expect.
    for (TerLine& line : doc_.lines)
      if (line.para >= doc_.paras.size()) line.para = 0;
    if (!ok) return;
    if (v_ < 11) {
      // Old documents kept the cell and frame of a line in two words of its paragraph.
      for (TerLine& line : doc_.lines) {
        // A paragraph with bulletId 3 and flags2 2 puts its lines into cell 3 and frame 2. Several
        // lines may share a paragraph, so both words are cleared only after every line has copied
        // them.
        line.cell = static_cast<uint32_t>(doc_.paras[line.para].bulletId);
        line.frame = doc_.paras[line.para].flags2;
      }
      for (ParaRecord& p : doc_.paras) p.flags2 = p.flags2 ? 1 : 0, p.bulletId = 0;
    }
    for (ParaRecord& p : doc_.paras) {
      // The oldest records hold words 32 to 39 but meant nothing by them.
      if (v_ < 5) p.spaceBefore = p.spaceAfter = p.lineSpacing = 0, p.held44 = 0;
      if (v_ < 8) p.styleId = 0;
      if (v_ < 17) p.backColour = kNoColour;
    }
  }

  bool Tabs() {
    uint8_t sep = r_.u8();
    bool ok = r_ && sep == kSeparator &&
              ReadTable(doc_.tabs, v_ < 8 ? 164 : kTabRecordSize, kTabRecordSize, 1, kMaxTabSets,
                        [](auto& io, auto& x) { TabFields(io, x); });
    if (!ok) {
      Report("Tab Table data missing.");
      // Without a tab table the stored ids have nothing to refer to, so all paragraphs go back to
      // set 0.
      for (ParaRecord& p : doc_.paras) p.tabId = 0;
      return false;
    }
    for (TabRecord& t : doc_.tabs) t.count = std::min<uint32_t>(t.count, kMaxTabStops);
    return true;
  }

  bool Tags() {
    uint32_t count = r_.u32le();
    std::vector<TagRecord> read;
    for (uint32_t i = 0; i < count && r_; ++i) {
      TagRecord t;
      GetRecord(r_, kTagRecordSize, kTagRecordSize, t, [](auto& io, auto& x) { TagFields(io, x); });
      // Name and text each carry their length in front, and the word between them is read and
      // dropped to keep the cursor in step.
      t.name = std::string(r_.bytes(r_.u32le()));
      r_.u32le();
      t.text = std::string(r_.bytes(r_.u32le()));
      t.text2Ref = 0;
      read.push_back(std::move(t));
    }
    // One unreadable tag discards them all, and the document's former tags stay. An empty list
    // gets one blank tag, so that fallback id 0 names an entry.
    if (!r_) return false;
    if (read.empty()) read.emplace_back();
    doc_.tags = std::move(read);
    return true;
  }

  void Trailer(bool tablesEnded) {
    const size_t endAt = r_.offset();
    // When the tables ended early, the closing byte was already taken and must not be read a
    // second time.
    if (!tablesEnded && r_.u8() != kTablesEnd) {
      Report("File Information data missing.", "ReadCfmt", endAt);
      return;
    }
    std::string_view info = r_.bytes(kFileInfoSize);
    if (!r_ || static_cast<uint8_t>(info[0]) != 0xBA) {
      Report("File Information signature missing.");
      return;
    }
    std::copy(info.begin(), info.end(), doc_.fileInfo.begin());
  }

  void ClampIds() {
    auto clamp = [](auto& id, size_t size, auto fallback) {
      // The sign test matters for signed ids, where -1 would otherwise depend on the cast.
      if (id < 0 || static_cast<size_t>(id) >= size) id = fallback;
    };
    for (TerLine& line : doc_.lines) {
      if (line.cell >= doc_.cells.size()) line.cell = 0;
      if (line.frame >= doc_.frames.size()) line.frame = 0;
      for (uint16_t& t : line.tags)
        if (t >= doc_.tags.size()) t = 0;
    }
    for (ParaRecord& p : doc_.paras) {
      clamp(p.tabId, doc_.tabs.size(), 0);
      clamp(p.bulletId, doc_.bullets.size(), 0);
      clamp(p.styleId, doc_.styles.size(), 0);
    }
    for (FontRecord& f : doc_.fonts) {
      // Fonts fall back to style 1, while the other ids checked here fall back to 0.
      clamp(f.charStyle, doc_.styles.size(), 1);
      clamp(f.frameId, doc_.frames.size(), 0);
    }
    for (StyleRecord& s : doc_.styles) {
      clamp(s.tabId, doc_.tabs.size(), 0);
      clamp(s.bulletId, doc_.bullets.size(), 0);
      clamp(s.linkedStyle, doc_.styles.size(), 0);
    }
  }

  TerDocument& doc_;
  // One cursor shared by all table methods; each leaves it where the next begins, so the order of
  // calls in Run is the stored order.
  ByteReader r_;
  // Kept apart from doc_.fileInfo, which Trailer overwrites while the version is still needed by
  // Finish.
  int v_;
};

bool StartsAsRtf(std::string_view bytes) { return IsRtf(bytes); }

}  // namespace

int ReadFileInfo(TerDocument& doc, std::string_view bytes, bool report) {
  // The default block is written first, so a document without a valid trailer is left with version
  // byte 0.
  doc.fileInfo.fill(0);
  doc.fileInfo[0] = 0xBA;
  doc.fileInfo[1] = 0x28;
  if (bytes.size() >= kFileInfoSize) {
    std::string_view info = bytes.substr(bytes.size() - kFileInfoSize);
    if (static_cast<uint8_t>(info[0]) == 0xBA && info[1] == 0x28) {
      std::copy(info.begin(), info.end(), doc.fileInfo.begin());
      return 1;
    }
  }
  if (report) doc.Report("ReadFileInfo", "Not a valid TE document! Formatting Data Ignored");
  return 0;
}

int ReadCfmt(TerDocument& doc, std::string_view bytes, size_t offset) {
  if (!ReadFileInfo(doc, bytes, true)) return 1;
  CfmtReader reader(doc, bytes, offset);
  reader.Run();
  // Runs however far Run came, because lines and records already read may hold ids beyond their
  // tables.
  reader.Finish();
  return 1;
}

int AttachSectionData(TerDocument& doc) {
  if (!doc.wordWrap) return 1;
  // Section 0 has no break line, so marking starts at 1. The sections are recomputed only after
  // all breaks are set.
  for (size_t s = 1; s < doc.sections.size(); ++s) {
    const SectionRecord& sec = doc.sections[s];
    if (!sec.inUse) continue;
    if (sec.lastLine < 0 || static_cast<size_t>(sec.lastLine) >= doc.lines.size()) {
      doc.Report("Error", "Invalid Section Data Encountered!");
      return 0;
    }
    TerLine& line = doc.lines[static_cast<size_t>(sec.lastLine)];
    line.breakKind = kBreakSection;
    line.breakSection = static_cast<int32_t>(s);
  }
  RecomputeSections(doc);
  return 1;
}

int TerRead(TerDocument& doc, std::string_view bytes, bool fromFile) {
  // Returns without touching the document, so the caller has to reset it beforehand.
  if (bytes.empty()) return 1;
  if (StartsAsRtf(bytes)) {
    RtfRead(doc, bytes);
    doc.formatAsRead = kFormatRtf;
    return 1;
  }
  bool native = ReadFileInfo(doc, bytes, false);
  int version = native ? doc.fileInfo[2] : -1;
  doc.crlf = true;
  doc.lines.clear();

  bool signature = false;
  size_t cfmtAt = 0;
  bool truncatedReported = false;
  const size_t n = bytes.size();
  size_t pos = 0;
  while (pos < n) {
    // A line without a break is cut at kStoredLineBytes, but a CR standing right at the cut still
    // ends it.
    size_t limit = std::min(n, pos + kStoredLineBytes);
    size_t e = pos;
    for (;;) {
      auto cr = static_cast<const char*>(std::memchr(bytes.data() + e, '\r', limit - e));
      e = cr ? static_cast<size_t>(cr - bytes.data()) : limit;
      // A file's lines end at CR LF only; a lone CR is text.
      if (!fromFile || e >= limit || (e + 1 < n && bytes[e + 1] == '\n')) break;
      ++e;
    }
    std::string text(bytes.substr(pos, e - pos));
    bool first = pos == 0;
    pos = e;
    if (e < n && bytes[e] == '\r' && (!fromFile || (e + 1 < n && bytes[e + 1] == '\n'))) {
      // Only the first line decides: in "one\rtwo\r" a CR without LF turns crlf off, and from then
      // on an LF after a CR stays in the text.
      if (first && !fromFile && e + 1 < n && bytes[e + 1] != '\n') doc.crlf = false;
      pos = e + 1;
      if ((doc.crlf || fromFile) && pos < n && bytes[pos] == '\n') ++pos;
    }
    // Compared before a paragraph end is appended, which would hide the match. The formatting
    // section begins at pos, behind the line's break.
    if (text == kSignature) {
      signature = true;
      cfmtAt = pos;
      break;
    }
    if (!native && doc.wordWrap) text += static_cast<char>(kParaEnd);
    if (text.size() > kMaxLineBytes) {
      text.resize(kMaxLineBytes - 1);
      if (!truncatedReported) doc.Report("TerRead", "Line(s) truncated.");
      truncatedReported = true;
    }
    if (native && version < 9) {
      for (char& c : text) {
        if (static_cast<uint8_t>(c) == 0xB6) c = static_cast<char>(kParaEnd);
        if (static_cast<uint8_t>(c) == 0xA4) c = static_cast<char>(kCellEnd);
      }
    }
    TerLine line;
    line.text = std::move(text);
    // Comes after the translation of old marks, so that a lone 0xA4 of an early version counts as
    // a cell end too.
    if (line.text.size() == 1 && static_cast<uint8_t>(line.text[0]) == kRowEnd) line.breakKind = kBreakRowEnd;
    if (line.text.size() == 1 && static_cast<uint8_t>(line.text[0]) == kCellEnd) line.breakKind = kBreakCellEnd;
    doc.lines.push_back(std::move(line));
  }
  if (doc.lines.empty()) doc.lines.emplace_back();
  if (!native || !signature) {
    doc.formatAsRead = kFormatText;
  } else {
    if (!ReadCfmt(doc, bytes, cfmtAt)) return 0;
    if (doc.ReadVersion() > 23) {
      ByteReader info(doc.fileInfo.data(), doc.fileInfo.size());
      info.seek(3);
      int32_t height = info.i32le(), width = info.i32le(), size = info.i32le(), orientation = info.i32le();
      // The paper fields start at offset 3 and apply only when the stored size differs from the
      // current one. Lengths are divided by 1440, so a width of 11906 gives about 8.27.
      if (size != doc.paperSize) {
        doc.paperHeight = height / 1440.0;
        doc.paperWidth = width / 1440.0;
        doc.paperSize = size;
        doc.orientation = orientation;
      }
    }
  }
  if (doc.lines.size() == 1 && doc.lines[0].text.empty()) doc.formatAsRead = kFormatNative;
  if (!AttachSectionData(doc)) return 0;
  doc.modified = false;
  return 1;
}

int LoadDocumentFromBlock(TerDocument& doc, std::shared_ptr<const std::string> block, const std::string& title,
                          bool keep) {
  doc.Reset();
  doc.block.reset();
  std::string_view bytes = block ? std::string_view(*block) : std::string_view();
  if (!TerRead(doc, bytes, false)) return 0;
  if (!title.empty()) doc.title = title;
  // The block is moved only after reading, since bytes is a view into it.
  if (keep) doc.block = std::move(block);
  doc.modified = false;
  return 1;
}

int LoadDocumentFromFile(TerDocument& doc, const std::string& path) {
  struct stat st{};
  // Checked before the reset, so that a wrong path leaves the open document as it was. An empty
  // path skips the check and yields an empty document.
  if (!path.empty() && (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) return 0;
  doc.Reset();
  doc.block.reset();
  std::string bytes;
  if (!path.empty()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      doc.Report("TerRead", "Could Not Open the File.");
      return 0;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
      doc.Report("TerRead", "File Read Error");
      return 0;
    }
  }
  if (!TerRead(doc, bytes, true)) return 0;
  doc.title = path;
  return 1;
}

}  // namespace richtext
