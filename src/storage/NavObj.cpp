/*
 * Keeps the books of a course: each book is a fixed table of page entries stored in its own
 * sub-file, and an array owns the books and deletes them. LoadCourseBooks gets the book names,
 * makes a book for each and calls Load, which hands the NAV_CHK chunk to UpdateDataChunk to fill
 * the fields; the same method fills the chunk from the fields. Page edits shift entries within the
 * table and adjust m_nPageCount. The next and previous searches start from m_nCurrentPage or
 * m_pCurrentBook and leave them where they are. Question totals live in m_scoreRecord, which
 * CountQuestions has to rebuild before they are read.
 */
#include "storage/NavObj.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "foundation/AppMessageBox.h"
#include "foundation/ChildIds.h"
#include "foundation/Numbers.h"
#include "foundation/Random.h"
#include "foundation/TextUtil.h"
#include "foundation/TraceChannel.h"
#include "platform/Ascii.h"
#include "storage/AppFile.h"
#include "storage/ChunkStream.h"
#include "storage/Page.h"
#include "storage/PmtFile.h"

namespace {

constexpr uint32_t kMsgFile = 71000;

// A GUID whose four chunk parts are read from four variables; a missing part keeps its value.
void ReadGuidParts(const CDataChunk& chunk, const int32_t ids[4], CGuid& guid) {
  int32_t d[4];
  // The present parts are loaded first, because GetInt leaves a value alone when the chunk lacks
  // that variable. With only ids[0] in the chunk, d[0] changes and the other three go back as they
  // were.
  guid.GetAsInts(d[0], d[1], d[2], d[3]);
  for (int k = 0; k < 4; ++k) chunk.GetInt(ids[k], d[k]);
  guid.SetFromInts(d[0], d[1], d[2], d[3]);
}

// The whole of a course sub-file followed by `pad` zero bytes; false when it cannot be opened
// (status false) or read.
enum class ReadResult { kOk, kCantOpen, kCantStat, kNoMemory };
// The padding gives a caller that parses the buffer zero bytes to run into past the data, so text
// in it is sure to end in a NUL. The result names the step that failed, so Load can choose a
// message for it.
ReadResult ReadSubfile(CPmtFile* pmt, const std::string& name, size_t pad, std::vector<uint8_t>& out) {
  CAppFile file;
  file.SetMode(CAppFile::kSubfile);
  if (!pmt || !file.OpenInCourse(pmt, name, CFile::modeRead)) return ReadResult::kCantOpen;
  CFileStatus status;
  if (!file.GetStatus(status)) return ReadResult::kCantStat;
  uint64_t length = file.GetLength();
  try {
    // The buffer is zero-filled at full size before the read, so the padding needs no separate
    // step.
    out.assign(static_cast<size_t>(length) + pad, 0);
  } catch (const std::bad_alloc&) {
    return ReadResult::kNoMemory;
  }
  size_t got = file.Read(out.data(), static_cast<size_t>(length));
  // A short read drops the bytes that did not arrive but keeps the padding. With a length of 100,
  // a pad of 32 and 90 bytes read, 122 bytes remain and the last 32 are still the zeros from
  // assign.
  out.resize(got + pad);
  file.Close();
  return ReadResult::kOk;
}

}  // namespace

// ----- Entries ----------------------------------------------------------------------------------

void CNavPageEntry::Clear() {
  // The id of an unused entry is -1, the same value GetPageBookId gives for an index outside the
  // table.
  m_nBookId = -1;
  m_guid = CGuid();
  m_nHidden = 0;
  m_nChapterStart = 0;
  m_strPageTitle.clear();
  m_strChapterTitle.clear();
  m_nAutoTitle = 0;
  m_nValue = 0;
}

// ----- CNavObjBase ------------------------------------------------------------------------------

namespace {
// Counts the books made in this run. It is raised before use, so the first book gets 1 and 0 stays
// free to mean no book in FindBookBySerial.
uint64_t g_lastBookSerial = 0;
}  // namespace

// A bookId of -1 asks for a random id, which is not compared with the ids of other books here;
// NewUniqueBookId does that. The fields are set before UpdateDataChunk(1), so the chunk holds the
// defaults from the start.
CNavObjBase::CNavObjBase(CPmtFile* pmt, int32_t bookId) : m_nSerial(++g_lastBookSerial), m_pPmtFile(pmt), m_guid(1) {
  ClearFields(bookId == -1 ? RandomGenerator().Next() : bookId);
  m_navChunk.SetBaseId(DC_NAV_BASE);
  UpdateDataChunk(1);
}

CNavObjBase::~CNavObjBase() = default;

// Sets the defaults that a book keeps when its file cannot be read. LoadBooks puts the real file
// name in afterwards, and must do so before Load, which opens m_strFileName.
void CNavObjBase::ClearFields(int32_t bookId) {
  m_strTitle = kDefaultBookTitle;
  m_strFileName = kDefaultBookFile;
  m_bListed = 1;
  for (CNavPageEntry& e : m_entries) e.Clear();
  m_nPageCount = 0;
  m_nCurrentPage = 0;
  m_nBookId = bookId;
}

