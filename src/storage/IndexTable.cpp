#include "storage/IndexTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "foundation/ByteReader.h"
#include "foundation/DamageInFile.h"
#include "foundation/TraceChannel.h"
#include "platform/UpperCase.h"
#include "storage/AppFile.h"
#include "storage/PmtFile.h"

namespace {

constexpr uint32_t kMsgIndexNotBuilt = 112001;

// A GUID in braces, as authoring tools leave them in texts, is never a word.
bool IsBracedGuid(const std::string& token) {
  return token.size() == 38 && token.front() == '{' && token.back() == '}' && token[9] == '-';
}

}  // namespace

CIndexTable::CIndexTable(BOOL loadFlag, int32_t blockSize, int32_t batch)
    : m_pNodes(std::make_shared<std::vector<CIndexNode>>()),
      m_bLoad(loadFlag),
      m_nBlockSize(blockSize > 0 ? blockSize : kDefaultBlockSize),
      m_nBatch(batch > 0 ? batch : kDefaultBatch) {
  if (!m_bLoad) Reset();
}

CIndexTable::CIndexTable(CIndexTable& source)
    : m_pCourseFile(source.m_pCourseFile),
      m_bAllowNonLetters(source.m_bAllowNonLetters),
      m_pNodes(source.m_pNodes),
      m_pExclude(source.m_pExclude),
      m_bView(1),
      m_nFirstBlockSize(source.m_nFirstBlockSize),
      m_nCount(source.m_nCount),
      m_nBlockSize(source.m_nBlockSize),
      m_nBatch(source.m_nBatch),
      m_strSubfile(source.m_strSubfile) {}

CIndexTable::~CIndexTable() {
  if (!m_bView) delete m_pExclude;
}

void CIndexTable::Reset() {
  // A new table: the root is node 0 of the first block and also the first node handed out.
  m_pNodes->assign(1, CIndexNode{});
  m_nFirstBlockSize = m_nBlockSize;
  m_nCount = 0;
  m_nNextNode = 0;
  m_nFree = m_nBlockSize;
}

void CIndexTable::SetExcludeTable(CIndexTable* table) {
  if (table == m_pExclude) return;
  delete m_pExclude;
  m_pExclude = table;
}

int32_t CIndexTable::AllocNode() {
  if (m_nFree <= 0) {
    m_nFree = m_nBlockSize - 1;  // a new block; its first node is handed out now
  } else {
    --m_nFree;
  }
  int32_t index = m_nNextNode++;
  if (static_cast<size_t>(index) >= m_pNodes->size()) m_pNodes->resize(static_cast<size_t>(index) + 1);
  return index;
}

int32_t& CIndexTable::LinkRef(const Link& link) {
  CIndexNode& n = (*m_pNodes)[static_cast<size_t>(link.node)];
  return link.which == 0 ? n.m_nLower : link.which == 1 ? n.m_nEqual : n.m_nHigher;
}

void CIndexTable::AddText(char* text, uint16_t page) {
  if (!text) return;
  std::string s(text);
  AddText(s, page);
  std::memcpy(text, s.data(), s.size());
}

void CIndexTable::AddText(std::string& text, uint16_t page) {
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') text[pos++] = '\0';
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    if (end == pos) break;
    std::string token = text.substr(pos, end - pos);
    for (size_t i = 0; i < token.size(); ++i) {
      char c = token[i];
      if (c == '\n' || c == '\r' || c == '\x15' || c == '.') {
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(pos + i), text.begin() + static_cast<std::ptrdiff_t>(end), '\0');
        token.resize(i);
        break;
      }
    }
    pos = end;
    if (token.empty() || IsBracedGuid(token)) continue;
    // The course's letters are Windows-1252's: a German "Grüße" is a word as "Greetings" is.
    const auto isLetter = [](char c) { return platform::Cp1252IsLetter(static_cast<uint8_t>(c)); };
    if (!m_bAllowNonLetters && !std::all_of(token.begin(), token.end(), isLetter)) continue;
    AddWord(token, page, 0);
  }
}

