#pragma once
// Books and the book array. A book is an ordered table of up to 256 page entries grouped into
// chapters, stored in the course as one NAV_CHK chunk in a sub-file named after the book
// ("MAIN.NAV"); the sub-file "NAV.LST" lists the books of the course. The entries carry what
// navigation needs without loading a page: the page's book id and GUID (from which its sub-file
// name is built), titles, chapter starts and the hidden flag.
//
// Books are read and never written back: Save stores nothing. The operations that add, insert
// and delete entries serve the table of contents and the test book that a test assembles.
#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "storage/DataChunk.h"
#include "storage/Guid.h"
#include "storage/ScoreRecord.h"

class CFile;
class CPmtFile;

inline constexpr int32_t kMaxPages = 256;
// The most books a course holds: a question's key carries its book's place in the array in two
// hexadecimal digits. Book lists naming more are damaged; the rest is left out.
inline constexpr int32_t kMaxBooks = 256;
inline constexpr char kBookListName[] = "NAV.LST";
inline constexpr char kDefaultBookFile[] = "MAIN.NAV";
inline constexpr char kDefaultBookTitle[] = "MAIN";

// NAV_CHK variable ids.
enum : int32_t {
  DC_NAV_BASE = 50000,
  DC_NAV_NEW_PAGE_ID = 50001,  // page count
  DC_NAV_ORG_BOOK_ID = 50003,
  DC_NAV_NAME = 50004,
  DC_NAV_AUTO_CHAPTER_NAMING = 50005,
  DC_NAV_GUID = 50006,  // 50006 to 50009
  DC_NAV_PAGE_BOOK_ID = 60000,
  DC_NAV_PAGE_HIDDEN = 80000,
  DC_NAV_PAGE_TITLE = 90000,
  DC_NAV_CHAPTER_START = 100000,
  DC_NAV_PAGE_GUID_D1 = 110000,
  DC_NAV_PAGE_GUID_D0 = 120000,
  DC_NAV_CHAPTER_TITLE = 130000,
  DC_NAV_AUTO_TITLE = 140000,
  DC_NAV_PAGE_GUID_D2 = 160000,
  DC_NAV_PAGE_GUID_D3 = 170000,
  DC_NAV_HTML_NAME = 190000,
};

struct CNavPageEntry {
  int32_t m_nBookId = -1;  // -1: empty
  CGuid m_guid;
  int32_t m_nHidden = 0;
  int32_t m_nChapterStart = 0;
  std::string m_strPageTitle;
  std::string m_strChapterTitle;
  int32_t m_nAutoTitle = 0;
  int32_t m_nValue = 0;  // scratch of the table of contents; never stored
  std::string m_strHtmlName;

  // Everything but the HTML name back to an empty entry.
  void Clear();
  bool IsEmpty() const { return m_nBookId == -1; }
};

class CNavObjBase {
 public:
  // bookId -1 draws a random id.
  explicit CNavObjBase(CPmtFile* pmt = nullptr, int32_t bookId = -1);
  virtual ~CNavObjBase();
  CNavObjBase(const CNavObjBase&) = delete;
  CNavObjBase& operator=(const CNavObjBase&) = delete;

  // Reads the book sub-file; 1 on success. Unless quiet, a failure to open is reported. A file
  // without its NAV_CHK record, or whose record fails its check value, gives 0 as well (the book
  // keeps its defaults).
  BOOL Load(BOOL quiet);
  BOOL Save() { return 1; }
  BOOL UpdateDataChunk(BOOL save);

  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(const std::string& title) { m_strTitle = title; }
  const std::string& GetFileName() const { return m_strFileName; }
  void SetFileName(const std::string& name) { m_strFileName = name; }
  int32_t GetBookId() const { return m_nBookId; }
  void SetBookId(int32_t id) { m_nBookId = id; }
  const CGuid& GetGuid() const { return m_guid; }
  // A number no other book of this run has had, so that a window that outlives its own loop
  // names a book by it and finds it again, or finds it gone, instead of keeping its address.
  uint64_t GetSerial() const { return m_nSerial; }
  CPmtFile* GetCourseFile() const { return m_pPmtFile; }
  void SetCourseFile(CPmtFile* pmt) { m_pPmtFile = pmt; }
  CScoreRecord& GetScoreRecord() { return m_scoreRecord; }
  CDataChunk& GetNavChunk() { return m_navChunk; }
  BOOL IsModified() const { return m_bModified; }
  void SetModified(BOOL modified) { m_bModified = modified; }