// With quiet set, the caller reports a file that cannot be opened or examined; running out of
// memory is shown either way. An early return leaves the fields as they were, so a new book keeps
// its made-up id.
BOOL CNavObjBase::Load(BOOL quiet) {
  std::vector<uint8_t> buffer;
  switch (ReadSubfile(m_pPmtFile, m_strFileName, 32, buffer)) {
    case ReadResult::kOk: break;
    case ReadResult::kCantOpen:
      if (!quiet)
        AppMessageBoxF(kMsgFile + 1, platform::kMbIconStop, "Can't open nav object file: %s", m_strFileName.c_str());
      return 0;
    case ReadResult::kCantStat:
      if (!quiet) AppMessageBox(kMsgFile + 2, "Can't get nav object's file status", platform::kMbIconStop);
      return 0;
    case ReadResult::kNoMemory:
      AppMessageBox(kMsgFile + 3, "Can't allocate memory for page.", platform::kMbIconStop);
      return 0;
  }
  // The record's check value is tested as every other chunk's: a damaged page count or entry
  // would otherwise lose the book's pages without a word. A book whose record fails it cannot be
  // read, and its caller says so.
  CChunkStreamReader reader(buffer);
  CDataChunk chunk;
  CChunkStreamReader::Result r;
  bool found = false;
  // Reading goes on to the end of the stream and does not stop at the first record. Chunks with
  // other names are passed over, and if NAV_CHK comes twice, the later one replaces the earlier.
  while ((r = reader.Next(chunk)) == CChunkStreamReader::kChunk) {
    if (chunk.GetName() == "NAV_CHK") {
      m_navChunk = chunk;
      UpdateDataChunk(0);
      found = true;
    }
  }
  // A damaged book keeps what was read before the damage; the trace says where it is.
  if (r == CChunkStreamReader::kDamaged || r == CChunkStreamReader::kBadCrc) Trace("CNavObjBase: %s damaged at %s", m_strFileName.c_str(), reader.Damage().c_str());
  // The fields now match the file, so the book starts out unmodified.
  m_bModified = 0;
  // Every book file is written with its record: a file without one (its bytes zeroed by a copy
  // that stopped) is a book that cannot be read, not an empty book.
  if (!found) {
    Trace("CNavObjBase: %s holds no NAV_CHK chunk", m_strFileName.c_str());
    return 0;
  }
  return 1;
}

// With save set, copies the fields into m_navChunk; otherwise copies the chunk into the fields.
// Each page field takes a run of variable ids, one per entry: the title of entry 3 is at
// DC_NAV_PAGE_TITLE + 3. The runs must therefore start at least kMaxPages apart, and a field added
// here has to appear in both halves.
BOOL CNavObjBase::UpdateDataChunk(BOOL save) {
  CDataChunk& c = m_navChunk;
  c.SetName("NAV_CHK");
  if (save) {
    c.SetInt(DC_NAV_NEW_PAGE_ID, m_nPageCount);
    c.SetInt(DC_NAV_ORG_BOOK_ID, m_nBookId);
    c.SetString(DC_NAV_NAME, m_strTitle);
    c.SetInt(DC_NAV_AUTO_CHAPTER_NAMING, m_nChapterNumbering);
    // Writing ends at the first empty entry, so the pages are expected to sit together from index
    // 0 without gaps.
    for (int32_t r = 0; r < kMaxPages && !m_entries[r].IsEmpty(); ++r) {
      const CNavPageEntry& e = m_entries[r];
      c.SetInt(DC_NAV_PAGE_BOOK_ID + r, e.m_nBookId);
      c.SetInt(DC_NAV_PAGE_HIDDEN + r, e.m_nHidden);
      c.SetInt(DC_NAV_CHAPTER_START + r, e.m_nChapterStart);
      c.SetInt(DC_NAV_AUTO_TITLE + r, e.m_nAutoTitle);
      c.SetString(DC_NAV_PAGE_TITLE + r, e.m_strPageTitle);
      c.SetString(DC_NAV_CHAPTER_TITLE + r, e.m_strChapterTitle);
      c.SetString(DC_NAV_HTML_NAME + r, e.m_strHtmlName);
      int32_t d0, d1, d2, d3;
      e.m_guid.GetAsInts(d0, d1, d2, d3);
      c.SetInt(DC_NAV_PAGE_GUID_D0 + r, d0);
      c.SetInt(DC_NAV_PAGE_GUID_D1 + r, d1);
      c.SetInt(DC_NAV_PAGE_GUID_D2 + r, d2);
      c.SetInt(DC_NAV_PAGE_GUID_D3 + r, d3);
    }
    int32_t g[4];
    m_guid.GetAsInts(g[0], g[1], g[2], g[3]);
    for (int k = 0; k < 4; ++k) c.SetInt(DC_NAV_GUID + k, g[k]);
    return 1;
  }

  int32_t count = 0;
  c.GetInt(DC_NAV_NEW_PAGE_ID, count);
  // The table has 256 entries, whatever a damaged book claims.
  m_nPageCount = std::clamp(count, 0, kMaxPages);
  // Zeroed first, so a chunk without the id gives book id 0 and not the random one from the
  // constructor. m_nChapterNumbering has no such reset and keeps its value when its variable is
  // missing.
  m_nBookId = 0;
  c.GetInt(DC_NAV_ORG_BOOK_ID, m_nBookId);
  m_strTitle = c.GetString(DC_NAV_NAME);
  c.GetInt(DC_NAV_AUTO_CHAPTER_NAMING, m_nChapterNumbering);
  for (int32_t r = 0; r < m_nPageCount; ++r) {
    CNavPageEntry& e = m_entries[r];
    // Clearing first gives a variable that is missing from the chunk its default, not the value of
    // a page that held this entry before.
    e.Clear();
    c.GetInt(DC_NAV_PAGE_BOOK_ID + r, e.m_nBookId);
    c.GetInt(DC_NAV_PAGE_HIDDEN + r, e.m_nHidden);
    c.GetInt(DC_NAV_CHAPTER_START + r, e.m_nChapterStart);
    c.GetInt(DC_NAV_AUTO_TITLE + r, e.m_nAutoTitle);
    e.m_strPageTitle = c.GetString(DC_NAV_PAGE_TITLE + r);
    e.m_strChapterTitle = c.GetString(DC_NAV_CHAPTER_TITLE + r);
    e.m_strHtmlName = c.GetString(DC_NAV_HTML_NAME + r);
    const int32_t ids[4] = {DC_NAV_PAGE_GUID_D0 + r, DC_NAV_PAGE_GUID_D1 + r, DC_NAV_PAGE_GUID_D2 + r,
                            DC_NAV_PAGE_GUID_D3 + r};
    ReadGuidParts(c, ids, e.m_guid);
  }
  // Entries past the count must be empty too, because LastNonEmpty looks through the whole table
  // and would find pages left from an earlier load.
  for (int32_t r = m_nPageCount; r < kMaxPages; ++r) m_entries[r].Clear();
  const int32_t ids[4] = {DC_NAV_GUID, DC_NAV_GUID + 1, DC_NAV_GUID + 2, DC_NAV_GUID + 3};
  ReadGuidParts(c, ids, m_guid);
  return 1;
}