void CIndexTable::AddWord(std::string& word, uint16_t page, BOOL force) {
  word = platform::Cp1252Lower(word);
  if (!force && m_pExclude && m_pExclude->Contains(word)) return;
  Insert(word, page);
}

int32_t CIndexTable::WalkTo(const std::string& word, bool wantTerminator) const {
  const auto& nodes = *m_pNodes;
  int32_t cur = 0;
  size_t i = 0;
  // A stored tree never needs more steps than it has nodes; more means a link cycle.
  for (int64_t steps = 0; InRange(cur) && steps <= m_nCount; ++steps) {
    const CIndexNode& n = nodes[static_cast<size_t>(cur)];
    int8_t byte = i < word.size() ? static_cast<int8_t>(word[i]) : 0;
    int8_t own = static_cast<int8_t>(n.m_cChar);
    if (byte == own) {
      if (byte == 0) return wantTerminator ? cur : -1;
      if (!wantTerminator && i + 1 == word.size()) return n.m_nEqual;
      ++i;
      cur = n.m_nEqual;
    } else {
      cur = byte < own ? n.m_nLower : n.m_nHigher;
    }
  }
  return -1;
}

int CIndexTable::Contains(const std::string& word) const { return WalkTo(word, true) >= 0 ? 1 : 0; }

int32_t CIndexTable::Find(const std::string& word) const {
  if (word.empty()) return -1;
  return WalkTo(word, false);
}

void CIndexTable::Insert(const std::string& word, uint16_t page) {
  if (m_pNodes->empty()) m_pNodes->push_back(CIndexNode{});
  if (word.empty() && m_nCount == 0) return;  // the fresh root would turn into its own page node
  const std::string bytes = word + '\0';
  size_t i = 0;
  int32_t last = -1;
  Link empty{-1, 0};
  int32_t cur = 0;
  for (int64_t steps = 0; steps <= m_nCount + 1; ++steps) {
    const CIndexNode& n = (*m_pNodes)[static_cast<size_t>(cur)];
    int8_t byte = static_cast<int8_t>(bytes[i]);
    int8_t own = static_cast<int8_t>(n.m_cChar);
    Link next;
    if (byte == own) {
      if (byte == 0) {
        AddPage(cur, page);
        return;
      }
      last = cur;
      ++i;
      next = {cur, 1};
    } else {
      next = {cur, byte < own ? 0 : 2};
    }
    int32_t to = LinkRef(next);
    if (!InRange(to)) {
      empty = next;
      break;
    }
    cur = to;
  }
  if (empty.node < 0) return;  // a damaged tree that loops: nothing can be added
  for (; i < bytes.size(); ++i) {
    int32_t index = AllocNode();
    LinkRef(empty) = index;
    CIndexNode& n = (*m_pNodes)[static_cast<size_t>(index)];
    n = CIndexNode{};
    n.m_cChar = static_cast<int8_t>(bytes[i]);
    n.m_nParent = last;
    ++m_nCount;
    if (bytes[i] == '\0') {
      AddPage(index, page);
      return;
    }
    last = index;
    empty = {index, 1};
  }
}

void CIndexTable::AddPage(int32_t terminator, uint16_t page) {
  Link empty{terminator, 1};
  for (int64_t steps = 0; steps <= m_nCount; ++steps) {
    int32_t to = LinkRef(empty);
    if (!InRange(to)) {
      int32_t index = AllocNode();
      LinkRef(empty) = index;
      CIndexNode& n = (*m_pNodes)[static_cast<size_t>(index)];
      n = CIndexNode{};
      n.m_cChar = static_cast<int16_t>(page);
      ++m_nCount;
      return;
    }
    uint16_t own = static_cast<uint16_t>((*m_pNodes)[static_cast<size_t>(to)].m_cChar);
    if (own == page) return;
    empty = {to, page < own ? 0 : 2};
  }
}

