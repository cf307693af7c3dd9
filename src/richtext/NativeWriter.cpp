/*
 * Saves a document as native bytes or as plain text, to a file or to a memory block. TerSave first
 * prepares the document, then PutTextPart emits the text, and for the native format PutCfmt
 * appends the binary section with formats, tables and trailer. PutCfmt gathers its bytes in a
 * ByteWriter and offers them to a spill callback: SaveCfmt passes them on in pieces to
 * WriteNativeBytes, while the block path keeps them in one buffer. Saving changes the document
 * itself: line formats may be compacted, pictures no character shows go out of use, and success
 * clears the modified flag.
 */
#include "richtext/NativeWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "foundation/ByteReader.h"
#include "platform/Ascii.h"
#include "richtext/NativeRecords.h"

namespace richtext {
namespace {

using corvane::ByteWriter;

// The match ignores case and may lie anywhere in the name, not just at its end.
bool HasUpperGif(const std::string& name) {
  return ascii::Upper(name).find(".GIF") != std::string::npos;
}

// Pictures rebuilt from a linked GIF file store neither their bits nor an animation record; so do
// the later frames of an animation whose first frame is such a picture.
bool FromGifFile(const TerDocument& doc, const FontRecord& f) {
  if (HasUpperGif(f.picture.linkName)) return true;
  if (!f.picture.animated) return false;
  // A negative index becomes a huge size_t here, so the bound check below rejects it too.
  auto first = static_cast<size_t>(f.picture.animation.firstFrame);
  return first < doc.fonts.size() && HasUpperGif(doc.fonts[first].picture.linkName);
}

// Kind 3 is stored as 0, which also drops the object's bytes and size. PutFont maps the kind
// before PutPicture asks again, which changes nothing as 0 stays 0; PictureSize gets the unmapped
// record and relies on this call.
int32_t WrittenObjectKind(const FontRecord& f) { return f.objectKind == 3 ? 0 : f.objectKind; }

bool IsPicture(const FontRecord& f) { return (f.style & kStylePicture) != 0; }

// The picture block behind a font record, as it is stored.
void PutPicture(const TerDocument& doc, const FontRecord& f, ByteWriter& w) {
  const PictureData& p = f.picture;
  bool linked = !p.linkName.empty();
  bool gif = FromGifFile(doc, f);
  if (linked) {
    w.bytes(p.linkName);
    w.u8(0);
  }
  w.u32le(p.heightPt);
  w.u32le(p.widthPt);
  // Without bits the two sizes are still written, as zeros, so the block keeps its shape and a
  // reader can tell that no bits follow.
  bool bits = !linked && !gif;
  w.u32le(bits ? static_cast<uint32_t>(p.image.size()) : 0);
  w.u32le(bits ? static_cast<uint32_t>(p.info.size()) : 0);
  if (bits) {
    w.bytes(p.image);
    w.bytes(p.info);
  }
  if (WrittenObjectKind(f) != 0) w.bytes(p.object);
  bool anim = p.animated == 1 && !gif;
  w.u32le(anim ? 1 : 0);
  if (anim) PutRecord(w, p.animation, [](auto& io, auto& r) { AnimationFields(io, r); });
}

void PutFont(const TerDocument& doc, const FontRecord& font, ByteWriter& w) {
  // An unused slot is written as the default font, not left out: characters refer to fonts by
  // index, so a missing record would shift every later id.
  FontRecord f = font.inUse ? font : DefaultFont();
  // A leftover link name on a text font would otherwise give a nonzero link length with no picture
  // block behind it.
  if (!IsPicture(f)) f.picture = PictureData{};
  f.objectKind = WrittenObjectKind(f);
  f.objectSize = f.objectKind ? static_cast<uint32_t>(f.picture.object.size()) : 0;
  FieldWriter io(w);
  FontFields(io, f);
  // The length includes the terminating zero: a link of 9 characters gives 10, and 0 means no
  // link.
  io.u32(f.picture.linkName.empty() ? 0 : static_cast<uint32_t>(f.picture.linkName.size() + 1));
  FontFieldsAfterLink(io, f);
  if (IsPicture(f)) PutPicture(doc, f, w);
}

size_t PictureSize(const TerDocument& doc, const FontRecord& f) {
  const PictureData& p = f.picture;
  // Height, width and the two bit sizes take 16 bytes, the animation flag 4. The conditions below
  // have to mirror those in PutPicture.
  size_t n = 16 + 4;
  bool gif = FromGifFile(doc, f);
  if (!p.linkName.empty())
    n += p.linkName.size() + 1;
  else if (!gif)
    n += p.image.size() + p.info.size();
  if (WrittenObjectKind(f) != 0) n += p.object.size();
  if (p.animated == 1 && !gif) n += kAnimationRecordSize;
  return n;
}

// A block of per-line values (tag ids or lead bytes): each line that has them, and a run count
// for each stretch of lines without.
template <class Has, class Put>
void PutLineRuns(const TerDocument& doc, ByteWriter& w, Has has, Put put) {
  // A length of 0 announces a run, so an empty line has to join the run even if it has values.
  // With four lines of which only the third has values, for 5 characters, the output is 0, 2, then
  // 5 and its values, then 0, 1.
  uint32_t run = 0;
  for (const TerLine& line : doc.lines) {
    if (has(line) && !line.text.empty()) {
      if (run) {
        w.u32le(0);
        w.u32le(run);
        run = 0;
      }
      w.u32le(static_cast<uint32_t>(line.text.size()));
      put(line);
    } else {
      ++run;
    }
  }
  if (run) {
    w.u32le(0);
    w.u32le(run);
  }
}

bool HasTags(const TerLine& l) { return !l.tags.empty(); }
bool HasLead(const TerLine& l) { return !l.lead.empty(); }

template <class Has>
size_t LineRunsSize(const TerDocument& doc, Has has, size_t perChar) {
  // Follows the same rules as PutLineRuns. Four lines with 2-byte values for the 5 characters of
  // the third alone give 8 + (4 + 10) + 8 = 30 bytes.
  size_t n = 0;
  bool inRun = false;
  for (const TerLine& line : doc.lines) {
    if (has(line) && !line.text.empty()) {
      n += 4 + perChar * line.text.size();
      inRun = false;
    } else if (!inRun) {
      n += 8;
      inRun = true;
    }
  }
  return n;
}

template <class R, class Fields>
void PutTable(ByteWriter& w, const std::vector<R>& table, Fields fields) {
  // An empty table still takes 5 bytes, the separator and a count of 0.
  w.u8(kSeparator);
  w.u32le(static_cast<uint32_t>(table.size()));
  for (const R& r : table) PutRecord(w, r, fields);
}

// Fonts that hold pictures stay in use only while a character still shows them.
void MarkUsedPictures(TerDocument& doc) {
  // A document without pictures (most of them) has nothing to mark.
  if (std::none_of(doc.fonts.begin(), doc.fonts.end(), IsPicture)) return;
  // A byte for every id a character can carry: the writer keeps every id as it is, and an id past
  // the table marks a byte no font looks at.
  std::vector<uint8_t> used(size_t{UINT16_MAX} + 1, 0);
  for (TerLine& line : doc.lines) {
    if (line.compacted)
      used[line.format] = 1;
    else
      MarkShownFonts(line.formats, UINT16_MAX, used.data());
  }
  // Sets the flag both ways: a picture that was out of use comes back once a character shows it.
  // Text fonts keep their flag.
  for (size_t i = 0; i < doc.fonts.size(); ++i)
    if (IsPicture(doc.fonts[i])) doc.fonts[i].inUse = i < used.size() && used[i] != 0;
}

std::string_view LineEnd(const TerDocument& doc, bool toFile) { return doc.crlf || toFile ? "\r\n" : "\r"; }

// The bytes of the text part in the native format.
size_t NativeTextSize(const TerDocument& doc, bool toFile) {
  const size_t end = LineEnd(doc, toFile).size();
  size_t size = kSignatureSize + end;
  for (const TerLine& line : doc.lines) size += line.text.size() + end;
  return size;
}

// Appends the text part of a save in the given format.
void PutTextPart(const TerDocument& doc, int format, bool toFile, std::string& out) {
  std::string_view end = LineEnd(doc, toFile);
  for (const TerLine& line : doc.lines) {
    // Native text keeps its break characters and gets a line end after each line, so the division
    // into lines survives. The signature follows the last line, directly before the binary
    // section.
    if (format == kFormatNative) {
      out += line.text;
      out += end;
      continue;
    }
    // With word wrap, a paragraph spread over three lines has a break character only on the third.
    // That character is replaced by a line end and the first two lines run on without one, unless
    // the format asks for line breaks.
    std::string_view text = line.text;
    bool breakEnd = false;
    if (doc.wordWrap && !text.empty()) {
      auto last = static_cast<uint8_t>(text.back());
      breakEnd = last == kParaEnd || last == kCellEnd || last == kRowEnd || last == kSectionBreak || last == kLineBreak;
    }
    if (breakEnd) text.remove_suffix(1);
    out += text;
    if (format == kFormatTextLineBreaks || breakEnd || !doc.wordWrap) out += end;
  }
  if (format == kFormatNative) {
    out += kSignature;
    out += end;
  }
}

// The binary section and the trailer, appended to w. Between parts spill(w) may hand the
// bytes so far on and clear w; false from it means they could not go anywhere, and the line
// formats stop there.
template <class Spill>
void PutCfmt(TerDocument& doc, ByteWriter& w, Spill spill) {
  bool ok = true;
  for (size_t i = 0; i < doc.lines.size() && ok; ++i) {
    CompactLineFormats(doc, i);
    const TerLine& line = doc.lines[i];
    if (line.compacted) {
      // One id stands for the whole line here, however long it is. An uncompacted line writes its
      // text length and then an id for each character.
      w.u32le(1);
      w.u16le(line.format);
    } else {
      w.u32le(static_cast<uint32_t>(line.text.size()));
      // On a little-endian machine the vector's memory already has the stored form. The loop below
      // gives the same layout elsewhere, and still writes the announced number of ids when the
      // vector and the text differ in length.
      if (std::endian::native == std::endian::little && line.formats.size() == line.text.size()) {
        w.bytes({reinterpret_cast<const char*>(line.formats.data()), 2 * line.formats.size()});
      } else {
        for (size_t c = 0; c < line.text.size(); ++c) w.u16le(line.FormatAt(c));
      }
    }
    ok = spill(w);
  }
  w.u8(kSeparator);
  PutLineRuns(doc, w, HasTags, [&](const TerLine& l) {
    // The number of values must equal the length PutLineRuns wrote, so a short tag list is filled
    // up with 0 and a long one is cut.
    for (size_t c = 0; c < l.text.size(); ++c) w.u16le(c < l.tags.size() ? l.tags[c] : 0);
  });
  w.u8(kSeparator);
  PutLineRuns(doc, w, HasLead, [&](const TerLine& l) {
    for (size_t c = 0; c < l.text.size(); ++c) w.u8(c < l.lead.size() ? static_cast<uint8_t>(l.lead[c]) : 0);
  });
  w.u8(kSeparator);
  spill(w);
  w.u16le(static_cast<uint16_t>(doc.fonts.size()));
  for (const FontRecord& f : doc.fonts) {
    PutFont(doc, f, w);
    // Picture blocks can be large, so the buffer may empty after each font and not only after the
    // table.
    spill(w);
  }
  w.u8(kSeparator);
  for (const TerLine& line : doc.lines) {
    // These are the 12 bytes per line that ComputeNativeSize adds.
    w.u32le(line.para);
    w.u32le(line.cell);
    w.u32le(line.frame);
  }
  spill(w);
  PutTable(w, doc.paras, [](auto& io, auto& r) { ParaFields(io, r); });
  PutTable(w, doc.tabs, [](auto& io, auto& r) { TabFields(io, r); });
  PutTable(w, doc.sections, [](auto& io, auto& r) { SectionFields(io, r); });
  PutTable(w, doc.rows, [](auto& io, auto& r) { RowFields(io, r); });
  PutTable(w, doc.cells, [](auto& io, auto& r) { CellFields(io, r); });
  PutTable(w, doc.frames, [](auto& io, auto& r) { FrameFields(io, r); });
  PutTable(w, doc.styles, [](auto& io, auto& r) { StyleFields(io, r); });
  PutTable(w, doc.bullets, [](auto& io, auto& r) { BulletFields(io, r); });
  spill(w);
  w.u8(kSeparator);
  w.u32le(static_cast<uint32_t>(doc.tags.size()));
  for (const TagRecord& t : doc.tags) {
    // Strings of varying length follow each record, so this table cannot go through PutTable. The
    // name length, the 0 and the text length are the 12 extra bytes per tag in ComputeNativeSize.
    PutRecord(w, t, [](auto& io, auto& r) { TagFields(io, r); });
    w.u32le(static_cast<uint32_t>(t.name.size()));
    w.bytes(t.name);
    w.u32le(0);
    w.u32le(static_cast<uint32_t>(t.text.size()));
    w.bytes(t.text);
  }

  // The values below fill only the first 19 bytes, so clearing first leaves zeros behind them.
  doc.fileInfo.fill(0);
  ByteWriter info;
  info.u8(0xBA);
  info.u8(0x28);
  info.u8(kNativeVersion);
  // Rounded, not cut: 11.0 gives 15840, and 8.27 gives 11908.8, which is stored as 11909.
  info.i32le(static_cast<int32_t>(std::lround(doc.paperHeight * 1440.0)));
  info.i32le(static_cast<int32_t>(std::lround(doc.paperWidth * 1440.0)));
  info.i32le(doc.paperSize);
  info.i32le(doc.orientation);
  std::copy(info.str().begin(), info.str().end(), doc.fileInfo.begin());
  w.u8(kTablesEnd);
  w.bytes(std::string_view(reinterpret_cast<const char*>(doc.fileInfo.data()), doc.fileInfo.size()));
}

}  // namespace

bool WriteNativeBytes(NativeSink& sink, std::string_view bytes) {
  // A file takes precedence over a block, and its own position is used: sink.offset does not move.
  if (sink.file) return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), sink.file) == bytes.size();
  if (!sink.block) return false;
  size_t end;
  // The block never grows. At offset 90 of 100 bytes, 10 more fit and 11 are refused, with the
  // block and the offset unchanged.
  if (!corvane::CheckedAdd(sink.offset, bytes.size(), end) || end > sink.block->size()) return false;
  if (!bytes.empty()) sink.block->replace(sink.offset, bytes.size(), bytes.data(), bytes.size());
  sink.offset = end;
  return true;
}