// Joins the book id and the GUID parts into a name such as 0000001A followed by the parts and .PG,
// where the book id is 26. An index outside the page count gives an empty name.
std::string CNavObjBase::GetPageFileName(int32_t i) const {
  if (i < 0 || i >= m_nPageCount) return {};
  const CNavPageEntry& e = m_entries[i];
  int32_t d0, d1, d2, d3;
  e.m_guid.GetAsInts(d0, d1, d2, d3);
  // Each value as eight upper-case hexadecimal digits; made without a format, as every page of
  // every book is named this way whenever a test is assembled.
  std::string name;
  // The longest name has five values of eight digits and the three characters of the ending: 5 * 8
  // + 3 = 43. The short form has 3 * 8 + 3 = 27.
  name.reserve(43);
  auto put = [&name](int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    // Goes from the highest byte to the lowest, so the digits read as the number is written. The
    // unsigned copy makes a negative value such as -1 come out as FFFFFFFF.
    for (int shift = 24; shift >= 0; shift -= 8) ascii::AppendHex(name, static_cast<unsigned char>(u >> shift));
  };
  put(e.m_nBookId);
  put(d0);
  put(d1);
  // The last two parts are left out only when both are zero. If just one is zero, both are
  // written, so the name still shows which part is which.
  if (d2 != 0 || d3 != 0) {
    put(d2);
    put(d3);
  }
  name += ".PG";
  return name;
}

BOOL CNavObjBase::IsValidPage(int32_t i) const {
  return i >= 0 && i < m_nPageCount && !m_entries[i].IsEmpty() ? 1 : 0;
}

// Changes the count alone: entries are neither cleared nor filled, and the book is not marked
// modified.
void CNavObjBase::SetPageCount(int32_t count) { m_nPageCount = std::clamp(count, 0, kMaxPages); }

int32_t CNavObjBase::GetPageBookId(int32_t i) const { return InTable(i) ? m_entries[i].m_nBookId : -1; }

CGuid CNavObjBase::GetPageGuid(int32_t i) const { return InTable(i) ? m_entries[i].m_guid : CGuid(); }

const CNavPageEntry* CNavObjBase::GetEntry(int32_t i) const { return InTable(i) ? &m_entries[i] : nullptr; }

std::string CNavObjBase::GetHtmlFileName() const {
  std::string name = m_guid.ToString(0, 0, 1) + ".htm";
  MakeHtmlName(name, false, false);
  return name;
}

std::string CNavObjBase::GetPageHtmlName(int32_t i) const { return IsValidPage(i) ? m_entries[i].m_strHtmlName : ""; }

void CNavObjBase::SetPageHtmlName(int32_t i, const std::string& name) {
  if (IsValidPage(i)) m_entries[i].m_strHtmlName = name;
}

// A name set for the page wins. Otherwise the page's file name is used with its last two letters
// replaced, so a name ending in .PG ends in .htm; the dot stays.
std::string CNavObjBase::GetDefaultPageHtmlName(int32_t i) const {
  std::string name = GetPageHtmlName(i);
  if (!name.empty() || !IsValidPage(i)) return name;
  name = GetPageFileName(i);
  if (name.size() >= 2) name.replace(name.size() - 2, 2, "htm");
  return name;
}

// Not const, because a blank title is filled in and kept. An automatic title is made from the
// position at each call and follows the page when it moves. A filled-in one, such as "Page 3" for
// index 2, stays as it is after a move.
std::string CNavObjBase::GetPageTitle(int32_t i) {
  if (!IsValidPage(i)) return "N/A";
  CNavPageEntry& e = m_entries[i];
  if (e.m_nAutoTitle == 1) return FormatText("Page %s", NumberToWordsString(i + 1).c_str());
  if (e.m_strPageTitle.empty()) e.m_strPageTitle = FormatText("Page %u", static_cast<unsigned>(i + 1));
  return e.m_strPageTitle;
}

// A page inside a chapter takes the stored title of the nearest chapter start before it, or "?"
// when there is none. The chapter number is put in front only when the page asked about starts the
// chapter itself.
std::string CNavObjBase::GetChapterTitle(int32_t i) const {
  if (i < 0) i = 0;
  if (!IsValidPage(i)) return "N/A";
  const CNavPageEntry& e = m_entries[i];
  if (!e.m_nChapterStart) {
    for (int32_t j = i - 1; j >= 0; --j)
      if (m_entries[j].m_nChapterStart) return m_entries[j].m_strChapterTitle;
    return "?";
  }
  if (m_nChapterNumbering) {
    // The number is the count of chapter starts up to and including this page. With starts at 0, 4
    // and 9, page 4 gives k = 2.
    int32_t k = 0;
    for (int32_t j = 0; j <= i; ++j)
      if (m_entries[j].m_nChapterStart) ++k;
    return FormatText("Chapter %s", NumberToWordsString(k).c_str()) + e.m_strChapterTitle;
  }
  return e.m_strChapterTitle;
}

void CNavObjBase::SetPageTitle(int32_t i, const std::string& title) {
  if (!IsValidPage(i)) return;
  m_entries[i].m_strPageTitle = title;
  m_bModified = 1;
}

void CNavObjBase::SetChapterTitle(int32_t i, const std::string& title) {
  if (!IsValidPage(i)) return;
  m_entries[i].m_strChapterTitle = title;
  m_bModified = 1;
}

BOOL CNavObjBase::IsPageHidden(int32_t i) const { return IsValidPage(i) ? m_entries[i].m_nHidden : 0; }

BOOL CNavObjBase::IsChapterStart(int32_t i) const {
  if (i < 0) i = 0;
  return IsValidPage(i) ? m_entries[i].m_nChapterStart : 0;
}

