#pragma once
// The word index of one book: a ternary search tree of bytes whose nodes link by index, so the
// whole tree is stored unchanged as a flat array of 18-byte records in a sub-file of the course.
// Every word ends in a terminator node (character 0) whose equal link roots a small search tree of
// the 1-based page numbers the word occurs on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AppMessageBox.h"

class CPmtFile;

// What the table's own output draws on when no adapter takes the words: a surface with a text
// colour (0x00BBGGRR) that text is drawn on at a position.
class CIndexDrawTarget {
 public:
  virtual ~CIndexDrawTarget() = default;
  virtual void TextOut(int32_t x, int32_t y, const std::string& text) = 0;
  // Returns the colour that was set before.
  virtual uint32_t SetTextColor(uint32_t colour) = 0;
};

struct CIndexNode {
  int16_t m_cChar = 0;  // word byte sign-extended (0: terminator), or a page number (unsigned)
  int32_t m_nParent = -1;
  int32_t m_nLower = -1;
  int32_t m_nEqual = -1;
  int32_t m_nHigher = -1;
};

// Size of one stored node record.
inline constexpr size_t kIndexRecordSize = 18;
// The longest word the index builder stores; a longer one in a stored tree is damage.
inline constexpr size_t kMaxIndexWordBytes = 255;
// The dialog's answer when a book carries no index sub-file.
inline constexpr const char* kIndexNotBuiltText = "Index has not been built.";

class CIndexTable {
 public:
  static constexpr int32_t kDefaultBlockSize = 1024;
  static constexpr int32_t kDefaultBatch = 100;

  explicit CIndexTable(BOOL loadFlag = 0, int32_t blockSize = kDefaultBlockSize, int32_t batch = kDefaultBatch);
  virtual ~CIndexTable();
  CIndexTable(const CIndexTable&) = delete;
  CIndexTable& operator=(const CIndexTable&) = delete;

  void SetCourseFile(CPmtFile* pmt) { m_pCourseFile = pmt; }
  CPmtFile* GetCourseFile() const { return m_pCourseFile; }
  void SetAllowNonLetters(BOOL allow) { m_bAllowNonLetters = allow; }

  // The text is tokenised in place, as the stored words are cut from it.
  void AddText(std::string& text, uint16_t page);
  void AddText(char* text, uint16_t page);
  void AddWord(std::string& word, uint16_t page, BOOL force);
  int Contains(const std::string& word) const;
  int32_t Find(const std::string& word) const;

  void SetExcludeTable(CIndexTable* table);  // takes ownership
  CIndexTable* GetExcludeTable() const { return m_pExclude; }
  // Replaces the exclusion table by a new table loaded under that name. The new table has no
  // course file, and an index is only ever read from a sub-file of a course, so this leaves an
  // empty exclusion table and returns 0; no disk file is read.
  int LoadExcludeTable(const std::string& name);

  // Words are kept in lower case (Windows-1252's, platform/UpperCase.h); without non-letters
  // allowed, a word holding a byte that is no Windows-1252 letter is left out.
  // Searches of the word tree, each lower-casing its argument and counting the nodes it visits.
  // PartialMatch: "." matches any one byte; every stored word of the pattern's length that
  // matches writes "Partial Match Found!\n" to the standard output. NearMatch: every stored word
  // within distance bytes that differ (same length, or shorter by at most what is left) writes
  // "NNMatch Found!\n". Both return the number of matches they wrote.
  int PartialMatch(const std::string& pattern);
  int NearMatch(const std::string& word, int distance);
  int32_t GetVisitCount() const { return m_nVisits; }

  int Load(const std::string& name);
  int Save(const std::string& name);

  // The record bytes Save writes: nodes 0 .. count-1, or the fresh root alone for an empty table.
  std::string StoredBytes() const;

  void ListWords(void* target, void* context);
  void ListPages(int32_t pageTree, void* target, int32_t terminator);

  // Rebuilds the word that ends at a terminator by following the parent links: "" and the walk
  // failed (damage) for a word longer than kMaxIndexWordBytes or parents that loop.
  std::string WordOf(int32_t terminator) const;