std::string CIndexTable::StoredBytes() const {
  corvane::ByteWriter w;
  auto put = [&w](const CIndexNode& n) {
    w.i16le(n.m_cChar);
    w.i32le(n.m_nParent);
    w.i32le(n.m_nLower);
    w.i32le(n.m_nEqual);
    w.i32le(n.m_nHigher);
  };
  if (m_nCount == 0) {
    put(CIndexNode{});
  } else {
    for (int32_t i = 0; i < m_nCount; ++i) put((*m_pNodes)[static_cast<size_t>(i)]);
  }
  return w.str();
}

int CIndexTable::Save(const std::string& name) {
  if (!m_pCourseFile) return 0;
  // Straight into the course's sub-file: the general file stream keeps course files read-only.
  CPmtSubfile file(m_pCourseFile);
  if (!file.Create(name)) return 0;
  const std::string bytes = StoredBytes();
  const size_t batch = static_cast<size_t>(m_nBatch) * kIndexRecordSize;
  int result = 1;
  for (size_t pos = 0; pos < bytes.size(); pos += batch) {
    const uint32_t n = static_cast<uint32_t>(std::min(batch, bytes.size() - pos));
    if (file.Write(bytes.data() + pos, n) != n) result = 0;
  }
  file.Close();
  return result;
}

int CIndexTable::Load(const std::string& name) {
  CAppFile file;
  file.SetMode(CAppFile::kSubfile);
  // Only a sub-file of the course holds an index; without a course nothing is opened.
  if (!m_pCourseFile || !file.OpenInCourse(m_pCourseFile, name, CFile::modeRead)) {
    Reset();
    return 0;
  }
  const uint64_t length = file.GetLength();
  const uint64_t records = length / kIndexRecordSize;
  if (records > static_cast<uint64_t>(INT32_MAX)) {
    file.Close();
    Reset();
    return 0;
  }
  m_pNodes->assign(static_cast<size_t>(records), CIndexNode{});
  m_nFirstBlockSize = static_cast<int32_t>(records);
  m_nCount = 0;
  std::vector<char> buffer(static_cast<size_t>(m_nBatch) * kIndexRecordSize);
  while (m_nCount < m_nFirstBlockSize) {
    size_t want = std::min(buffer.size(), static_cast<size_t>(m_nFirstBlockSize - m_nCount) * kIndexRecordSize);
    size_t got = file.Read(buffer.data(), want);
    corvane::ByteReader r(buffer.data(), got);
    while (r.has(kIndexRecordSize)) {
      CIndexNode& n = (*m_pNodes)[static_cast<size_t>(m_nCount)];
      n.m_cChar = r.i16le();
      n.m_nParent = r.i32le();
      n.m_nLower = r.i32le();
      n.m_nEqual = r.i32le();
      n.m_nHigher = r.i32le();
      ++m_nCount;
    }
    if (got < want) break;  // the sub-file ended early; keep what was read
  }
  // What was read is kept; the trace says where the rest went: a read that ended early, or a
  // last record the sub-file cuts short. Offsets count from the sub-file's start.
  if (static_cast<uint64_t>(m_nCount) < records || length % kIndexRecordSize != 0) {
    const bool readShort = static_cast<uint64_t>(m_nCount) < records;
    Trace("CIndexTable: %s damaged at %s", name.c_str(),
          corvane::DamageWhereInFile(static_cast<size_t>(length), static_cast<size_t>(m_nCount) * kIndexRecordSize,
                                     readShort ? "no more of it could be read" : nullptr, kIndexRecordSize)
              .c_str());
  }
  m_pNodes->resize(static_cast<size_t>(m_nCount));
  m_strSubfile = name;
  m_nFirstBlockSize = m_nCount;
  m_nNextNode = m_nCount;
  m_nFree = 0;
  file.Close();
  return 1;
}