// Marks the book modified only when the flag really changes, so setting the same value again gives
// no reason to save. SetChapterStart works the same way, while the title setters mark the book
// each time.
void CNavObjBase::SetPageHidden(int32_t i, BOOL hidden) {
  if (!IsValidPage(i)) return;
  if (m_entries[i].m_nHidden != hidden) m_bModified = 1;
  m_entries[i].m_nHidden = hidden;
}

void CNavObjBase::SetChapterStart(int32_t i, BOOL start) {
  if (!IsValidPage(i)) return;
  if (m_entries[i].m_nChapterStart != start) m_bModified = 1;
  m_entries[i].m_nChapterStart = start;
}

BOOL CNavObjBase::IsAutoTitle(int32_t i) const { return InTable(i) ? (m_entries[i].m_nAutoTitle & 1) : 0; }

int32_t CNavObjBase::GetPageValue(int32_t i) const { return IsValidPage(i) ? m_entries[i].m_nValue : 0; }

void CNavObjBase::SetPageValue(int32_t i, int32_t value) {
  if (IsValidPage(i)) m_entries[i].m_nValue = value;
}

int32_t CNavObjBase::GetChapterCount() const {
  int32_t n = 0;
  for (int32_t i = 0; i < m_nPageCount; ++i)
    if (m_entries[i].m_nChapterStart == 1) ++n;
  return n;
}

// Walks back to the start of the chapter, then counts forward to the next start or the first page
// that is not valid. With starts at 0 and 4 and six pages, page 2 gives 4 and page 5 gives 2. Page
// 0 serves as a start even without the flag.
int32_t CNavObjBase::GetChapterLength(int32_t i) const {
  if (!IsValidPage(i)) return 0;
  int32_t start = i;
  while (start > 0 && !m_entries[start].m_nChapterStart) --start;
  int32_t n = 1;
  for (int32_t j = start + 1; IsValidPage(j) && !m_entries[j].m_nChapterStart; ++j) ++n;
  return n;
}

// An index that is refused leaves the current page unchanged.
BOOL CNavObjBase::SetCurrentPage(int32_t i) {
  if (!InTable(i) || m_entries[i].IsEmpty()) return 0;
  m_nCurrentPage = i;
  return 1;
}

// The caller must pass an index inside the table; nothing is checked here. With skip set, hidden
// pages do not qualify.
bool CNavObjBase::Qualifies(int32_t i, BOOL skip) const {
  const CNavPageEntry& e = m_entries[i];
  return !e.IsEmpty() && !(skip && e.m_nHidden);
}

int32_t CNavObjBase::GetFirstPage(BOOL skip) const {
  for (int32_t i = 0; i < m_nPageCount; ++i)
    if (Qualifies(i, skip)) return i;
  return -1;
}

// Returns the index without going there; the caller moves with SetCurrentPage. The lower bound of
// 0 keeps a negative current page from indexing before the table.
int32_t CNavObjBase::GetNextPage(BOOL skip) const {
  for (int32_t i = std::max(m_nCurrentPage + 1, 0); i < m_nPageCount; ++i)
    if (Qualifies(i, skip)) return i;
  return -1;
}

// Deleting pages does not adjust m_nCurrentPage, so it can lie past the end. The smaller of the
// two is taken: with current page 10 and 4 pages left, the search starts at 3.
int32_t CNavObjBase::GetPrevPage(BOOL skip) const {
  for (int32_t i = std::min(m_nCurrentPage, m_nPageCount) - 1; i >= 0; --i)
    if (Qualifies(i, skip)) return i;
  return -1;
}

int32_t CNavObjBase::GetLastPage() const {
  for (int32_t i = m_nPageCount - 1; i >= 0; --i)
    if (!m_entries[i].IsEmpty()) return i;
  return -1;
}

// Compares bookId with the id of this book, not with the id stored in each entry. If two entries
// have the same GUID, the first one is returned.
int32_t CNavObjBase::FindPage(int32_t bookId, const CGuid& guid) const {
  if (bookId != m_nBookId) return -1;
  for (int32_t i = 0; i < m_nPageCount; ++i)
    if (m_entries[i].m_guid == guid) return i;
  return -1;
}

int32_t CNavObjBase::FindPageOfRecord(const CQuestionResult& record) const {
  return FindPage(record.GetObjectTag(), record.GetObjectGuid());
}

int32_t CNavObjBase::FindEmptyEntry(int32_t from) const {
  for (int32_t i = std::max(from, 0); i < m_nPageCount; ++i)
    if (m_entries[i].IsEmpty()) return i;
  return -1;
}

// Searches the whole table and not just the page count, because SetPageEntry can fill an entry
// beyond the count. Gives -1 for an empty table.
int32_t CNavObjBase::LastNonEmpty() const {
  for (int32_t i = kMaxPages - 1; i >= 0; --i)
    if (!m_entries[i].IsEmpty()) return i;
  return -1;
}

int32_t CNavObjBase::AddNewPage(const std::string& pageTitle, const std::string& chapterTitle, BOOL chapterStart,
                                BOOL hidden) {
  if (m_nPageCount >= kMaxPages) {
    AppMessageBox(kMsgFile + 4, "Can't add any more pages.", platform::kMbIconStop);
    return -1;
  }
  int32_t i = m_nPageCount;
  CNavPageEntry& e = m_entries[i];
  e.Clear();
  e.m_nBookId = m_nBookId;
  e.m_guid = CGuid(1);
  e.m_strPageTitle = pageTitle;
  e.m_strChapterTitle = chapterTitle;
  e.m_nChapterStart = chapterStart;
  e.m_nHidden = hidden;
  ++m_nPageCount;
  m_bModified = 1;
  return i;
}

