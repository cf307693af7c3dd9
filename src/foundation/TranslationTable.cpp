/*
 * Keeps dialog texts in a vector sorted by key and carries it to and from a file. Loading reads
 * the raw bytes, folds CR LF pairs back to LF, takes the whole records, then sorts them and drops
 * earlier duplicates; saving runs the other way and replaces the file in one go. Find is a binary
 * search, so Set and FromFileBytes must both leave the vector in KeyLess order. The free functions
 * at the end choose between the configured file and a copy beside the user's profile, and apply
 * that choice to the global table.
 */
#include "foundation/TranslationTable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/ByteReader.h"
#include "foundation/TraceChannel.h"
#include "foundation/Settings.h"
#include "platform/ProfileStore.h"
#include "platform/ReplaceFile.h"

CTranslationTable g_TranslationTable;

namespace {

constexpr uint32_t kMsgCreateFailed = 109001;

// Searching, inserting and sorting all share this order. The ids are compared as signed numbers,
// so dialog id -5 comes before 100.
bool KeyLess(const CTranslationEntry& a, const CTranslationEntry& b) {
  if (a.m_language != b.m_language) return a.m_language < b.m_language;
  if (a.m_dialogId != b.m_dialogId) return a.m_dialogId < b.m_dialogId;
  return a.m_controlId < b.m_controlId;
}
bool SameKey(const CTranslationEntry& a, const CTranslationEntry& b) { return !KeyLess(a, b) && !KeyLess(b, a); }

std::string DecodeLineEnds(std::string_view file) {
  std::string out;
  out.reserve(file.size());
  for (size_t i = 0; i < file.size(); ++i) {
    // The last CR before an LF is dropped and no other: CR CR LF becomes CR LF, and a CR at the
    // very end of the data stays.
    if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') continue;  // the LF follows
    out += file[i];
  }
  return out;
}

std::string EncodeLineEnds(std::string_view stream) {
  std::string out;
  out.reserve(stream.size() + stream.size() / 16);
  for (char c : stream) {
    // A CR already in front of the LF gets no special treatment. CR LF goes out as CR CR LF, which
    // DecodeLineEnds turns back into CR LF.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[16384];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is tried again; any other error ends the loop with ok false,
    // even if some bytes were already appended.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/x" the part before the slash is empty, so the root folder is named explicitly.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.empty() ? "Translation.dat" : name;
}

// The file is replaced through a new file beside it, so its folder must take new files. Asked
// with the rights the writing will have (the effective ones), not the real user's.
bool CanWrite(const std::string& path) {
  auto may = [](const std::string& p, int mode) { return ::faccessat(AT_FDCWD, p.c_str(), mode, AT_EACCESS) == 0; };
  // An existing read-only file is refused even in a writable folder, because replacing it would
  // need just the folder's rights. A file that does not exist goes on to the folder check.
  if (may(path, F_OK) && !may(path, W_OK)) return false;
  return may(FolderOf(path), W_OK | X_OK);
}

std::string UserCopyOf(const std::string& configured) {
  return FolderOf(platform::ProfileStore::Instance().Path()) + "/" + NameOf(configured);
}

}  // namespace

CTranslationEntry::CTranslationEntry(int32_t language, int32_t dialogId, int32_t controlId, std::string_view text)
    : m_language(language), m_dialogId(dialogId), m_controlId(controlId) {
  SetText(text);
}

void CTranslationEntry::SetText(std::string_view text) {
  // ToFileBytes writes the whole field, so without this the tail of a longer earlier text would
  // end up in the file.
  m_text.fill('\0');
  const size_t end = text.find('\0');
  if (end != std::string_view::npos) text = text.substr(0, end);
  // At most 511 bytes are copied, so the last byte keeps the zero that GetText's readers rely on.
  // The limit counts bytes, not letters.
  std::copy_n(text.begin(), std::min(text.size(), kTextSize - 1), m_text.begin());
}

int CTranslationTable::Find(int32_t language, int32_t dialogId, int32_t controlId) const {
  const CTranslationEntry key(language, dialogId, controlId, {});
  auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key, KeyLess);
  // lower_bound stops at the first entry not below the key, which may be a larger key, hence the
  // second comparison.
  if (it == m_entries.end() || !SameKey(*it, key)) return -1;
  return static_cast<int>(it - m_entries.begin());
}

int CTranslationTable::Set(int32_t language, int32_t dialogId, int32_t controlId, const char* text) {
  // A null text is stored as an empty one; the entry is still made.
  const std::string_view value = text ? std::string_view(text) : std::string_view();
  const int found = Find(language, dialogId, controlId);
  if (found >= 0) {
    m_entries[static_cast<size_t>(found)].SetText(value);
    return found;
  }
  const CTranslationEntry entry(language, dialogId, controlId, value);
  const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry, KeyLess);
  // Taken before the insertion, which can invalidate the iterator. Entries behind this place move
  // up by one, so indexes a caller kept from before may now be off.
  const auto index = at - m_entries.begin();
  m_entries.insert(at, entry);
  return static_cast<int>(index);
}

