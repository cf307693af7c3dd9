#include "coursebuilder/CourseParts.h"

#include <zlib.h>

#include <cstdio>

#include "foundation/ByteReader.h"
#include "foundation/Crc.h"

namespace coursebuilder {

namespace {

// Variable ids of the book's NAV_CHK chunk.
enum : int32_t {
  kNavPageCount = 50001,
  kNavBookId = 50003,
  kNavTitle = 50004,
  kNavChapterNumbering = 50005,
  kNavGuid = 50006,  // to 50009
  kEntryBookId = 60000,
  kEntryHidden = 80000,
  kEntryChapterStart = 100000,
  kEntryAutoTitle = 140000,
  kEntryPageTitle = 90000,
  kEntryChapterTitle = 130000,
  kEntryHtmlName = 190000,
  kEntryGuid0 = 120000,
  kEntryGuid1 = 110000,
  kEntryGuid2 = 160000,
  kEntryGuid3 = 170000,
};

// Variable ids of the PAGEDATA chunk.
enum : int32_t {
  kPageSolid = 201,
  kPageColour = 202,
  kPageTitle = 203,
  kPageBookId = 206,
  kPageGuid = 207,  // to 210
  kPageHardId = 7,
};

// Variable ids of the CRS_CFG chunk that are not plain fields.
enum : int32_t {
  kCfgMetaCount = 20039,
  kCfgMetaFirst = 21000,
  kCfgGuid = 20026,  // to 20029
};

void SetGuid(CDataChunk& chunk, int32_t firstId, const CGuid& guid) {
  int32_t d[4];
  guid.GetAsInts(d[0], d[1], d[2], d[3]);
  for (int i = 0; i < 4; ++i) chunk.SetInt(firstId + i, d[i]);
}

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

CGuid GuidFromInts(int32_t d0, int32_t d1, int32_t d2, int32_t d3) {
  CGuid guid;
  guid.SetFromInts(d0, d1, d2, d3);
  return guid;
}

bool ChunkStreamBytes(const std::vector<CDataChunk>& chunks, std::string& out, std::string* error) {
  std::string stream;
  for (const CDataChunk& source : chunks) {
    if (source.GetName() == "UNDEF") {
      if (error) *error = "a chunk has no name";
      return false;
    }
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

CGuid DefaultPageGuid(int32_t bookId, int index) {
  // "PAGE" in the third part keeps the five-part names that real pages have.
  return GuidFromInts(index + 1, bookId, 0x50414745, 0);
}

CDataChunk MakePageDataChunk(const PageDef& page, int32_t bookId) {
  CDataChunk chunk = MakeChunk("PAGEDATA", 200);
  chunk.SetInt(kPageColour, page.backgroundColour);
  chunk.SetInt(kPageSolid, page.solidBackground);
  chunk.SetString(kPageTitle, page.title);
  chunk.SetInt(kPageBookId, bookId);
  SetGuid(chunk, kPageGuid, page.guid);
  chunk.SetInt(kPageHardId, page.hardId);
  Omit(chunk, page.omitIds);
  return chunk;
}

std::string CompressPageStream(const std::string& stream) {
  uLongf packedLength = compressBound(stream.size());
  std::string packed(packedLength, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedLength, reinterpret_cast<const Bytef*>(stream.data()),
           stream.size());
  packed.resize(packedLength);
  corvane::ByteWriter w;
  w.u8('!');
  w.u32le(static_cast<uint32_t>(stream.size()));
  w.u32le(static_cast<uint32_t>(packed.size()));
  w.bytes(packed);
  return w.str();
}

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
  CDataChunk chunk = MakeChunk("NAV_CHK", 50000);
  chunk.SetInt(kNavPageCount, book.pageCount ? *book.pageCount : static_cast<int32_t>(book.pages.size()));
  chunk.SetInt(kNavBookId, book.bookId);
  chunk.SetString(kNavTitle, book.title);
  chunk.SetInt(kNavChapterNumbering, book.chapterNumbering);
  for (size_t r = 0; r < book.pages.size() && r < kMaxBookPages; ++r) {
    const PageDef& page = book.pages[r];
    int32_t entryBookId = page.bookId ? *page.bookId : book.bookId;
    if (entryBookId == -1) break;  // an empty entry ends the stored table
    auto id = [r](int32_t base) { return base + static_cast<int32_t>(r); };
    int32_t d[4];
    page.guid.GetAsInts(d[0], d[1], d[2], d[3]);
    chunk.SetInt(id(kEntryBookId), entryBookId);
    chunk.SetInt(id(kEntryHidden), page.hidden);
    chunk.SetInt(id(kEntryChapterStart), page.chapterStart);
    chunk.SetInt(id(kEntryAutoTitle), page.autoTitle);
    chunk.SetString(id(kEntryPageTitle), page.title);
    chunk.SetString(id(kEntryChapterTitle), page.chapterTitle);
    chunk.SetString(id(kEntryHtmlName), page.htmlName);
    chunk.SetInt(id(kEntryGuid0), d[0]);
    chunk.SetInt(id(kEntryGuid1), d[1]);
    chunk.SetInt(id(kEntryGuid2), d[2]);
    chunk.SetInt(id(kEntryGuid3), d[3]);
  }
  if (book.storeGuid) SetGuid(chunk, kNavGuid, book.guid);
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
  passwordCheck = static_cast<int32_t>(Crc32(0xFFFFFFFFu, password.data(), password.size()));
}

const std::vector<SettingsField>& CourseSettingsFields() {
  using S = CourseSettingsDef;
  static const std::vector<SettingsField> fields = {
      {20001, "width", &S::width, nullptr},
      {20002, "height", &S::height, nullptr},
      {20003, "screen-size", &S::screenSize, nullptr},
      {20030, "background", &S::backgroundColour, nullptr},
      {20031, "compress-pages", &S::compressPages, nullptr},
      {20010, "stored-b", &S::storedB, nullptr},
      {20011, "stored-a", &S::storedA, nullptr},
      {20012, "password-required", &S::passwordRequired, nullptr},
      {20013, "password-check", &S::passwordCheck, nullptr},
      {20032, "stored-c", &S::storedC, nullptr},
      {20017, "track", &S::track, nullptr},
      {20014, "encrypt-data", &S::encryptData, nullptr},
      {20015, "include-key", &S::includeKey, nullptr},
      {20016, "extended-info", &S::extendedInfo, nullptr},
      {20018, "score-folder", nullptr, &S::scoreFolder},
      {20019, "send-email", &S::sendEmail, nullptr},
      {20021, "email-recipient", nullptr, &S::emailRecipient},
      {20033, "send-cgi", &S::sendCgi, nullptr},
      {20034, "cgi-address", nullptr, &S::cgiAddress},
      {20020, "send-ftp", &S::sendFtp, nullptr},
      {20022, "stored-d", nullptr, &S::textD},
      {20023, "stored-e", nullptr, &S::textE},
      {20024, "stored-f", nullptr, &S::textF},
      {20025, "frame-text", nullptr, &S::frameText},
  };
  return fields;
}

CDataChunk MakeCourseSettingsChunk(const CourseSettingsDef& settings) {
  CDataChunk chunk = MakeChunk("CRS_CFG");
  for (const SettingsField& f : CourseSettingsFields()) {
    if (f.intField)
      chunk.SetInt(f.id, settings.*f.intField);
    else
      chunk.SetString(f.id, settings.*f.textField);
  }
  chunk.SetInt(kCfgMetaCount, static_cast<int32_t>(settings.metaTags.size()));
  for (size_t i = 0; i < settings.metaTags.size(); ++i) {
    const MetaTag& tag = settings.metaTags[i];
    chunk.SetString(kCfgMetaFirst + static_cast<int32_t>(i), tag.name + '\x7f' + tag.value + '\x7f' + tag.content);
  }
  if (settings.storeGuid) SetGuid(chunk, kCfgGuid, settings.guid);
  Omit(chunk, settings.omitIds);
  return chunk;
}

}  // namespace coursebuilder