// InsertEntryAt has already raised the page count and marked the book modified, so neither is
// repeated here. A full table and an index outside it give the same message and -1.
int32_t CNavObjBase::InsertPage(int32_t index, const std::string& pageTitle, const std::string& chapterTitle,
                                BOOL chapterStart, BOOL hidden, int32_t autoTitle) {
  if (m_nPageCount >= kMaxPages || !InsertEntryAt(index)) {
    AppMessageBox(kMsgFile + 5, "Can't add any more pages.", platform::kMbIconStop);
    return -1;
  }
  CNavPageEntry& e = m_entries[index];
  e.m_nBookId = m_nBookId;
  e.m_guid = CGuid(1);
  e.m_strPageTitle = pageTitle;
  e.m_strChapterTitle = chapterTitle;
  e.m_nChapterStart = chapterStart;
  e.m_nHidden = hidden;
  e.m_nAutoTitle = autoTitle;
  return index;
}

// Without insert, the entry is overwritten where it stands, and neither the page count nor
// m_bModified changes. A caller that writes past the count has to raise it with SetPageCount, or
// the page searches will not reach the entry.
int32_t CNavObjBase::SetPageEntry(int32_t index, int32_t bookId, const CGuid& guid, const std::string& pageTitle,
                                  const std::string& chapterTitle, BOOL chapterStart, BOOL hidden,
                                  int32_t autoTitle, BOOL insert) {
  if (!InTable(index)) return -1;
  if (insert && !InsertEntryAt(index)) return -1;
  CNavPageEntry& e = m_entries[index];
  e.m_nBookId = bookId;
  e.m_guid = guid;
  e.m_strPageTitle = pageTitle;
  e.m_strChapterTitle = chapterTitle;
  e.m_nChapterStart = chapterStart;
  e.m_nHidden = hidden;
  e.m_nAutoTitle = autoTitle;
  return index;
}

int32_t CNavObjBase::SetPageEntryFromRecord(int32_t index, const CQuestionResult& record,
                                            const std::string& pageTitle, const std::string& chapterTitle,
                                            BOOL chapterStart, BOOL hidden, int32_t autoTitle, BOOL insert) {
  return SetPageEntry(index, record.GetObjectTag(), record.GetObjectGuid(), pageTitle, chapterTitle, chapterStart,
                      hidden, autoTitle, insert);
}

// Opens an empty entry at index and moves the later pages down by one. It is the caller's task to
// fill the entry.
BOOL CNavObjBase::InsertEntryAt(int32_t index) {
  if (!InTable(index)) return 0;
  int32_t last = LastNonEmpty();
  // Moving down past the 256th entry would lose a page.
  if (last == kMaxPages - 1 || m_nPageCount >= kMaxPages) return 0;
  // Copies from the end towards index, since going forward would overwrite each page before it was
  // moved. With last = 9 and index = 3, entry 9 goes to 10 first and entry 3 goes to 4 last.
  for (int32_t i = last; i >= index; --i) m_entries[i + 1] = m_entries[i];
  m_entries[index].Clear();
  ++m_nPageCount;
  m_bModified = 1;
  return 1;
}

// Closes the gap by moving the later entries up, then clears the old last one, which would
// otherwise appear twice. In an empty table last is -1, so no index passes the check.
void CNavObjBase::DeletePage(int32_t index) {
  int32_t last = LastNonEmpty();
  if (index < 0 || index > last) return;
  for (int32_t i = index; i < last; ++i) m_entries[i] = m_entries[i + 1];
  m_entries[last].Clear();
  if (m_nPageCount > 0) --m_nPageCount;
  m_bModified = 1;
}

void CNavObjBase::RemoveAllPages() {
  // LastNonEmpty is worked out again on each pass. It stays at the top page until that page is
  // cleared, then becomes -1 and ends the loop, so gaps in between do no harm.
  for (int32_t i = 0; i <= LastNonEmpty(); ++i) m_entries[i].Clear();
  m_nPageCount = 0;
}

// Runs from the end because DeletePage moves later entries up. After entry 5 is deleted, the old
// entry 6 stands at 5 but has been tested already; a forward loop would skip it. The result
// depends on what m_scoreRecord holds at the time of the call.
void CNavObjBase::KeepOpenQuestionPagesOnly() {
  for (int32_t i = LastNonEmpty(); i >= 0; --i)
    if (m_scoreRecord.CountUnscored(m_entries[i].m_guid) == 0) DeletePage(i);
}

// Starts from an empty record, so calling it again does not add the same questions twice. Scores
// held in the record are lost, so it must not be called while they are still needed.
BOOL CNavObjBase::CountQuestions() {
  m_scoreRecord.RemoveAll();
  m_scoreRecord.m_nCounter = 0;
  bool counted = false;
  for (int32_t i = 0; i < m_nPageCount; ++i) {
    if (m_entries[i].IsEmpty()) continue;
    CPage::CountPageQuestions(m_pPmtFile, GetPageFileName(i), this, m_entries[i].m_nBookId, m_entries[i].m_guid);
    counted = true;
  }
  // The page windows' ids start again from the first, as they do whenever a page is made.
  if (counted) ResetChildIds();
  return 1;
}

void CNavObjBase::AddQuestionRecord(int32_t bookId, const CGuid& pageGuid, int32_t questionId,
                                    const CGuid& questionGuid, const std::string& name, int32_t edition,
                                    int32_t category) {
  m_scoreRecord.AddResult(bookId, pageGuid, questionId, questionGuid, name, edition, category);
}

// ----- CNavObjArray -----------------------------------------------------------------------------

CNavObjArray::~CNavObjArray() { RemoveAll(); }

// The array takes ownership of the book. A null book is stored as an empty slot.
int32_t CNavObjArray::Add(CNavObjBase* book) {
  int32_t i = m_nSize;
  SetSize(m_nSize + 1);
  m_data[i] = book;
  return i;
}

CNavObjBase* CNavObjArray::GetAt(int32_t i) const { return i >= 0 && i < m_nSize ? m_data[i] : nullptr; }

int32_t CNavObjArray::Find(const CNavObjBase* book) const {
  for (int32_t i = 0; i < m_nSize; ++i)
    if (m_data[i] == book) return i;
  return -1;
}