// Both walks run over an explicit stack and share one budget of node visits: a stored tree is
// visited once per node, so a walk that needs more visits than there are nodes has met a cycle.
// Each node is visited in order (lower subtree, the node, higher subtree); the visit returns the
// node's middle subtree to walk next, or -1 to pass over it.
template <class Visit>
void CIndexTable::WalkInOrder(int32_t from, int64_t& budget, Visit visit) {
  struct Frame {
    int32_t node;
    int stage;
  };
  std::vector<Frame> stack;
  if (InRange(from)) stack.push_back({from, 0});
  while (!stack.empty() && !m_bWalkFailed) {
    Frame& f = stack.back();
    const CIndexNode n = (*m_pNodes)[static_cast<size_t>(f.node)];
    if (f.stage == 0) {
      const bool seen = static_cast<size_t>(f.node) < m_walkSeen.size() && m_walkSeen[static_cast<size_t>(f.node)];
      if (--budget < 0 || seen) {
        WalkMetLoop(f.node);
        break;
      }
      if (static_cast<size_t>(f.node) < m_walkSeen.size()) m_walkSeen[static_cast<size_t>(f.node)] = 1;
      f.stage = 1;
      if (InRange(n.m_nLower)) stack.push_back({n.m_nLower, 0});
    } else if (f.stage == 1) {
      f.stage = 2;
      const int32_t middle = visit(f.node, n);
      if (InRange(middle)) stack.push_back({middle, 0});
    } else {
      int32_t higher = n.m_nHigher;
      stack.pop_back();
      if (InRange(higher)) stack.push_back({higher, 0});
    }
  }
}

void CIndexTable::WalkWords(int32_t from, int64_t& budget) {
  WalkInOrder(from, budget, [&](int32_t self, const CIndexNode& n) -> int32_t {
    if (n.m_cChar != 0) return n.m_nEqual;
    std::string word = RebuildWord(self, budget);
    if (m_bWalkFailed) return -1;
    OutputWord(word, self);
    m_nX += 100;
    WalkPages(n.m_nEqual, budget);
    m_nX = 0;
    m_nY += 20;
    return -1;
  });
}

void CIndexTable::WalkPages(int32_t from, int64_t& budget) {
  WalkInOrder(from, budget, [&](int32_t self, const CIndexNode& n) -> int32_t {
    OutputPage(static_cast<uint16_t>(n.m_cChar), self);
    return n.m_nEqual;
  });
}

std::string CIndexTable::WordOf(int32_t terminator) const {
  int64_t budget = kMaxIndexWordBytes + 1;
  return const_cast<CIndexTable*>(this)->RebuildWord(terminator, budget);
}

// Each parent step is charged to the walk's budget; a word longer than any the index builder
// stores (or parents that run in a circle, which never end) is damage, found after at most
// kMaxIndexWordBytes + 1 steps, so a listing costs at most that much per word.
std::string CIndexTable::RebuildWord(int32_t terminator, int64_t& budget) {
  std::string word;
  if (!InRange(terminator)) return word;
  int32_t cur = (*m_pNodes)[static_cast<size_t>(terminator)].m_nParent;
  while (InRange(cur)) {
    if (word.size() >= kMaxIndexWordBytes || --budget < 0) {
      // Said once, as the walk ends here: parents that still go on after as many steps as there
      // are nodes run in a circle, and cur is then on it.
      for (int64_t steps = 0; InRange(cur) && steps < m_nCount; ++steps)
        cur = (*m_pNodes)[static_cast<size_t>(cur)].m_nParent;
      if (InRange(cur))
        WalkMetLoop(cur);
      else
        WalkMetDamage(terminator, "the word ending at this record is longer than 255 bytes");
      return {};
    }
    const CIndexNode& n = (*m_pNodes)[static_cast<size_t>(cur)];
    word += static_cast<char>(n.m_cChar);
    cur = n.m_nParent;
  }
  std::reverse(word.begin(), word.end());
  return word;
}

