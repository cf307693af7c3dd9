/*
 * Builds, embeds and reads a compact binary version record. One templated encoder serves both the
 * record computed at compile time, which sits in its own ELF section, and records serialized at
 * run time; it runs twice, first to count the bytes and then to write them with the total in the
 * header. The parser mirrors the encoder field by field, so a change in one needs the same change
 * in the other. CFileVersionInfo reads the section from a program file, parses it and answers
 * queries from the copy it holds until the next Load or Free.
 */
#include "foundation/FileVersion.h"

#include <array>
#include <cstdio>
#include <iterator>
#include <span>

#include "foundation/ByteReader.h"
#include "foundation/ElfSection.h"
#include "platform/Ascii.h"

// The build passes the project version; a build without it still gets a well-formed record.
#ifndef CORVANE_VERSION_MAJOR
#define CORVANE_VERSION_MAJOR 0
#endif
#ifndef CORVANE_VERSION_MINOR
#define CORVANE_VERSION_MINOR 0
#endif
#ifndef CORVANE_VERSION_PATCH
#define CORVANE_VERSION_PATCH 0
#endif
#ifndef CORVANE_VERSION_TWEAK
#define CORVANE_VERSION_TWEAK 0
#endif

namespace {

// Record layout (little-endian):
//   "CVVR", u16 layout 1, u16 0, u32 size of the whole record,
//   52 bytes of fixed information,
//   u16 translation count, then per translation u16 language and u16 code page,
//   u16 table count, then per table: u32 translation, u16 string count, then per string
//   u16 name length, the name, u16 value length, the value.
constexpr char kMagic[4] = {'C', 'V', 'V', 'R'};
// Written into each record and required by the parser, so raising it makes records of the former
// layout unreadable here.
constexpr uint16_t kLayout = 1;
constexpr size_t kMaxRecordSize = 64 * 1024;

// Measures a record by running the real encoder, so the size cannot drift from what is written.
struct CountSink {
  size_t n = 0;
  constexpr void put(uint8_t) { ++n; }
};

// N must be the exact encoded size. During compile-time evaluation a write past the end stops the
// build.
template <size_t N>
struct ArraySink {
  std::array<uint8_t, N> out{};
  size_t n = 0;
  constexpr void put(uint8_t b) { out[n++] = b; }
};

struct StringSink {
  std::string out;
  void put(uint8_t b) { out += static_cast<char>(b); }
};

// The low byte goes first whatever the host's byte order: 0x0409 becomes 09 04.
template <class Sink>
constexpr void Put16(Sink& s, uint16_t v) {
  s.put(static_cast<uint8_t>(v & 0xFF));
  s.put(static_cast<uint8_t>(v >> 8));
}
template <class Sink>
constexpr void Put32(Sink& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}
// The length prefix holds 16 bits, so text beyond 65535 bytes is cut, keeping prefix and content
// in step.
template <class Sink, class Text>
constexpr void PutText(Sink& s, const Text& text) {
  size_t n = text.size() < 0xFFFF ? text.size() : 0xFFFF;
  Put16(s, static_cast<uint16_t>(n));
  for (size_t i = 0; i < n; ++i) s.put(static_cast<uint8_t>(text[i]));
}

// One encoder for the record built into the program and for records built at run time.
template <class Sink, class Translations, class Tables>
constexpr void EncodeRecord(Sink& s, uint32_t totalSize, const FixedFileInfo& f, const Translations& translations,
                            const Tables& tables) {
  for (char c : kMagic) s.put(static_cast<uint8_t>(c));
  Put16(s, kLayout);
  Put16(s, 0);
  // The total precedes the content it measures. It takes four bytes whatever its value, so a
  // counting pass may give 0.
  Put32(s, totalSize);
  // These 13 values of four bytes make up the 52 fixed bytes, and the parser reads them in the
  // same order.
  for (uint32_t v : {f.signature, f.strucVersion, f.fileVersionMS, f.fileVersionLS, f.productVersionMS,
                     f.productVersionLS, f.fileFlagsMask, f.fileFlags, f.fileOS, f.fileType, f.fileSubtype,
                     f.fileDateMS, f.fileDateLS})
    Put32(s, v);
  Put16(s, static_cast<uint16_t>(std::size(translations)));
  for (uint32_t t : translations) {
    // The language half goes first here, so 0x040904E4 is stored as 09 04 E4 04, while the same
    // value heading a table is stored by Put32 as E4 04 09 04. The parser makes the same
    // distinction.
    Put16(s, static_cast<uint16_t>(t >> 16));
    Put16(s, static_cast<uint16_t>(t & 0xFFFF));
  }
  Put16(s, static_cast<uint16_t>(std::size(tables)));
  for (const auto& table : tables) {
    Put32(s, table.translation);
    Put16(s, static_cast<uint16_t>(std::size(table.strings)));
    for (const auto& str : table.strings) {
      PutText(s, str.name);
      PutText(s, str.value);
    }
  }
}

// ---- the record of this program -------------------------------------------------------------

#define CORVANE_STR2(x) #x
// The extra step expands the argument before # turns it into text; used directly, CORVANE_STR2
// would yield the macro's name instead of its number.
#define CORVANE_STR(x) CORVANE_STR2(x)
constexpr char kVersionText[] = CORVANE_STR(CORVANE_VERSION_MAJOR) "." CORVANE_STR(CORVANE_VERSION_MINOR) "." CORVANE_STR(
    CORVANE_VERSION_PATCH) "." CORVANE_STR(CORVANE_VERSION_TWEAK);

// Each part has 16 bits: version 2.3 gives 0x00020003. A larger minor number would spill into the
// major half.
constexpr uint32_t kVersionMS = (uint32_t{CORVANE_VERSION_MAJOR} << 16) | uint32_t{CORVANE_VERSION_MINOR};
constexpr uint32_t kVersionLS = (uint32_t{CORVANE_VERSION_PATCH} << 16) | uint32_t{CORVANE_VERSION_TWEAK};
constexpr uint32_t kUsEnglish1252 = 0x040904E4;

// Views in place of strings let the tables be compile-time constants. The member names must match
// those EncodeRecord uses.
struct BuiltString {
  std::string_view name;
  std::string_view value;
};
struct BuiltTable {
  uint32_t translation;
  std::span<const BuiltString> strings;
};

constexpr BuiltString kOwnStrings[] = {
    {"CompanyName", "HalvenWorks"},
    {"FileDescription", "Corvane course player"},
    {"FileVersion", kVersionText},
    {"InternalName", "corvane"},
    {"LegalCopyright", "Copyright (C) HalvenWorks"},
    {"OriginalFilename", "corvane"},
    {"ProductName", "Corvane"},
    {"ProductVersion", kVersionText},
};
// The table below carries the same value, because a lookup without a translation uses the first
// one listed here and needs a table to match it.
constexpr uint32_t kOwnTranslations[] = {kUsEnglish1252};
constexpr BuiltTable kOwnTables[] = {{kUsEnglish1252, kOwnStrings}};
constexpr FixedFileInfo kOwnFixed = {
    kFixedFileInfoSignature, 0x00010000, kVersionMS, kVersionLS, kVersionMS, kVersionLS,
    0x3F,                    0,          0,          1 /* application */, 0, 0, 0};

constexpr size_t OwnRecordSize() {
  CountSink count;
  EncodeRecord(count, 0, kOwnFixed, kOwnTranslations, kOwnTables);
  return count.n;
}

constexpr std::array<uint8_t, OwnRecordSize()> BuildOwnRecord() {
  ArraySink<OwnRecordSize()> sink;
  EncodeRecord(sink, static_cast<uint32_t>(OwnRecordSize()), kOwnFixed, kOwnTranslations, kOwnTables);
  return sink.out;
}

}  // namespace