// The length of m_data is the capacity, and m_nSize is the number of slots in use. Shrinking
// deletes the books cut off, and growing adds empty slots. A growBy of -1 keeps the present
// setting, and a size of 0 gives the memory back.
void CNavObjArray::SetSize(int32_t newSize, int32_t growBy) {
  if (growBy != -1) m_nGrowBy = growBy;
  if (newSize < 0) newSize = 0;
  // Books cut off by a smaller size belong to no one else: they go with their slots.
  for (int32_t i = newSize; i < m_nSize; ++i) {
    if (m_data[i] == m_pCurrentBook) m_pCurrentBook = nullptr;
    delete m_data[i];
    m_data[i] = nullptr;
  }
  if (newSize == 0) {
    m_data.clear();
    m_data.shrink_to_fit();
    m_nSize = 0;
    return;
  }
  if (m_data.empty()) {
    m_data.assign(static_cast<size_t>(newSize), nullptr);
  } else if (newSize > GetCapacity()) {
    int32_t increment = m_nGrowBy;
    // Without a fixed step, the capacity grows by an eighth of the size, but by at least 4 and at
    // most 1024. Going from 10 full slots to 11 gives a step of 4 and a capacity of 14; at 100
    // slots the step is 12.
    if (increment == 0) increment = std::clamp(m_nSize / 8, 4, 1024);
    int32_t capacity = std::max(newSize, GetCapacity() + increment);
    m_data.resize(static_cast<size_t>(capacity), nullptr);
  } else {
    for (int32_t i = m_nSize; i < newSize; ++i) m_data[i] = nullptr;
  }
  m_nSize = newSize;
}

// Takes ownership of the book and deletes the one that was in the slot, so pointers to the old
// book must not be used afterwards.
void CNavObjArray::SetAt(int32_t i, CNavObjBase* book) {
  if (i < 0 || i >= m_nSize) {
    // The book was handed over; with no place for it, it is not kept either.
    if (Find(book) < 0) delete book;
    return;
  }
  if (m_data[i] == book) return;
  // A book held in another slot moves here: the array owns it once.
  if (const int32_t held = book ? Find(book) : -1; held >= 0) m_data[held] = nullptr;
  if (m_data[i] == m_pCurrentBook) m_pCurrentBook = nullptr;
  delete m_data[i];
  m_data[i] = book;
}

// Slots between the old end and i stay empty, so code that walks the array has to expect null.
void CNavObjArray::SetAtGrow(int32_t i, CNavObjBase* book) {
  if (i < 0) return;
  if (i >= m_nSize) SetSize(i + 1);
  SetAt(i, book);
}

// Moves the books over and returns the index of the first: adding 2 books to 3 returns 3 and
// leaves 5. The current book of this array stays as it was. An array appended to itself is left
// alone.
int32_t CNavObjArray::Append(CNavObjArray& source) {
  const int32_t first = m_nSize;
  if (&source == this || source.m_nSize == 0) return first;
  const int32_t moved = source.m_nSize;
  SetSize(first + moved);
  std::copy(source.m_data.begin(), source.m_data.begin() + moved, m_data.begin() + first);
  // Handed over, not deleted: the source forgets them.
  std::fill(source.m_data.begin(), source.m_data.begin() + moved, nullptr);
  // With the slots emptied and the size at 0, the source cannot delete the books that now belong
  // to this array.
  source.m_nSize = 0;
  source.m_pCurrentBook = nullptr;
  return first;
}

// Despite the name, the books move and the source is left empty. This array's own books are
// deleted first.
void CNavObjArray::Copy(CNavObjArray& source) {
  if (&source == this) return;
  // Must be read before Append, which sets the source's current book to null.
  CNavObjBase* current = source.m_pCurrentBook;
  RemoveAll();
  Append(source);
  m_pCurrentBook = current;
}

void CNavObjArray::FreeExtra() {
  m_data.resize(static_cast<size_t>(m_nSize));
  m_data.shrink_to_fit();
}

void CNavObjArray::InsertAt(int32_t index, CNavObjBase* book, int32_t count) {
  if (index < 0 || count <= 0) return;
  int32_t old = m_nSize;
  if (index >= old) {
    SetSize(index + count);
  } else {
    SetSize(old + count);
    std::move_backward(m_data.begin() + index, m_data.begin() + old, m_data.begin() + old + count);
    std::fill(m_data.begin() + index, m_data.begin() + index + count, nullptr);
  }
  // The array owns each book once: the further slots stay empty.
  m_data[index] = book;
  for (int32_t k = 0; k < count; ++k)
    AppMessageBox(kMsgFile + 6, "CNavObjArray::InsertAt() is incomplete", platform::kMbIconStop);
}

// Deletes the books and closes the gap; a count that reaches past the end is cut to what is there.
// With 6 books, index 2 and count 2, books 4 and 5 move to slots 2 and 3, and the slots from 4 on
// become empty.
void CNavObjArray::RemoveAt(int32_t index, int32_t count) {
  if (index < 0 || count <= 0 || index >= m_nSize) return;
  count = std::min(count, m_nSize - index);
  for (int32_t i = index; i < index + count; ++i) {
    if (m_data[i] == m_pCurrentBook) m_pCurrentBook = nullptr;
    delete m_data[i];
  }
  std::move(m_data.begin() + index + count, m_data.begin() + m_nSize, m_data.begin() + index);
  m_nSize -= count;
  std::fill(m_data.begin() + m_nSize, m_data.end(), nullptr);
}

// Deletes the books without saving them, so changes not yet written are lost. DeleteBooks keeps
// the capacity; the SetSize call after it releases the memory.
void CNavObjArray::RemoveAll() {
  DeleteBooks(0);
  SetSize(0);
}

void CNavObjArray::DeleteBooks(BOOL save) {
  for (int32_t i = 0; i < m_nSize; ++i) {
    if (!m_data[i]) continue;
    if (save) m_data[i]->Save();
    delete m_data[i];
    m_data[i] = nullptr;
  }
  m_nSize = 0;
  m_pCurrentBook = nullptr;
}