  // "%08X" of the entry's book id and GUID parts (five when d2 or d3 is set, else three) and
  // ".PG"; empty for an index outside the page count.
  std::string GetPageFileName(int32_t i) const;
  BOOL IsValidPage(int32_t i) const;
  int32_t GetPageCount() const { return m_nPageCount; }
  // Kept within 0 to 256.
  void SetPageCount(int32_t count);
  // -1 and an all-zero GUID outside the table.
  int32_t GetPageBookId(int32_t i) const;
  CGuid GetPageGuid(int32_t i) const;
  // Display titles: "N/A" for an invalid index.
  std::string GetPageTitle(int32_t i);
  std::string GetChapterTitle(int32_t i) const;
  void SetPageTitle(int32_t i, const std::string& title);
  void SetChapterTitle(int32_t i, const std::string& title);
  BOOL IsPageHidden(int32_t i) const;
  BOOL IsChapterStart(int32_t i) const;
  void SetPageHidden(int32_t i, BOOL hidden);
  void SetChapterStart(int32_t i, BOOL start);
  BOOL IsAutoTitle(int32_t i) const;
  int32_t GetPageValue(int32_t i) const;
  void SetPageValue(int32_t i, int32_t value);
  BOOL GetChapterNumbering() const { return m_nChapterNumbering; }
  void SetChapterNumbering(BOOL on) { m_nChapterNumbering = on; }
  int32_t GetChapterCount() const;
  int32_t GetChapterLength(int32_t i) const;
  const CNavPageEntry* GetEntry(int32_t i) const;

  // HTML names of the export. The book's file: its GUID without braces and blanks, "-" as "_",
  // ".htm", lower case. A page's stored name ("" for an invalid index); storing it on a valid
  // page only. The default name: the stored one, else the page file name ending in "htm".
  std::string GetHtmlFileName() const;
  std::string GetPageHtmlName(int32_t i) const;
  void SetPageHtmlName(int32_t i, const std::string& name);
  std::string GetDefaultPageHtmlName(int32_t i) const;
  std::string GetCurrentPageHtmlName() const { return GetDefaultPageHtmlName(m_nCurrentPage); }

  BOOL SetCurrentPage(int32_t i);
  int32_t GetCurrentPage() const { return m_nCurrentPage; }
  // Navigation; skip 1 also passes over hidden entries. -1 when there is none.
  int32_t GetFirstPage(BOOL skip) const;
  int32_t GetNextPage(BOOL skip) const;
  int32_t GetPrevPage(BOOL skip) const;
  int32_t GetLastPage() const;
  int32_t FindPage(int32_t bookId, const CGuid& guid) const;
  int32_t FindPageOfRecord(const CQuestionResult& record) const;
  int32_t FindEmptyEntry(int32_t from) const;

  // Editing in memory; "Can't add any more pages." and -1 with a full table.
  int32_t AddNewPage(const std::string& pageTitle, const std::string& chapterTitle, BOOL chapterStart, BOOL hidden);
  int32_t InsertPage(int32_t index, const std::string& pageTitle, const std::string& chapterTitle,
                     BOOL chapterStart, BOOL hidden, int32_t autoTitle);
  int32_t SetPageEntry(int32_t index, int32_t bookId, const CGuid& guid, const std::string& pageTitle,
                       const std::string& chapterTitle, BOOL chapterStart, BOOL hidden, int32_t autoTitle,
                       BOOL insert);
  int32_t SetPageEntryFromRecord(int32_t index, const CQuestionResult& record, const std::string& pageTitle,
                                 const std::string& chapterTitle, BOOL chapterStart, BOOL hidden,
                                 int32_t autoTitle, BOOL insert);
  // Opens an empty entry at index; 0 (nothing changes) when the table has no room left.
  BOOL InsertEntryAt(int32_t index);
  void DeletePage(int32_t index);
  void RemoveAllPages();
  void KeepOpenQuestionPagesOnly();

  // Rebuilds the score record from the question chunks of every page; 1.
  BOOL CountQuestions();
  void AddQuestionRecord(int32_t bookId, const CGuid& pageGuid, int32_t questionId, const CGuid& questionGuid,
                         const std::string& name, int32_t edition, int32_t category);

  void ClearListed() { m_bListed = 0; }
  BOOL IsListed() const { return m_bListed; }
  void ShowHexDump() const { m_navChunk.ShowHexDump(); }
  void ShowChunkList() const { m_navChunk.ShowChunkList(); }

  // The book as template text: its own chunk's variables, then each page; always TRUE.
  BOOL WriteTemplate(CFile* file, BOOL recurse);
  // The book's file, each page file and the files the pages name; the caller owns the array.
  std::unique_ptr<CStringArray> GetFileNames();

 private:
  bool InTable(int32_t i) const { return i >= 0 && i < kMaxPages; }
  int32_t LastNonEmpty() const;
  bool Qualifies(int32_t i, BOOL skip) const;
  void ClearFields(int32_t bookId);