void CompactLineFormats(TerDocument& doc, size_t index) {
  TerLine& line = doc.lines[index];
  // ComputeNativeSize and PutCfmt both call this on the same lines, so a second pass must change
  // nothing.
  if (line.compacted) return;
  if (doc.wordWrap) {
    if (line.text.empty()) {
      line.compacted = true;
      line.format = 0;
      line.formats.clear();
      return;
    }
    if (line.breakKind != 0 || (line.flags & 0x202040) != 0) return;
  } else if (line.text.find('\t') != std::string::npos) {
    return;
  }
  // Has to come before the compare, where size() - 1 would wrap round for an empty vector. With a
  // single id, zero bytes are compared, which counts as equal.
  if (line.formats.empty()) return;
  // Every id equals the first exactly when each equals the one after it: one compare of the ids
  // against themselves shifted by one.
  if (std::memcmp(line.formats.data(), line.formats.data() + 1, 2 * (line.formats.size() - 1)) != 0) return;
  line.format = line.formats[0];
  line.formats.clear();
  line.compacted = true;
}

size_t ComputeNativeSize(TerDocument& doc) {
  size_t n = 654;
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    // Compacting first lets the sum use the form PutCfmt will write: a line of 10 characters takes
    // 4 + 2 + 12 = 18 bytes compacted and 4 + 20 + 12 = 36 otherwise.
    CompactLineFormats(doc, i);
    const TerLine& line = doc.lines[i];
    n += 4 + (line.compacted ? 2 : 2 * line.text.size()) + 12;
  }
  n += kFontRecordSize * doc.fonts.size() + kParaRecordSize * doc.paras.size() + kTabRecordSize * doc.tabs.size() +
       kSectionRecordSize * doc.sections.size() + kRowRecordSize * doc.rows.size() +
       kCellRecordSize * doc.cells.size() + kFrameRecordSize * doc.frames.size() +
       kStyleRecordSize * doc.styles.size() + kBulletRecordSize * doc.bullets.size() +
       kTagRecordSize * doc.tags.size();
  for (const FontRecord& f : doc.fonts)
    if (f.inUse && IsPicture(f)) n += PictureSize(doc, f);
  n += LineRunsSize(doc, HasTags, 2) + LineRunsSize(doc, HasLead, 1);
  for (const TagRecord& t : doc.tags) n += 12 + t.name.size() + t.text.size();
  return n;
}