// Kept by the linker whenever this file is part of a program (every program that shows its own
// version links it), found by readers through the section table.
__attribute__((used, section(".corvane_version"))) constexpr std::array<uint8_t, OwnRecordSize()>
    kOwnVersionRecord = BuildOwnRecord();

// The view points into static storage, so it stays valid for the whole run.
std::string_view OwnVersionRecordBytes() {
  return {reinterpret_cast<const char*>(kOwnVersionRecord.data()), kOwnVersionRecord.size()};
}

std::string SerializeVersionRecord(const VersionRecord& record) {
  CountSink count;
  EncodeRecord(count, 0, record.fixed, record.translations, record.tables);
  StringSink sink;
  EncodeRecord(sink, static_cast<uint32_t>(count.n), record.fixed, record.translations, record.tables);
  return sink.out;
}

// Fills record only when everything fits; on failure the caller's value is untouched.
bool ParseVersionRecord(std::string_view bytes, VersionRecord& record) {
  corvane::ByteReader r(bytes);
  std::string_view magic = r.bytes(4);
  if (!r.ok() || magic != std::string_view(kMagic, 4)) return false;
  if (r.u16le() != kLayout) return false;
  r.u16le();
  uint32_t size = r.u32le();
  // The section may be padded after the record; the record itself must be whole.
  if (!r.ok() || size > bytes.size() || size > kMaxRecordSize) return false;
  // Reading restarts on exactly size bytes, so padding is out of reach and the final check can
  // demand that nothing remains. The 12 bytes skipped are the header just read: 4 + 2 + 2 + 4.
  r = corvane::ByteReader(bytes.substr(0, size));
  r.skip(12);

  VersionRecord out;
  FixedFileInfo& f = out.fixed;
  for (uint32_t* field : {&f.signature, &f.strucVersion, &f.fileVersionMS, &f.fileVersionLS, &f.productVersionMS,
                          &f.productVersionLS, &f.fileFlagsMask, &f.fileFlags, &f.fileOS, &f.fileType,
                          &f.fileSubtype, &f.fileDateMS, &f.fileDateLS})
    *field = r.u32le();
  if (!r.ok() || f.signature != kFixedFileInfoSignature) return false;

  uint16_t translations = r.u16le();
  // The count comes from the data, so the loop also stops once the reader runs out, rather than
  // adding up to 65535 empty entries.
  for (uint16_t i = 0; i < translations && r.ok(); ++i) {
    uint32_t language = r.u16le();
    uint32_t codePage = r.u16le();
    out.translations.push_back(language << 16 | codePage);
  }
  uint16_t tables = r.u16le();
  for (uint16_t i = 0; i < tables && r.ok(); ++i) {
    VersionTable table;
    table.translation = r.u32le();
    uint16_t strings = r.u16le();
    for (uint16_t j = 0; j < strings && r.ok(); ++j) {
      VersionString s;
      // The inner call reads the length before the outer one takes that many bytes. The text is
      // copied, so the record does not depend on the input buffer.
      s.name = std::string(r.bytes(r.u16le()));
      s.value = std::string(r.bytes(r.u16le()));
      table.strings.push_back(std::move(s));
    }
    out.tables.push_back(std::move(table));
  }
  if (!r.ok() || r.remaining() != 0) return false;
  record = std::move(out);
  return true;
}