  uint64_t m_nSerial;
  std::string m_strTitle;
  std::string m_strFileName;
  CPmtFile* m_pPmtFile = nullptr;
  CScoreRecord m_scoreRecord;
  std::array<CNavPageEntry, kMaxPages> m_entries;
  int32_t m_nBookId = 0;
  CGuid m_guid;
  int32_t m_nCurrentPage = 0;
  int32_t m_nPageCount = 0;
  BOOL m_bModified = 0;
  BOOL m_nChapterNumbering = 0;
  BOOL m_bListed = 1;
  CDataChunk m_navChunk;
};

class CNavObjArray {
 public:
  CNavObjArray() = default;
  virtual ~CNavObjArray();
  CNavObjArray(const CNavObjArray&) = delete;
  CNavObjArray& operator=(const CNavObjArray&) = delete;

  // The array owns its books: a book leaves it only by being deleted.
  int32_t Add(CNavObjBase* book);
  CNavObjBase* GetAt(int32_t i) const;
  int32_t GetSize() const { return m_nSize; }
  int32_t GetCount() const { return m_nSize; }
  int32_t GetCapacity() const { return static_cast<int32_t>(m_data.size()); }
  int32_t Find(const CNavObjBase* book) const;
  // growBy -1 keeps the remembered growth step. Books beyond a smaller size are deleted.
  void SetSize(int32_t newSize, int32_t growBy = -1);
  // Replaces the book at i (the one there is deleted); a book already held in another slot moves
  // here. The array takes the book in any case: with i out of range it is deleted.
  void SetAt(int32_t i, CNavObjBase* book);
  void SetAtGrow(int32_t i, CNavObjBase* book);
  // The books of another array move to the end of this one; the source is left empty. An array
  // owns each of its books, so a book is never in two arrays. The index of the first book
  // moved, which is the old size. The current book stays.
  int32_t Append(CNavObjArray& source);
  // This array's books are deleted and the source's move in, in their order, with the source's
  // current book; the source is left empty.
  void Copy(CNavObjArray& source);
  void FreeExtra();
  // Opens count slots at index, puts the book into the first and reports the operation as
  // incomplete once per slot.
  void InsertAt(int32_t index, CNavObjBase* book, int32_t count = 1);
  void RemoveAt(int32_t index, int32_t count = 1);
  void RemoveAll();
  void DeleteBooks(BOOL save);

  // Books from a "NAV.LST" text; the number of books created. The array never holds more than
  // kMaxBooks books; names beyond are left out. Books whose file cannot be read stay in the
  // array with their defaults and are reported together in one box after the list is read; their
  // number goes to unread when given.
  int32_t LoadBooks(CPmtFile* pmt, const std::string& list, const char* separators, int32_t* unread = nullptr);
  // The books of a course: from "NAV.LST", else from every ".NAV" sub-file, else a new book
  // "MAIN". The number of books in the array afterwards. A list that names no book, or books
  // that hold no page (none of them unreadable), is said once to be damage.
  int32_t LoadCourseBooks(CPmtFile* pmt);
  BOOL Save(const std::string& bookList) {
    (void)bookList;
    return 1;
  }
  std::string GetNavListText() const;

  CNavObjBase* FindBookByTitle(const std::string& title, BOOL ignoreCase) const;
  BOOL RemoveBookByTitle(const std::string& title, BOOL ignoreCase);
  BOOL TitleExists(const std::string& text) const;
  CNavObjBase* FindBookById(int32_t id) const;
  // The book of that serial while the array holds it; null once it is gone (0 names none).
  CNavObjBase* FindBookBySerial(uint64_t serial) const;
  BOOL IdExists(int32_t id) const { return FindBookById(id) != nullptr; }
  int32_t NewUniqueBookId() const;
  std::string GetPageTitleOf(int32_t bookId, const CGuid& guid) const;
  CNavObjBase* GetNextBook(BOOL skip) const;
  CNavObjBase* GetPrevBook(BOOL skip) const;
  BOOL HasNoQuestions();
  void ClearQuestionRecords();

  // The whole course as template text; always TRUE.
  BOOL WriteCourseTemplate(CFile* file, BOOL recurse);
  // The file names of every book (GetFileNames of each, without repeats).
  std::unique_ptr<CStringArray> GetBookFileNames();
  // The test book assembly asks whether two results belong to one question.
  BOOL IsSameQuestion(const CQuestionResult& a, const CQuestionResult& b) const { return a.IsSameObject(b) ? 1 : 0; }

  CNavObjBase* GetCurrentBook() const { return m_pCurrentBook; }
  void SetCurrentBook(CNavObjBase* book) { m_pCurrentBook = book; }

 private:
  // One box for every book of a list that could not be read, one for a list cut at kMaxBooks.
  static void ReportUnreadBooks(const std::vector<std::string>& missing, bool cut);

  std::vector<CNavObjBase*> m_data;  // capacity slots, m_nSize in use
  int32_t m_nSize = 0;
  int32_t m_nGrowBy = 0;
  CNavObjBase* m_pCurrentBook = nullptr;
};