int SaveCfmt(TerDocument& doc, NativeSink& sink) {
  // The bytes go on in pieces of some tens of kilobytes: few writes, and a piece that stays in
  // the cache while it is copied.
  constexpr size_t kPieceBytes = 64 * 1024;
  bool ok = true;
  // Once a write has failed, ok stays false and later pieces are dropped. The buffer is cleared
  // even then, so the parts PutCfmt still builds do not pile up.
  auto flush = [&](ByteWriter& w) {
    if (ok && !WriteNativeBytes(sink, w.str())) ok = false;
    w.str().clear();
    return ok;
  };
  ByteWriter w;
  PutCfmt(doc, w, [&](ByteWriter& part) { return part.size() < kPieceBytes || flush(part); });
  // Sends what stayed below kPieceBytes; ok is final only after this call.
  flush(w);
  if (!ok) {
    doc.Report("Error", "Save not complete!");
    return 0;
  }
  return 1;
}

int TerSave(TerDocument& doc, const std::string& path, bool toFile) {
  if (doc.wordWrap) RecomputeSections(doc);
  // Must run before anything is sized or written, because PutFont and ComputeNativeSize go by the
  // inUse flags it sets.
  MarkUsedPictures(doc);
  if (doc.lines.empty()) doc.lines.emplace_back();
  int format = doc.outputFormat == kFormatAsRead ? doc.formatAsRead : doc.outputFormat;
  if (format == kFormatRtf) {
    doc.Report("TerSave", "RTF output is not available.");
    return 0;
  }
  if (!toFile) {
    // The block is written in place: sized once for the whole save, never copied from a part
    // written elsewhere.
    ByteWriter w;
    if (format == kFormatNative) {
      w.str().reserve(NativeTextSize(doc, false) + ComputeNativeSize(doc));
      PutTextPart(doc, format, false, w.str());
      PutCfmt(doc, w, [](ByteWriter&) { return true; });
    } else {
      PutTextPart(doc, format, false, w.str());
      // A lone empty line can yield no text at all; a line end keeps the block from being empty.
      if (w.str().empty()) w.str() = LineEnd(doc, false);
    }
    // The new string replaces the pointer, not the old contents, so a caller still holding an
    // earlier block keeps its bytes unchanged.
    doc.block = std::make_shared<const std::string>(std::move(w.str()));
    doc.modified = false;
    return 1;
  }

  std::string text;
  if (format == kFormatNative) text.reserve(NativeTextSize(doc, true));
  PutTextPart(doc, format, true, text);
  if (text.empty()) text = LineEnd(doc, true);
  std::string backup = BackupName(path);
  bool hadFile = access(path.c_str(), F_OK) == 0;
  if (hadFile) {
    // The old backup makes way first, then the current file takes its name. The previous contents
    // can then be put back if opening the new file or writing its text fails.
    std::remove(backup.c_str());
    std::rename(path.c_str(), backup.c_str());
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    doc.Report("TerSave", "Could Not Open the File.");
    if (hadFile) std::rename(backup.c_str(), path.c_str());
    return 0;
  }
  bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // because buffered bytes may fail to reach the file only at this point.
  written = std::fclose(f) == 0 && written;
  if (!written) {
    doc.Report("TerSave", "Error writing to file");
    std::remove(path.c_str());
    if (hadFile) std::rename(backup.c_str(), path.c_str());
    return 0;
  }
  if (format == kFormatNative) {
    // Opening with "r+b" keeps the text just written, where "wb" would empty the file. The seek
    // then places the binary section right behind the signature.
    std::FILE* rw = std::fopen(path.c_str(), "r+b");
    if (!rw) {
      doc.Report("SaveCfmt", "Could Not Open the File.");
      return 0;
    }
    if (std::fseek(rw, static_cast<long>(text.size()), SEEK_SET) != 0) {
      std::fclose(rw);
      doc.Report("SaveCfmt", "Error in file seek");
      return 0;
    }
    NativeSink sink{nullptr, 0, rw};
    int saved = SaveCfmt(doc, sink);
    if (std::fclose(rw) != 0 && saved) {
      doc.Report("Error", "Save not complete!");
      saved = 0;
    }
    if (!saved) return 0;
  }
  doc.title = path;
  doc.modified = false;
  return 1;
}