// Makes a book for each name in the list and returns how many were made, counting those that could
// not be read. Such a book still takes a slot, so its name stays in the course. Repeated
// separators make no empty names: "A.NAV~~B.NAV" gives two books.
int32_t CNavObjArray::LoadBooks(CPmtFile* pmt, const std::string& list, const char* separators, int32_t* unread) {
  int32_t created = 0;
  std::string seps = separators ? separators : "";
  // Ids of the books read so far, so a long list is checked for duplicates in one pass. A book
  // whose file could not be read has a made-up id and takes no part.
  std::unordered_set<int32_t> ids;
  for (int32_t i = 0; i < m_nSize; ++i)
    if (m_data[i]) ids.insert(m_data[i]->GetBookId());
  std::vector<std::string> missing;
  // The course starts in its first book that can be read; in the first one only when none can.
  bool currentUnread = false;
  bool cut = false;
  size_t pos = 0;
  while (pos < list.size()) {
    size_t start = list.find_first_not_of(seps, pos);
    if (start == std::string::npos) break;
    size_t end = list.find_first_of(seps, start);
    if (end == std::string::npos) end = list.size();
    // Tested only once another name has been found, so a full list that ends in a separator does
    // not count as cut off.
    if (m_nSize >= kMaxBooks) {
      cut = true;
      break;
    }
    std::string token = list.substr(start, end - start);
    pos = end;

    auto* book = new CNavObjBase(pmt, -1);
    book->SetFileName(token);
    // Loads quietly, so missing files are gathered and reported in one message after the loop.
    const bool read = book->Load(1) != 0;
    // currentUnread starts false, so a current book set before the call is kept. If the first two
    // books fail and the third is read, the first is current until the third takes over, and later
    // ones change nothing.
    if (!m_pCurrentBook || (currentUnread && read)) {
      m_pCurrentBook = book;
      currentUnread = !read;
    }
    if (!read) {
      // A book whose id is already in use is reported but still added. FindBookById then returns
      // the one in the earlier slot.
      missing.push_back(token);
    } else if (!ids.insert(book->GetBookId()).second) {
      AppMessageBoxF(kMsgFile + 7, platform::kMbIconExclamation,
                     "Corvane has disovered a problem with a book in this course.\nThe book titled \"%s\"\nhas an ID "
                     "that has already been used.\nTo fix it, you must create a new book in your course,\nand drag all "
                     "pages from the bad book into the new one.\n",
                     book->GetTitle().c_str());
    }
    Add(book);
    ++created;
  }
  ReportUnreadBooks(missing, cut);
  if (unread) *unread = static_cast<int32_t>(missing.size());
  return created;
}

void CNavObjArray::ReportUnreadBooks(const std::vector<std::string>& missing, bool cut) {
  if (missing.size() == 1) {
    AppMessageBoxF(kMsgFile + 8, platform::kMbIconExclamation,
                   "The book file \"%s\" named in this course's book list cannot be read.", missing[0].c_str());
  } else if (!missing.empty()) {
    AppMessageBoxF(kMsgFile + 8, platform::kMbIconExclamation,
                   "%u book files named in this course's book list cannot be read.\nThe first of them is \"%s\".",
                   static_cast<unsigned>(missing.size()), missing[0].c_str());
  }
  if (cut)
    AppMessageBoxF(kMsgFile + 9, platform::kMbIconExclamation,
                   "This course names more than %u books.\nOnly the first %u are read.", static_cast<unsigned>(kMaxBooks),
                   static_cast<unsigned>(kMaxBooks));
}

// Works in three steps: it takes the names from the book list or, when that cannot be read, from
// the sub-files ending in .NAV; then it checks that the new books hold pages; and last it makes a
// default book if the array is still empty. Returns the size of the whole array, including books
// that were there before.
int32_t CNavObjArray::LoadCourseBooks(CPmtFile* pmt) {
  std::vector<uint8_t> buffer;
  // A course whose list names no book, or whose books hold no page, lost them (a copy that kept
  // its length but not its data): it would open on an empty page. Said once, and only when no
  // book was reported unreadable already.
  bool listNamesNone = false, unread = false;
  const int32_t before = m_nSize;
  if (pmt && ReadSubfile(pmt, kBookListName, 5, buffer) == ReadResult::kOk) {
    // The list is text up to its first NUL.
    std::string text(reinterpret_cast<const char*>(buffer.data()),
                     strnlen(reinterpret_cast<const char*>(buffer.data()), buffer.size()));
    int32_t unreadBooks = 0;
    // Unread books count in the result, so a list whose books all fail is not mistaken for one
    // that names none.
    listNamesNone = LoadBooks(pmt, text, "~", &unreadBooks) == 0;
    unread = unreadBooks > 0;
  } else if (pmt) {
    bool cut = false;
    // As from a list: the first book that can be read.
    bool currentUnread = false;
    for (const std::string& name : pmt->GetSubfileNames()) {
      // The length test comes first because size() - 4 would wrap around for a shorter name. The
      // comparison takes upper-case .NAV only.
      if (name.size() < 4 || name.compare(name.size() - 4, 4, ".NAV") != 0) continue;
      if (m_nSize >= kMaxBooks) {
        cut = true;
        break;
      }
      auto* book = new CNavObjBase(pmt, -1);
      book->SetFileName(name);
      const bool read = book->Load(1) != 0;
      if (!m_pCurrentBook || (currentUnread && read)) {
        m_pCurrentBook = book;
        currentUnread = !read;
      }
      Add(book);
    }
    ReportUnreadBooks({}, cut);
  }
  bool anyPage = false;
  // Starts at the old size, so books that were there before the call do not hide that the new ones
  // are empty. Hidden pages count as pages here.
  for (int32_t i = before; i < m_nSize; ++i) {
    if (!m_data[i]) continue;
    anyPage = anyPage || m_data[i]->GetFirstPage(0) != -1;
    // A book whose record was reported damaged while it was read has been spoken for.
    unread = unread || m_data[i]->GetNavChunk().HasReportedBadVersion();
  }
  if (listNamesNone) {
    Trace("CNavObjArray: %s names no book", kBookListName);
    AppMessageBox(kMsgFile + 10, "This course's book list names no book.\nThe course file is damaged.",
                  platform::kMbIconExclamation);
  } else if (m_nSize > before && !anyPage && !unread) {
    Trace("CNavObjArray: the course's books hold no page");
    AppMessageBox(kMsgFile + 10, "This course's books hold no page.\nThe course file is damaged.",
                  platform::kMbIconExclamation);
  }
  if (m_nSize == 0) {
    auto* book = new CNavObjBase(pmt, NewUniqueBookId());
    book->SetTitle(kDefaultBookTitle);
    book->SetFileName(kDefaultBookFile);
    book->SetModified(1);
    // Saved at once, so the new book has a file before the course is used.
    book->Save();
    if (!m_pCurrentBook) m_pCurrentBook = book;
    Add(book);
  }
  return m_nSize;
}