  const CIndexNode* NodeAt(int32_t index) const;
  int32_t IndexOf(const CIndexNode* node) const;
  int32_t GetNodeCount() const { return m_nCount; }
  int32_t GetFirstBlockSize() const { return m_nFirstBlockSize; }
  // True when the last walk met a link cycle and was cut short.
  bool WalkFailed() const { return m_bWalkFailed; }

 protected:
  // An output view over another table's nodes: shares them, frees nothing.
  explicit CIndexTable(CIndexTable& source);

  virtual void OutputPage(uint16_t page, int32_t node);
  virtual void OutputWordText(const char* word, int32_t terminator);
  virtual void OutputWord(const std::string& word, int32_t terminator);

  void* m_pTarget = nullptr;
  void* m_pContext = nullptr;
  int32_t m_nContextNode = -1;
  // The drawing position of the table's own output.
  int32_t m_nX = 0;
  int32_t m_nY = 0;

 private:
  struct Link {
    int32_t node;  // -1: the root slot
    int which;     // 0 lower, 1 equal, 2 higher
  };
  int32_t& LinkRef(const Link& link);
  int32_t AllocNode();
  void Insert(const std::string& word, uint16_t page);
  void AddPage(int32_t terminator, uint16_t page);
  // The walk of Insert step 1: the node whose byte matched the word's last byte, or -1.
  int32_t WalkTo(const std::string& word, bool wantTerminator) const;
  bool InRange(int32_t index) const { return index >= 0 && index < m_nCount; }
  void Reset();
  template <class Visit>
  void WalkInOrder(int32_t from, int64_t& budget, Visit visit);
  void WalkWords(int32_t from, int64_t& budget);
  void WalkPages(int32_t from, int64_t& budget);
  // The search both fuzzy matches share (see the .cpp).
  struct SearchFrame {
    int32_t node;
    size_t at;  // bytes of the word matched so far
    int d;      // differences still allowed
  };
  template <class Visit>
  int SearchWalk(SearchFrame start, Visit visit);

  CPmtFile* m_pCourseFile = nullptr;
  BOOL m_bAllowNonLetters = 0;
  std::shared_ptr<std::vector<CIndexNode>> m_pNodes;
  CIndexTable* m_pExclude = nullptr;
  BOOL m_bLoad = 0;
  BOOL m_bView = 0;
  int32_t m_nFirstBlockSize = 0;
  int32_t m_nCount = 0;
  int32_t m_nBlockSize = kDefaultBlockSize;
  int32_t m_nBatch = kDefaultBatch;
  int32_t m_nFree = 0;
  int32_t m_nNextNode = 0;
  bool m_bWalkFailed = false;
  int32_t m_nVisits = 0;
  // The sub-file the table was read from, for the trace of a damaged tree, and the nodes a
  // listing has reached (a stored tree reaches each once).
  std::string m_strSubfile;
  std::vector<uint8_t> m_walkSeen;
  // Ends the walk at a node its links led to twice, and traces where the loop is, once a walk.
  void WalkMetLoop(int32_t node);
  // Ends the walk at damage found at node, traced once a walk with where and why.
  void WalkMetDamage(int32_t node, const char* reason);
  std::string RebuildWord(int32_t terminator, int64_t& budget);
};

// The text-file reader the index builder takes the exclusion list with.
class CIndexTextFile {
 public:
  // Reads every line of the file, each without its line end and followed by one blank; an empty
  // text when the file cannot be read.
  void ReadAll(const std::string& path);
  void AddToIndex(CIndexTable& table, uint16_t page);
  std::string m_strText;
};

// The index sub-file of a book: its file name with the last three characters replaced by "IDX".
std::string IndexSubfileName(const std::string& bookFileName);

// The Read Index step of the Index dialog: loads the named index into the table and returns 1;
// when the sub-file cannot be opened shows "Index has not been built." with the stop icon and
// returns 0, and the dialog then ends as cancelled.
int ReadIndexOrReport(CIndexTable& table, const std::string& name);

// The entry the find field selects: the first of entries (in the list's own order) that begins
// with typed, the letters of Windows-1252 compared in either case; -1 when none does or typed is empty.
int SelectFirstWithPrefix(const std::vector<std::string>& entries, const std::string& typed);
