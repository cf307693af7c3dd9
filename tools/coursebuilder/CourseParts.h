#pragma once
// The stored forms of the parts of a course that the player reads: the book file with its NAV_CHK
// chunk, the book list, page files (raw and zlib-compressed) with their PAGEDATA chunk, and the
// course settings file with its CRS_CFG chunk. Each part is described by a plain struct whose
// defaults are those of a freshly made record, and turned into chunks and bytes by the functions
// below; tests may change a chunk (delete a variable, add an odd one) before it is stored.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/DataChunk.h"
#include "storage/Guid.h"
#include "storage/NavObj.h"

namespace coursebuilder {

// A chunk with a name and a base id, ready for variables.
CDataChunk MakeChunk(const std::string& name, int32_t baseId = -1);

// A copy of the chunk whose variables follow one INT record of an unknown version (5) with the
// given id: every reader's walk of the copy stops at that record.
CDataChunk WithBadVersionFirst(const CDataChunk& chunk, int32_t id);

// Builds a GUID from the four 32-bit parts in which chunks store it.
CGuid GuidFromInts(int32_t d0, int32_t d1, int32_t d2, int32_t d3);

// The stored form of a run of chunks: for each, its CRC brought up to date, then its header and
// its data. Empty, with the reason in error, when a chunk still has the name "UNDEF".
bool ChunkStreamBytes(const std::vector<CDataChunk>& chunks, std::string& out, std::string* error = nullptr);

// ----- Pages ------------------------------------------------------------------------------------

struct PageDef {
  CGuid guid;
  // The book id stored in the page's entry, its PAGEDATA chunk and its file name; the book's own
  // id when not set (a test book holds entries of other books).
  std::optional<int32_t> bookId;

  // The entry in the book.
  std::string title;  // also the page's own title (PAGEDATA 203)
  int32_t hidden = 0;
  int32_t chapterStart = 0;
  std::string chapterTitle;
  int32_t autoTitle = 0;
  std::string htmlName;

  // The page file.
  bool writeFile = true;    // false: an entry whose page file is missing
  bool compressed = false;  // the "!" form
  bool pageData = true;     // false: no PAGEDATA chunk (objects may bring their own)
  int32_t solidBackground = 0;
  int32_t backgroundColour = 0;  // 0x00BBGGRR
  int32_t hardId = 0;
  std::vector<CDataChunk> objects;  // stored after PAGEDATA, in this order
  std::vector<int32_t> omitIds;     // PAGEDATA variables left out
};

// The page's sub-file name from the book id and the GUID parts in upper-case hexadecimal: five
// parts when d2 or d3 is set, else three, then ".PG".
std::string PageFileName(int32_t bookId, const CGuid& guid);

// A GUID for the index-th page of a book that names none: distinct per book and page, and the
// same on every build.
CGuid DefaultPageGuid(int32_t bookId, int index);

// The PAGEDATA chunk (base id 200) of a page of the given book id.
CDataChunk MakePageDataChunk(const PageDef& page, int32_t bookId);

// The content of the page file: PAGEDATA (unless left out) and the objects as a chunk stream, in
// the compressed form a "!", the stream's length, the compressed length and a zlib stream.
bool PageFileBytes(const PageDef& page, int32_t bookId, std::string& out, std::string* error = nullptr);

// The compressed form of any chunk stream.
std::string CompressPageStream(const std::string& stream);

// ----- Books ------------------------------------------------------------------------------------

// What a book's page table holds.
inline constexpr int kMaxBookPages = kMaxPages;

struct BookDef {
  std::string fileName = "MAIN.NAV";
  std::string title = "MAIN";
  int32_t bookId = 0;
  int32_t chapterNumbering = 0;
  CGuid guid;
  bool storeGuid = true;  // false: a book stored without its GUID variables
  // The stored page count; the number of pages when not set (a damaged book may claim more).
  std::optional<int32_t> pageCount;
  std::vector<PageDef> pages;  // at most kMaxBookPages entries are stored
  std::vector<int32_t> omitIds;  // NAV_CHK variables left out

  // Appends a page with a title and the default GUID for its place.
  PageDef& AddPage(const std::string& pageTitle);
};

// The NAV_CHK chunk (base id 50000) in the order the authoring side fills it: count, id, title,
// chapter numbering, then per entry up to the first empty one (book id -1), then the book GUID.
CDataChunk MakeBookChunk(const BookDef& book);

// The book list text: the names joined by "~", no terminator.
std::string BookListText(const std::vector<std::string>& fileNames);

// ----- Course settings --------------------------------------------------------------------------

struct MetaTag {
  std::string name;
  std::string value;
  std::string content;
};

struct CourseSettingsDef {
  int32_t width = 640;
  int32_t height = 480;
  int32_t screenSize = 0;
  int32_t backgroundColour = 0;
  int32_t compressPages = 0;
  int32_t storedB = 0;
  int32_t storedA = -1;
  int32_t passwordRequired = 0;
  int32_t passwordCheck = -1;
  int32_t storedC = -1;
  int32_t track = 0;
  int32_t encryptData = 0;
  int32_t includeKey = 0;
  int32_t extendedInfo = 0;
  std::string scoreFolder = "C:\\";
  int32_t sendEmail = 0;
  std::string emailRecipient;
  int32_t sendCgi = 0;
  std::string cgiAddress;
  int32_t sendFtp = 0;
  std::string textD;
  std::string textE;
  std::string textF;
  std::string frameText = "Halvenworks";
  std::vector<MetaTag> metaTags;
  CGuid guid;
  bool storeGuid = true;
  std::vector<int32_t> omitIds;  // CRS_CFG variables left out

  // Requires a password and stores its check value (the chunk CRC of its bytes).
  void SetPassword(const std::string& password);
};

// The name of the course settings sub-file.
inline constexpr char kCourseSettingsName[] = "CourseSettings.cfg";
inline constexpr char kBookListName[] = "NAV.LST";

// One stored field of the settings record, in the writer's order.
struct SettingsField {
  int32_t id;
  const char* keyword;  // its name in a course description
  int32_t CourseSettingsDef::*intField;
  std::string CourseSettingsDef::*textField;
};
const std::vector<SettingsField>& CourseSettingsFields();

// The CRS_CFG chunk: the fields in the writer's order, the meta tags (count, then one text per
// tag with its three fields joined by the byte 0x7F), then the course GUID.
CDataChunk MakeCourseSettingsChunk(const CourseSettingsDef& settings);

}  // namespace coursebuilder