std::string CNavObjArray::GetNavListText() const {
  std::string text;
  for (int32_t i = 0; i < m_nSize; ++i) {
    CNavObjBase* book = m_data[i];
    if (!book || !book->IsListed()) continue;
    text += book->GetFileName();
    // The separator is left out only after the last slot. If the last book is not listed, the text
    // ends in "~", as in "A.NAV~B.NAV~", which LoadBooks still reads as two names.
    if (i != m_nSize - 1) text += '~';
  }
  return text;
}

CNavObjBase* CNavObjArray::FindBookByTitle(const std::string& title, BOOL ignoreCase) const {
  for (int32_t i = 0; i < m_nSize; ++i) {
    CNavObjBase* book = m_data[i];
    if (!book) continue;
    if (ignoreCase ? ascii::Upper(book->GetTitle()) == ascii::Upper(title) : book->GetTitle() == title) return book;
  }
  return nullptr;
}

// The book is deleted as well as taken out, so pointers to it are no longer valid. Only the first
// book with the title goes.
BOOL CNavObjArray::RemoveBookByTitle(const std::string& title, BOOL ignoreCase) {
  CNavObjBase* book = FindBookByTitle(title, ignoreCase);
  if (!book) return 0;
  RemoveAt(Find(book));
  return 1;
}

// Only the book titles are turned to upper case, so the caller must pass text in upper case
// already; "Intro" would match nothing.
BOOL CNavObjArray::TitleExists(const std::string& text) const {
  for (int32_t i = 0; i < m_nSize; ++i)
    if (m_data[i] && ascii::Upper(m_data[i]->GetTitle()) == text) return 1;
  return 0;
}

CNavObjBase* CNavObjArray::FindBookById(int32_t id) const {
  for (int32_t i = 0; i < m_nSize; ++i)
    if (m_data[i] && m_data[i]->GetBookId() == id) return m_data[i];
  return nullptr;
}

// Tells apart two books that share a book id, as their serials still differ. A serial of 0 skips
// the loop and finds nothing.
CNavObjBase* CNavObjArray::FindBookBySerial(uint64_t serial) const {
  for (int32_t i = 0; serial != 0 && i < m_nSize; ++i)
    if (m_data[i] && m_data[i]->GetSerial() == serial) return m_data[i];
  return nullptr;
}

// Returns -1 when each id from 0 to kRandomMax is taken.
int32_t CNavObjArray::NewUniqueBookId() const {
  // Draws until a free id comes up; after many misses the first free id is taken, so a course
  // that uses up the range cannot hold the program in a loop.
  for (int tries = 0; tries < 4 * (kRandomMax + 1); ++tries) {
    int32_t id = RandomGenerator().Next();
    if (!IdExists(id)) return id;
  }
  for (int32_t id = 0; id <= kRandomMax; ++id)
    if (!IdExists(id)) return id;
  return -1;
}

// Gives an empty string for an unknown book or page, not the "N/A" of GetPageTitle. A blank page
// title is filled in by the call, although this method is const.
std::string CNavObjArray::GetPageTitleOf(int32_t bookId, const CGuid& guid) const {
  CNavObjBase* book = FindBookById(bookId);
  if (!book) return {};
  int32_t i = book->FindPage(bookId, guid);
  if (i < 0) return {};
  return book->GetPageTitle(i);
}

// Find(nullptr) can return the index of an empty slot, so the current book is tested as well. With
// skip set, a book with only hidden pages is passed over. An empty slot ends the search.
CNavObjBase* CNavObjArray::GetNextBook(BOOL skip) const {
  int32_t at = Find(m_pCurrentBook);
  if (at < 0 || !m_pCurrentBook) return nullptr;
  for (int32_t i = at + 1; i < m_nSize; ++i) {
    if (!m_data[i]) return nullptr;
    if (m_data[i]->GetFirstPage(skip) != -1) return m_data[i];
  }
  return nullptr;
}

CNavObjBase* CNavObjArray::GetPrevBook(BOOL skip) const {
  (void)skip;  // hidden entries count: a book with only hidden pages still has a last page
  int32_t at = Find(m_pCurrentBook);
  if (at < 0 || !m_pCurrentBook) return nullptr;
  for (int32_t i = at - 1; i >= 0; --i) {
    if (!m_data[i]) return nullptr;
    if (m_data[i]->GetLastPage() != -1) return m_data[i];
  }
  return nullptr;
}

// Counts the questions of each book afresh, which empties its score record first, so this is more
// than a query. An empty slot gives 0 at once, and the books after it are not counted.
BOOL CNavObjArray::HasNoQuestions() {
  int32_t sum = 0;
  for (int32_t i = 0; i < m_nSize; ++i) {
    if (!m_data[i]) return 0;
    m_data[i]->CountQuestions();
    sum += m_data[i]->GetScoreRecord().m_nCounter;
  }
  return sum == 0 ? 1 : 0;
}

void CNavObjArray::ClearQuestionRecords() {
  for (int32_t i = 0; i < m_nSize; ++i)
    if (m_data[i]) m_data[i]->GetScoreRecord().RemoveAll();
}