int SetSaveFormat(TerDocument& doc, int format) {
  if (format < kFormatNative || format > kFormatAsRead) return 0;
  doc.outputFormat = format;
  // A block built earlier may be in another format; the flag makes SaveDocumentToBlock build a new
  // one.
  doc.modified = true;
  return 1;
}

std::shared_ptr<const std::string> SaveDocumentToBlock(TerDocument& doc, size_t* size) {
  if (size) *size = 0;
  // An unmodified document with a block returns that same block without saving again. On failure
  // the result is null and *size stays 0.
  if (doc.modified || !doc.block) {
    if (!TerSave(doc, std::string(), false) || doc.modified) return nullptr;
  }
  if (size) *size = doc.block->size();
  return doc.block;
}

int SaveDocumentToFile(TerDocument& doc, const std::string& path) {
  // A successful file save clears the modified flag without building a block. An older block left
  // in place would then be returned by SaveDocumentToBlock as if it were current.
  doc.block.reset();
  return TerSave(doc, path, true);
}

std::string BackupName(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  // The count includes the dot, so extensions of up to three characters are replaced: "doc.txt"
  // gives "doc.BU", but "notes.html" gives "notes.html.BU". A dot before the last slash belongs to
  // a directory, so "/a.b/file" gives "/a.b/file.BU".
  bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash) && path.size() - dot <= 4;
  return (hasExt ? path.substr(0, dot) : path) + ".BU";
}

}  // namespace richtext