void CIndexTable::ListWords(void* target, void* context) {
  m_pTarget = target;
  m_pContext = context;
  m_nX = 0;
  m_nY = 0;
  m_bWalkFailed = false;
  m_walkSeen.assign(static_cast<size_t>(m_nCount), 0);
  // Every node once, and every word (at most one a node) rebuilt from its parents.
  int64_t budget = static_cast<int64_t>(m_nCount) * (kMaxIndexWordBytes + 2);
  WalkWords(0, budget);
  m_pTarget = nullptr;
  m_pContext = nullptr;
}

void CIndexTable::ListPages(int32_t pageTree, void* target, int32_t terminator) {
  m_pTarget = target;
  m_nContextNode = terminator;
  m_bWalkFailed = false;
  m_walkSeen.assign(static_cast<size_t>(m_nCount), 0);
  int64_t budget = m_nCount;
  WalkPages(pageTree, budget);
  m_pTarget = nullptr;
  m_nContextNode = -1;
}

// The table's own output draws the listing: each word, then its pages in red, one line each.
void CIndexTable::OutputPage(uint16_t page, int32_t) {
  auto* target = static_cast<CIndexDrawTarget*>(m_pTarget);
  if (!target) return;
  const uint32_t before = target->SetTextColor(0x000000FF);
  target->TextOut(m_nX, m_nY, std::to_string(page) + ",");
  target->SetTextColor(before);
  m_nX += 30;
}

void CIndexTable::OutputWordText(const char* word, int32_t) {
  if (auto* target = static_cast<CIndexDrawTarget*>(m_pTarget)) target->TextOut(m_nX, m_nY, word ? word : "");
}

void CIndexTable::WalkMetLoop(int32_t node) { WalkMetDamage(node, "the tree's links loop back to this record"); }

void CIndexTable::WalkMetDamage(int32_t node, const char* reason) {
  if (m_bWalkFailed) return;
  m_bWalkFailed = true;
  const size_t size = static_cast<size_t>(m_nCount) * kIndexRecordSize;
  Trace("CIndexTable: %s damaged at %s", m_strSubfile.c_str(),
        corvane::DamageWhereInFile(size, static_cast<size_t>(node) * kIndexRecordSize, reason).c_str());
}

void CIndexTable::OutputWord(const std::string& word, int32_t terminator) { OutputWordText(word.c_str(), terminator); }

int CIndexTable::LoadExcludeTable(const std::string& name) {
  auto* table = new CIndexTable(1, kDefaultBlockSize, kDefaultBatch);
  SetExcludeTable(table);
  return table->Load(name);
}

// Both searches run over an explicit stack: a tree reaches every node by one path, so a search
// that visits more nodes than the table holds has met a link cycle and stops there.
// A depth-first walk over search frames from start (none when start's node is out of range),
// cut off once it has visited more nodes than the table holds: a damaged tree that loops ends
// there. visit(frame, node, push) counts the matches at the frame's node and pushes the frames
// to search next, higher first, so that lower is searched before equal before higher; push
// drops a node out of range.
template <class Visit>
int CIndexTable::SearchWalk(SearchFrame start, Visit visit) {
  m_nVisits = 0;
  m_bWalkFailed = false;
  int found = 0;
  std::vector<SearchFrame> stack;
  auto push = [&](int32_t node, size_t at, int d) {
    if (InRange(node)) stack.push_back({node, at, d});
  };
  push(start.node, start.at, start.d);
  while (!stack.empty()) {
    const SearchFrame f = stack.back();
    stack.pop_back();
    if (++m_nVisits > m_nCount) {
      WalkMetLoop(f.node);
      break;
    }
    found += visit(f, (*m_pNodes)[static_cast<size_t>(f.node)], push);
  }
  std::fflush(stdout);
  return found;
}