const char* CTranslationTable::GetText(int index) const {
  if (index < 0 || index >= GetSize()) return "";
  return m_entries[static_cast<size_t>(index)].GetText();
}

std::string CTranslationTable::ToFileBytes() const {
  corvane::ByteWriter w;
  // An empty table gives -1, stored as four FF bytes.
  w.i32le(static_cast<int32_t>(m_entries.size()) - 1);
  for (const CTranslationEntry& e : m_entries) {
    w.i32le(e.m_language);
    w.i32le(e.m_dialogId);
    w.i32le(e.m_controlId);
    w.bytes(std::string_view(e.m_text.data(), e.m_text.size()));
  }
  return EncodeLineEnds(w.str());
}

void CTranslationTable::FromFileBytes(std::string_view bytes) {
  // Cleared before any check, so damaged data leaves an empty table instead of the previous texts.
  m_entries.clear();
  const std::string stream = DecodeLineEnds(bytes);
  corvane::ByteReader r(stream);
  // Where the records go wrong is traced; offsets count in the records as read, each CR LF of
  // the file one byte.
  const auto damaged = [](const corvane::ByteReader& at) {
    Trace("Translation table: records damaged at %s, counting each CR LF as one byte",
          corvane::DamageWhere(at).c_str());
  };
  if (stream.empty()) return;
  const int32_t lastIndex = r.i32le();
  if (!r.ok()) return damaged(r);
  // -1 is the empty table's.
  if (lastIndex < -1) {
    r.seek(0);
    r.invalid("last index below -1");
    return damaged(r);
  }
  if (lastIndex < 0) return;
  // The count is only believed as far as the data holds whole records.
  const size_t announced = static_cast<size_t>(lastIndex) + 1;
  // With 6 records announced and 1048 bytes left, 1048 / 524 gives 2. This also keeps a huge count
  // from reserving memory for records that are not there.
  const size_t count = std::min(announced, r.remaining() / kRecordSize);
  if (count < announced) {
    // The copy is moved so that r stays at the first record. The first skip reaches the start of
    // the incomplete record, and the second fails there, which gives the trace its offset: 4 + 2 *
    // 524 = 1052 after two whole records.
    corvane::ByteReader at = r;
    at.skip(count * kRecordSize);
    at.skip(kRecordSize);
    damaged(at);
  }
  m_entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    CTranslationEntry e;
    e.m_language = r.i32le();
    e.m_dialogId = r.i32le();
    e.m_controlId = r.i32le();
    e.SetText(r.bytes(CTranslationEntry::kTextSize));
    m_entries.push_back(e);
  }
  // Searches need key order and single keys; a later record of a key replaces an earlier one.
  std::stable_sort(m_entries.begin(), m_entries.end(), KeyLess);
  std::vector<CTranslationEntry> unique;
  unique.reserve(m_entries.size());
  for (const CTranslationEntry& e : m_entries) {
    // The stable sort left equal keys in file order, so overwriting the last kept entry makes the
    // latest record win.
    if (!unique.empty() && SameKey(unique.back(), e))
      unique.back() = e;
    else
      unique.push_back(e);
  }
  m_entries = std::move(unique);
}

int CTranslationTable::Load(const std::string& path) {
  // Needed here as well, since a failed read returns before FromFileBytes could clear the table.
  m_entries.clear();
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return 0;
  FromFileBytes(bytes);
  return 1;
}

int CTranslationTable::Save(const std::string& path) const {
  // A new file takes the old one's place whole: a failed or interrupted save leaves the
  // translations that were there.
  std::string error;
  if (!platform::ReplaceFileContents(path, ToFileBytes(), 0644, error)) {
    AppMessageBoxF(kMsgCreateFailed, platform::kMbOk | platform::kMbIconStop, "Can't create translation file: %s",
                   path.c_str());
    return 0;
  }
  return 1;
}

std::string TranslationSavePath(const std::string& configured) {
  return CanWrite(configured) ? configured : UserCopyOf(configured);
}

std::string TranslationLoadPath(const std::string& configured) {
  // Once the configured path is writable, a user's copy left from earlier is no longer read.
  if (CanWrite(configured)) return configured;
  const std::string copy = UserCopyOf(configured);
  return ::access(copy.c_str(), R_OK) == 0 ? copy : configured;
}

int LoadTranslationFile() {
  return g_TranslationTable.Load(TranslationLoadPath(g_SettingsTranslationFile.GetValue()));
}

int SaveTranslationFile() {
  return g_TranslationTable.Save(TranslationSavePath(g_SettingsTranslationFile.GetValue()));
}
