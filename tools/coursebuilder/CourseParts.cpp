/*
 * Turns plain descriptions of pages, books and course settings into chunks of numbered variables,
 * and chunks into file bytes. The functions that build a book, page or settings chunk set the
 * variables in a fixed order, which becomes the stored order, and delete the unwanted ids last.
 * For a page file the path is PageDef, then the PAGEDATA chunk, then ChunkStreamBytes, which
 * refreshes the CRCs and joins the chunks, and finally the optional zlib packing. Nothing is kept
 * between calls except the constant settings table.
 */
#include "coursebuilder/CourseParts.h"

#include <zlib.h>

#include <cstdio>

#include "foundation/ByteReader.h"
#include "foundation/Crc.h"
#include "storage/CourseSettings.h"
#include "storage/Page.h"

namespace coursebuilder {

namespace {

// Uses four ids in a row, so firstId 207 fills 207 to 210. It does not suit GUID parts whose ids
// lie apart, as in a book's page table.
void SetGuid(CDataChunk& chunk, int32_t firstId, const CGuid& guid) {
  int32_t d[4];
  guid.GetAsInts(d[0], d[1], d[2], d[3]);
  for (int i = 0; i < 4; ++i) chunk.SetInt(firstId + i, d[i]);
}

// Callers run this after their last Set call; an id deleted earlier would come back when its field
// was set.
void Omit(CDataChunk& chunk, const std::vector<int32_t>& ids) {
  for (int32_t id : ids) chunk.DeleteVariable(id);
}

}  // namespace

CDataChunk MakeChunk(const std::string& name, int32_t baseId) {
  CDataChunk chunk;
  chunk.SetName(name);
  chunk.SetBaseId(baseId);
  return chunk;
}

// The odd record must go in before the others, because a walk that stops at it then reaches none
// of the real variables.
CDataChunk WithBadVersionFirst(const CDataChunk& chunk, int32_t id) {
  CDataChunk out = MakeChunk(chunk.GetName(), chunk.GetBaseId());
  corvane::ByteWriter w;
  // The explicit length keeps the NUL in the tag; built from the bare literal, the view would end
  // after three bytes.
  w.bytes(std::string_view("INT\0", 4));
  w.i32le(5);  // version
  w.i32le(id);
  w.i32le(32);  // record size
  w.i32le(DC_DATA_INT);
  w.i32le(4);  // data size
  w.bytes("--->");
  w.i32le(0);
  // Tag 4, five integers 20, marker 4 and value 4 already make 32, so this adds nothing now. It
  // pads the record to its declared size if a field above gets shorter.
  w.zeros(32 - w.size());
  out.AddVariable(std::span(reinterpret_cast<const uint8_t*>(w.str().data()), w.size()));
  // Copies whole records as raw bytes, so their order and contents stay as they were. The loop
  // ends at the first index that has no variable.
  for (size_t n = 0; auto v = chunk.GetVariableAt(n); ++n)
    out.AddVariable(std::span(chunk.GetData() + v->offset, static_cast<size_t>(v->size)));
  return out;
}

CGuid GuidFromInts(int32_t d0, int32_t d1, int32_t d2, int32_t d3) {
  CGuid guid;
  guid.SetFromInts(d0, d1, d2, d3);
  return guid;
}

// Builds into a local string and moves it to out only at the end, so a failure part way through
// leaves the caller's string as it was.
bool ChunkStreamBytes(const std::vector<CDataChunk>& chunks, std::string& out, std::string* error) {
  std::string stream;
  for (const CDataChunk& source : chunks) {
    // A default-constructed chunk still has this name, so one that never went through MakeChunk or
    // SetName is refused here.
    if (source.GetName() == "UNDEF") {
      if (error) *error = "a chunk has no name";
      return false;
    }
    // The CRC update changes the chunk, so it is done on a copy and the caller's chunk keeps its
    // old CRC.
    CDataChunk chunk(source);
    chunk.UpdateCRC(1);
    std::vector<uint8_t> image = chunk.GetHandle();
    stream.append(reinterpret_cast<const char*>(image.data()), image.size());
  }
  out = std::move(stream);
  return true;
}

// ----- Pages ------------------------------------------------------------------------------------

std::string PageFileName(int32_t bookId, const CGuid& guid) {
  // The longest name is five parts of 8 digits plus ".PG", 43 characters and a terminator, which
  // fits the buffer. The unsigned cast is what %X expects and prints -1 as FFFFFFFF.
  int32_t d[4];
  guid.GetAsInts(d[0], d[1], d[2], d[3]);
  auto u = [](int32_t v) { return static_cast<unsigned>(static_cast<uint32_t>(v)); };
  char name[64];
  if (d[2] != 0 || d[3] != 0)
    std::snprintf(name, sizeof name, "%08X%08X%08X%08X%08X.PG", u(bookId), u(d[0]), u(d[1]), u(d[2]), u(d[3]));
  else
    std::snprintf(name, sizeof name, "%08X%08X%08X.PG", u(bookId), u(d[0]), u(d[1]));
  return name;
}

// Counting from 1 keeps the first part non-zero for the first page. Book 1, index 0 gives the
// parts 1, 1, 0x50414745, 0.
CGuid DefaultPageGuid(int32_t bookId, int index) {
  // "PAGE" in the third part keeps the five-part names that real pages have.
  return GuidFromInts(index + 1, bookId, 0x50414745, 0);
}

// Takes the book id from its argument and does not look at page.bookId, so the caller has to
// resolve that override first.
CDataChunk MakePageDataChunk(const PageDef& page, int32_t bookId) {
  CDataChunk chunk = MakeChunk("PAGEDATA", DC_PG_BASE);
  chunk.SetInt(DC_PG_BKG_COLOR, page.backgroundColour);
  chunk.SetInt(DC_PG_SOLID, page.solidBackground);
  chunk.SetString(DC_PG_NAME, page.title);
  chunk.SetInt(DC_PG_BOOK_ID, bookId);
  SetGuid(chunk, DC_PG_GUID, page.guid);
  chunk.SetInt(PAGE_HARD_ID, page.hardId);
  Omit(chunk, page.omitIds);
  return chunk;
}

std::string CompressPageStream(const std::string& stream) {
  // compressBound gives the worst-case size, so the buffer has room even for data that does not
  // shrink. compress then overwrites packedLength with the real size, and the resize below drops
  // the unused tail.
  uLongf packedLength = compressBound(stream.size());
  std::string packed(packedLength, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedLength, reinterpret_cast<const Bytef*>(stream.data()),
           stream.size());
  packed.resize(packedLength);
  corvane::ByteWriter w;
  // The header is 9 bytes: the mark, then two little-endian lengths, unpacked before packed. The
  // zlib data starts at offset 9.
  w.u8('!');
  w.u32le(static_cast<uint32_t>(stream.size()));
  w.u32le(static_cast<uint32_t>(packed.size()));
  w.bytes(packed);
  return w.str();
}

// Fails only when ChunkStreamBytes does, for example on an unnamed object, and then out is
// unchanged. Both forms are made from the same stream, so the compressed flag affects the packing
// and not the chunks.
bool PageFileBytes(const PageDef& page, int32_t bookId, std::string& out, std::string* error) {
  std::vector<CDataChunk> chunks;
  if (page.pageData) chunks.push_back(MakePageDataChunk(page, bookId));
  chunks.insert(chunks.end(), page.objects.begin(), page.objects.end());
  std::string stream;
  if (!ChunkStreamBytes(chunks, stream, error)) return false;
  out = page.compressed ? CompressPageStream(stream) : std::move(stream);
  return true;
}

// ----- Books ------------------------------------------------------------------------------------

PageDef& BookDef::AddPage(const std::string& pageTitle) {
  PageDef page;
  page.title = pageTitle;
  page.guid = DefaultPageGuid(bookId, static_cast<int>(pages.size()));
  pages.push_back(std::move(page));
  return pages.back();
}

CDataChunk MakeBookChunk(const BookDef& book) {
  CDataChunk chunk = MakeChunk("NAV_CHK", DC_NAV_BASE);
  // The count is independent of the table below: it is not lowered when entries are cut off by the
  // limit or by an empty entry.
  chunk.SetInt(DC_NAV_NEW_PAGE_ID, book.pageCount ? *book.pageCount : static_cast<int32_t>(book.pages.size()));
  chunk.SetInt(DC_NAV_ORG_BOOK_ID, book.bookId);
  chunk.SetString(DC_NAV_NAME, book.title);
  chunk.SetInt(DC_NAV_AUTO_CHAPTER_NAMING, book.chapterNumbering);
  for (size_t r = 0; r < book.pages.size() && r < kMaxBookPages; ++r) {
    const PageDef& page = book.pages[r];
    // A page may name another book's id; an explicit -1 here, or a book id of -1 with no override,
    // ends the table.
    int32_t entryBookId = page.bookId ? *page.bookId : book.bookId;
    if (entryBookId == -1) break;  // an empty entry ends the stored table
    // Each field has its own id range and the page's index is the offset in it, so page 1 keeps
    // its book id in 60001 and its title in 90001.
    auto id = [r](int32_t base) { return base + static_cast<int32_t>(r); };
    int32_t d[4];
    page.guid.GetAsInts(d[0], d[1], d[2], d[3]);
    chunk.SetInt(id(DC_NAV_PAGE_BOOK_ID), entryBookId);
    chunk.SetInt(id(DC_NAV_PAGE_HIDDEN), page.hidden);
    chunk.SetInt(id(DC_NAV_CHAPTER_START), page.chapterStart);
    chunk.SetInt(id(DC_NAV_AUTO_TITLE), page.autoTitle);
    chunk.SetString(id(DC_NAV_PAGE_TITLE), page.title);
    chunk.SetString(id(DC_NAV_CHAPTER_TITLE), page.chapterTitle);
    chunk.SetString(id(DC_NAV_HTML_NAME), page.htmlName);
    // The four parts have separate id ranges instead of four ids in a row, so SetGuid cannot be
    // used here.
    chunk.SetInt(id(DC_NAV_PAGE_GUID_D0), d[0]);
    chunk.SetInt(id(DC_NAV_PAGE_GUID_D1), d[1]);
    chunk.SetInt(id(DC_NAV_PAGE_GUID_D2), d[2]);
    chunk.SetInt(id(DC_NAV_PAGE_GUID_D3), d[3]);
  }
  if (book.storeGuid) SetGuid(chunk, DC_NAV_GUID, book.guid);
  Omit(chunk, book.omitIds);
  return chunk;
}

std::string BookListText(const std::vector<std::string>& fileNames) {
  std::string text;
  for (size_t i = 0; i < fileNames.size(); ++i) {
    if (i) text += '~';
    text += fileNames[i];
  }
  return text;
}

// ----- Course settings --------------------------------------------------------------------------

void CourseSettingsDef::SetPassword(const std::string& password) {
  passwordRequired = 1;
  // Only this 32-bit value is kept, not the text. The CRC starts at 0xFFFFFFFF and has no final
  // inversion: "abc" gives 0xCADBBE3D, where the usual CRC-32 is 0x352441C2.
  passwordCheck = static_cast<int32_t>(Crc32(0xFFFFFFFFu, password.data(), password.size()));
}

// In each row exactly one of the two member pointers is set, and MakeCourseSettingsChunk relies on
// that to choose the type. Row order decides the stored order. The table is built on the first
// call and lives until the program ends, so references to it stay valid.
const std::vector<SettingsField>& CourseSettingsFields() {
  using S = CourseSettingsDef;
  static const std::vector<SettingsField> fields = {
      {DC_CRS_WIDTH, "width", &S::width, nullptr},
      {DC_CRS_HEIGHT, "height", &S::height, nullptr},
      {DC_CRS_SCREEN_SIZE, "screen-size", &S::screenSize, nullptr},
      {DC_CRS_BKG_COLOR, "background", &S::backgroundColour, nullptr},
      {DC_CRS_COMPRESS, "compress-pages", &S::compressPages, nullptr},
      {DC_CRS_STORED_B, "stored-b", &S::storedB, nullptr},
      {DC_CRS_STORED_A, "stored-a", &S::storedA, nullptr},
      {DC_CRS_PASSWORD, "password-required", &S::passwordRequired, nullptr},
      {DC_CRS_PASSWORD_CHECK, "password-check", &S::passwordCheck, nullptr},
      {DC_CRS_STORED_C, "stored-c", &S::storedC, nullptr},
      {DC_CRS_TRACK, "track", &S::track, nullptr},
      {DC_CRS_ENCRYPT, "encrypt-data", &S::encryptData, nullptr},
      {DC_CRS_INCLUDE_KEY, "include-key", &S::includeKey, nullptr},
      {DC_CRS_EXTENDED_INFO, "extended-info", &S::extendedInfo, nullptr},
      {DC_CRS_SCORE_DIR, "score-folder", nullptr, &S::scoreFolder},
      {DC_CRS_SEND_EMAIL, "send-email", &S::sendEmail, nullptr},
      {DC_CRS_EMAIL_RECIPIENT, "email-recipient", nullptr, &S::emailRecipient},
      {DC_CRS_SEND_CGI, "send-cgi", &S::sendCgi, nullptr},
      {DC_CRS_CGI_ADDRESS, "cgi-address", nullptr, &S::cgiAddress},
      {DC_CRS_SEND_FTP, "send-ftp", &S::sendFtp, nullptr},
      {DC_CRS_TEXT_D, "stored-d", nullptr, &S::textD},
      {DC_CRS_TEXT_E, "stored-e", nullptr, &S::textE},
      {DC_CRS_TEXT_F, "stored-f", nullptr, &S::textF},
      // The score upload reads texts D, E and F as its FTP address, user name and password.
      {DC_CRS_TEXT_D, "ftp-address", nullptr, &S::textD},
      {DC_CRS_TEXT_E, "ftp-user", nullptr, &S::textE},
      {DC_CRS_TEXT_F, "ftp-password", nullptr, &S::textF},
      {DC_CRS_FRAME_TEXT, "frame-text", nullptr, &S::frameText},
  };
  return fields;
}

CDataChunk MakeCourseSettingsChunk(const CourseSettingsDef& settings) {
  CDataChunk chunk = MakeChunk("CRS_CFG");
  // Texts D, E and F have two rows each and are set twice with the same value; the chunk still
  // holds one variable for each id.
  for (const SettingsField& f : CourseSettingsFields()) {
    if (f.intField)
      chunk.SetInt(f.id, settings.*f.intField);
    else
      chunk.SetString(f.id, settings.*f.textField);
  }
  // Stored even when there are no tags, as 0.
  chunk.SetInt(DC_CRS_META_COUNT, static_cast<int32_t>(settings.metaTags.size()));
  for (size_t i = 0; i < settings.metaTags.size(); ++i) {
    const MetaTag& tag = settings.metaTags[i];
    // The tag's index is added to the base id, so the first two tags go to 21000 and 21001.
    chunk.SetString(DC_CRS_META_TAG + static_cast<int32_t>(i), tag.name + '\x7f' + tag.value + '\x7f' + tag.content);
  }
  if (settings.storeGuid) SetGuid(chunk, DC_CRS_GUID, settings.guid);
  Omit(chunk, settings.omitIds);
  return chunk;
}

}  // namespace coursebuilder