int CIndexTable::PartialMatch(const std::string& pattern) {
  const std::string s = platform::Cp1252Lower(pattern);
  return SearchWalk({0, 0, 0}, [&](const SearchFrame& f, const CIndexNode& n, auto& push) {
    const int8_t own = static_cast<int8_t>(n.m_cChar);
    const int8_t byte = f.at < s.size() ? static_cast<int8_t>(s[f.at]) : 0;
    const bool any = byte == '.';
    int found = 0;
    if (any || byte > own) push(n.m_nHigher, f.at, 0);
    if (byte == 0 && own == 0) {
      std::fputs("Partial Match Found!\n", stdout);
      ++found;
    }
    if ((any || byte == own) && own != 0 && byte != 0) push(n.m_nEqual, f.at + 1, 0);
    if (any || byte < own) push(n.m_nLower, f.at, 0);
    return found;
  });
}

int CIndexTable::NearMatch(const std::string& word, int distance) {
  const std::string s = platform::Cp1252Lower(word);
  // A negative distance matches nothing: the walk starts nowhere.
  return SearchWalk({distance >= 0 ? 0 : -1, 0, distance}, [&](const SearchFrame& f, const CIndexNode& n, auto& push) {
    const int8_t own = static_cast<int8_t>(n.m_cChar);
    const int8_t byte = f.at < s.size() ? static_cast<int8_t>(s[f.at]) : 0;
    int found = 0;
    if (f.d > 0 || byte > own) push(n.m_nHigher, f.at, f.d);
    if (own == 0) {
      if (s.size() - std::min(f.at, s.size()) <= static_cast<size_t>(f.d)) {
        std::fputs("NNMatch Found!\n", stdout);
        ++found;
      }
    } else {
      const int d = byte == own ? f.d : f.d - 1;
      if (d >= 0) push(n.m_nEqual, byte != 0 ? f.at + 1 : f.at, d);
    }
    if (f.d > 0 || byte < own) push(n.m_nLower, f.at, f.d);
    return found;
  });
}

const CIndexNode* CIndexTable::NodeAt(int32_t index) const {
  return InRange(index) ? &(*m_pNodes)[static_cast<size_t>(index)] : nullptr;
}

int32_t CIndexTable::IndexOf(const CIndexNode* node) const {
  if (!node || m_pNodes->empty()) return -1;
  const CIndexNode* first = m_pNodes->data();
  if (node < first || node >= first + m_nCount) return -1;
  return static_cast<int32_t>(node - first);
}

void CIndexTextFile::ReadAll(const std::string& path) {
  m_strText.clear();
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    m_strText += line;
    m_strText += ' ';
  }
}

void CIndexTextFile::AddToIndex(CIndexTable& table, uint16_t page) {
  std::string text = m_strText;
  table.AddText(text, page);
}

std::string IndexSubfileName(const std::string& bookFileName) {
  std::string base = bookFileName.size() >= 3 ? bookFileName.substr(0, bookFileName.size() - 3) : std::string();
  return base + "IDX";
}

int ReadIndexOrReport(CIndexTable& table, const std::string& name) {
  if (table.Load(name)) return 1;
  AppMessageBox(kMsgIndexNotBuilt, kIndexNotBuiltText, platform::kMbOk | platform::kMbIconStop);
  return 0;
}

int SelectFirstWithPrefix(const std::vector<std::string>& entries, const std::string& typed) {
  if (typed.empty()) return -1;
  const auto upper = [](char c) { return platform::Cp1252ToUpper(static_cast<uint8_t>(c)); };
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& e = entries[i];
    if (e.size() < typed.size()) continue;
    bool match = true;
    for (size_t k = 0; k < typed.size() && match; ++k) match = upper(e[k]) == upper(typed[k]);
    if (match) return static_cast<int>(i);
  }
  return -1;
}