// ---- CFileVersionInfo ------------------------------------------------------------------------

namespace {

// Splits both words into halves joined by commas, unlike the dotted kVersionText: 0x00010002 and
// 0x00030004 give "1,2,3,4". Four numbers of at most five digits fit the buffer easily.
std::string VersionText(uint32_t ms, uint32_t ls) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%u,%u,%u,%u", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
  return buffer;
}

}  // namespace

CFileVersionInfo::CFileVersionInfo() = default;

CFileVersionInfo::~CFileVersionInfo() { Free(); }

// The old data goes first, so a failed load leaves the object empty instead of answering for the
// previous file. A record without translations is refused because GetString needs the first as its
// default.
BOOL CFileVersionInfo::Load(const std::string& fileName) {
  Free();
  std::string bytes;
  if (corvane::ReadElfSection(fileName, kVersionSectionName, bytes, kMaxRecordSize) != corvane::ElfError::None)
    return 0;
  auto data = std::make_unique<VersionRecord>();
  if (!ParseVersionRecord(bytes, *data) || data->translations.empty()) return 0;
  m_translation = data->translations.front();
  m_data = std::move(data);
  return 1;
}

// Translation 0 stands for the file's first one. Tables sharing a translation are searched in
// turn, and an empty result can mean no data, no such name or an empty value.
std::string CFileVersionInfo::GetString(const std::string& valueName, uint32_t translation) const {
  if (!m_data) return std::string();
  if (translation == 0) translation = m_translation;
  for (const VersionTable& table : m_data->tables) {
    if (table.translation != translation) continue;
    for (const VersionString& s : table.strings)
      if (ascii::EqualNoCase(s.name, valueName)) return s.value;
  }
  return std::string();
}

// When nothing is loaded, info keeps what the caller had in it.
BOOL CFileVersionInfo::GetFixedInfo(FixedFileInfo& info) const {
  if (!m_data) return 0;
  info = m_data->fixed;
  return 1;
}

std::string CFileVersionInfo::GetFileVersionText() const {
  FixedFileInfo f;
  if (!GetFixedInfo(f)) return std::string();
  return VersionText(f.fileVersionMS, f.fileVersionLS);
}

std::string CFileVersionInfo::GetProductVersionText() const {
  FixedFileInfo f;
  if (!GetFixedInfo(f)) return std::string();
  return VersionText(f.productVersionMS, f.productVersionLS);
}

void CFileVersionInfo::Free() {
  m_data.reset();
  m_translation = 0;
}
