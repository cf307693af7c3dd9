/*
 * Puts one stream interface over three stores: a disk file through CFile, a sub-file of a course
 * file, and a registered block of memory. An open picks the store from the mode; after that,
 * whichever of the loader or sub-file pointer is set decides where a call goes, with CFile as the
 * fallback. ReadLine reads ahead into a line buffer, so the store may stand further on than the
 * caller's position, and reads, seeks and position queries allow for the bytes still held. The
 * RIFF walker is built on those same operations. The resource registry and view resolver are
 * process-wide, each behind its own mutex.
 */
#include "storage/AppFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "foundation/ByteReader.h"
#include "storage/FileErrors.h"
#include "platform/Ascii.h"
#include "platform/Codepage.h"

namespace {

// Message numbers of this file.
constexpr uint32_t kMsgCreationFailed = 103001;
constexpr uint32_t kMsgCopyBuffer = 103002;
constexpr uint32_t kMsgFileError = 103003;
constexpr uint32_t kMsgSourceOpen = 103004;
constexpr uint32_t kMsgDestinationCreate = 103005;
constexpr uint32_t kMsgCopyFileBuffer = 103006;

constexpr uint32_t kErrorBox = platform::kMbOk | platform::kMbIconStop;
constexpr size_t kImportBlock = 32 * 1024;
constexpr size_t kCopyFileBlock = 60000;

// Operating-system errors the stream reports, in the numbering its callers know.
constexpr int kErrInvalidData = 13;
constexpr int kErrOutOfMemory = 14;
constexpr int kErrSeek = 25;
constexpr int kErrWriteFault = 29;

// Turns the error numbers above, and the loader's two lookup errors, into CFileException causes.
// Out of memory has no case of its own and comes out as genericException.
int CauseOf(int error) {
  switch (error) {
    case kErrSeek: return CFileException::badSeek;
    case kErrWriteFault: return CFileException::accessDenied;
    case kErrInvalidData: return CFileException::invalidFile;
    case CResourceLoader::kTypeNotFound:
    case CResourceLoader::kNameNotFound: return CFileException::fileNotFound;
    default: return CFileException::genericException;
  }
}


// Copies a disk file into a sub-file just created; 0, after telling the user, when the disk file
// cannot be opened or no copy buffer is to be had; 0 too when the course cannot take every byte.
int CopyDiskFileInto(CPmtSubfile& sub, const std::string& name, const std::string& diskPath) {
  // On success the sub-file is left open, and the caller decides whether to close or rewind it.
  CFile disk;
  CFileException e;
  if (!disk.Open(diskPath, CFile::modeRead, &e)) {
    ReportFileError(e);
    return 0;
  }
  std::vector<char> buffer;
  try {
    buffer.resize(kImportBlock);
  } catch (const std::bad_alloc&) {
    AppMessageBox(kMsgCopyBuffer, "Copy buffer allocation failed.", kErrorBox);
    return 0;
  }
  // A read of 0 bytes ends the copy. A disk file of 70000 bytes passes as 32768, 32768 and 4464
  // bytes before that.
  for (size_t n; (n = disk.Read(buffer.data(), buffer.size())) > 0;) {
    if (sub.Write(buffer.data(), static_cast<uint32_t>(n)) != n) {
      // The course could not take it all (the store has said why): a cut-off copy is not
      // kept under the file's name.
      disk.Close();
      // The owner is fetched before the sub-file is closed, because the deletion goes through a
      // second CPmtSubfile on the same course file.
      CPmtFile* owner = sub.GetOwner();
      sub.Close();
      CPmtSubfile(owner).DeleteByName(name);
      return 0;
    }
  }
  disk.Close();
  return 1;
}

// ---- resource registry

std::string KeyOf(const ResourceId& r) {
  // The prefix keeps numbers and names apart in one map: number 5 gives "#5", the name "5" gives
  // "$5". Names are upper-cased here, which is what makes lookups ignore case.
  if (!r.isName) return "#" + std::to_string(r.number);
  return "$" + ascii::Upper(r.name);
}

// Holds only the caller's pointer and size; the bytes are neither copied nor freed.
struct Blob {
  const uint8_t* data;
  size_t size;
};

// A function-local static is built on first use, so Register can also be called while other static
// objects are still being initialised.
std::mutex& RegistryMutex() {
  static std::mutex mu;
  return mu;
}
// Maps type key to id key to blob. Hold RegistryMutex for as long as the map or an iterator into
// it is in use.
std::map<std::string, std::map<std::string, Blob>>& Registry() {
  static std::map<std::string, std::map<std::string, Blob>> registry;
  return registry;
}

std::mutex& ResolverMutex() {
  static std::mutex mu;
  return mu;
}
// Guarded by ResolverMutex. It starts as an empty function, which OpenByMode tests for before
// calling.
CAppFile::ViewCourseResolver& Resolver() {
  static CAppFile::ViewCourseResolver resolver;
  return resolver;
}

// Builds the text that stands in for a file name in resource errors, for example "[Resource type:
// 'WAVE', resource ID: 101]".
std::string DisplayName(const ResourceId& id, const ResourceId& type) {
  // Used once for each half, so the first half has to be moved to the string before the second is
  // formatted. snprintf cuts a half that would exceed the buffer.
  char text[600];
  std::string out;
  if (type.isName) {
    std::snprintf(text, sizeof text, "[Resource type: '%s', ", type.name.c_str());
  } else {
    std::snprintf(text, sizeof text, "[Resource type: %d, ", type.number);
  }
  out = text;
  if (id.isName) {
    std::snprintf(text, sizeof text, "resource ID: '%s']", id.name.c_str());
  } else {
    std::snprintf(text, sizeof text, "resource ID: %d]", id.number);
  }
  return out + text;
}

}  // namespace

void ReportFileError(const CFileException& e) {
  // Each format must hold exactly one %s, since the converted file name is the only argument
  // passed.
  const char* format;
  switch (e.m_cause) {
    case CFileException::fileNotFound: format = "%s was not found."; break;
    case CFileException::badPath: format = "%s contains an invalid path."; break;
    case CFileException::tooManyOpenFiles: format = "%s could not be opened because too many files are open."; break;
    case CFileException::accessDenied: format = "%s could not be accessed."; break;
    case CFileException::sharingViolation: format = "%s is in use by another program."; break;
    default: format = "An unexpected error occurred while accessing %s."; break;
  }
  AppMessageBoxF(kMsgFileError, kErrorBox, format, platform::FileNameToCourseText(e.m_strFileName).c_str());
}

void CResourceLoader::Register(const ResourceId& type, const ResourceId& id, const void* data, size_t size) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry()[KeyOf(type)][KeyOf(id)] = Blob{static_cast<const uint8_t*>(data), size};
}

void CResourceLoader::Unregister(const ResourceId& type, const ResourceId& id) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto t = Registry().find(KeyOf(type));
  if (t == Registry().end()) return;
  t->second.erase(KeyOf(id));
  // An emptied type is dropped so that a later Find reports kTypeNotFound for it rather than
  // kNameNotFound.
  if (t->second.empty()) Registry().erase(t);
}

bool CResourceLoader::Find(const ResourceId& id, const ResourceId& type) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  // The old result is cleared first, so after a failed find Lock gives null and Size gives 0, even
  // if an earlier find on this loader succeeded.
  m_pData = nullptr;
  m_size = 0;
  auto t = Registry().find(KeyOf(type));
  if (t == Registry().end()) {
    m_lastError = kTypeNotFound;
    return false;
  }
  auto r = t->second.find(KeyOf(id));
  if (r == t->second.end()) {
    m_lastError = kNameNotFound;
    return false;
  }
  // Pointer and size are copied out under the lock. Later reads use them without it, so they do
  // not notice a blob being replaced or unregistered.
  m_pData = r->second.data;
  m_size = r->second.size;
  m_lastError = 0;
  return true;
}

// ---------------------------------------------------------------------------------------------

void CAppFile::SetViewCourseResolver(ViewCourseResolver resolver) {
  std::lock_guard<std::mutex> lock(ResolverMutex());
  Resolver() = std::move(resolver);
}

CAppFile::CAppFile() = default;

CAppFile::~CAppFile() { CloseStores(); }

void CAppFile::CloseStores() {
  // Bytes read ahead belong to the store being closed; left in the buffer, they would be handed
  // out as the start of whatever is opened next.
  m_lines.Clear();
  if (m_pResourceLoader) {
    m_pResourceLoader.reset();
    m_pResourceData = nullptr;
    m_resourceSize = 0;
    m_resourcePos = 0;
  }
  if (m_pSubfile) {
    m_pSubfile->Close();
    m_pSubfile.reset();
  }
}

BOOL CAppFile::OpenInCourse(CPmtFile* pmt, const char* name, unsigned flags, CFileException* error) {
  // The explicit std::string selects the other overload. A null name returns before anything is
  // closed, so the current stream stays open.
  if (!name) return 0;
  return OpenInCourse(pmt, std::string(name), flags, error);
}

BOOL CAppFile::OpenInCourse(CPmtFile* pmt, const std::string& name, unsigned flags, CFileException* error) {
  if (name.empty()) return 0;
  Close();
  m_strLastName = name;
  // Without a course file the mode is ignored and the disk is used. That path goes through Open,
  // which sets the mode to kDisk, so a stream that is reused needs SetMode again before a course
  // open.
  if (!pmt) return OpenNamedOnDisk(name, flags, error) ? 1 : 0;

  switch (m_mode) {
    case kDisk:
      // In this mode the name is taken literally, without trying the alternatives that
      // OpenNamedOnDisk does.
      return CFile::Open(name, flags, error) ? 1 : 0;

    case kSubfile: {
      auto sub = std::make_unique<CPmtSubfile>(pmt);
      BOOL ok = (flags & modeCreate) ? sub->Create(name) : sub->Open(name);
      if (!ok) return 0;
      m_pSubfile = std::move(sub);
      return 1;
    }

    case kImport: {
      auto sub = std::make_unique<CPmtSubfile>(pmt);
      // A sub-file already stored under this name wins, and the disk is not touched. Only a
      // missing one is created and filled.
      if (sub->Open(name)) {
        m_pSubfile = std::move(sub);
        return 1;
      }
      if (!sub->Create(name)) {
        AppMessageBox(kMsgCreationFailed, "PMT File Creation Failed", kErrorBox);
        return 0;
      }
      if (!CopyDiskFileInto(*sub, name, name)) return 0;
      sub->Close();
      sub.reset();
      // After the copy the new sub-file is reopened through the kSubfile case. modeCreate is
      // masked out because that case would otherwise call Create again instead of Open.
      m_mode = kSubfile;
      return OpenInCourse(pmt, name, flags & ~modeCreate, error);
    }

    case kSubfileOrDisk: {
      auto sub = std::make_unique<CPmtSubfile>(pmt);
      if (sub->Open(name)) {
        m_pSubfile = std::move(sub);
        return 1;
      }
      // When the name is not in the course the disk is tried, and the mode is kDisk from then on.
      return OpenNamedOnDisk(name, flags, error) ? 1 : 0;
    }

    default:
      return 0;
  }
}

bool CAppFile::Open(const std::string& name, unsigned flags, CFileException* error) {
  if (name.empty()) return false;
  CloseStores();
  m_mode = kDisk;
  m_strLastName = name;
  return CFile::Open(name, flags, error);
}

bool CAppFile::OpenNamedOnDisk(const std::string& name, unsigned flags, CFileException* error) {
  // Alternative spellings are tried for plain reads only. The low two bits of the flags hold the
  // access mode.
  if ((flags & 3u) != modeRead || (flags & modeCreate)) return Open(name, flags, error);
  // Read by the first of the text's names the disk holds; a failure tells of the desktop's name.
  const std::vector<std::string> names = platform::FileNameCandidates(name);
  CFileException first;
  // Relies on the candidate list having at least one entry. Only this first attempt records its
  // error; the later ones pass null, so they cannot overwrite it.
  bool opened = Open(names.front(), flags, &first);
  for (size_t i = 1; !opened && i < names.size(); ++i) opened = Open(names[i], flags, nullptr);
  if (!opened && error) *error = first;
  // Open stores each candidate it tries as the last name, so the name the caller gave is put back
  // here.
  m_strLastName = name;
  return opened;
}

BOOL CAppFile::OpenByMode(CCorvaneView* view, const std::string& name, unsigned flags, CFileException* error) {
  if (m_mode == kDisk) return Open(name, flags, error) ? 1 : 0;
  // kResource falls outside this range and is refused; resources are opened by OpenResource.
  if (m_mode < kSubfile || m_mode > kSubfileOrDisk) return 0;
  // The resolver is copied out and called after the lock is released. Were it called under the
  // lock, a resolver that itself called SetViewCourseResolver would block on the non-recursive
  // mutex.
  ViewCourseResolver resolver;
  {
    std::lock_guard<std::mutex> lock(ResolverMutex());
    resolver = Resolver();
  }
  CPmtFile* pmt = resolver && view ? resolver(view) : nullptr;
  // OpenInCourse would take a null course file as a request for the disk, so an unresolved view
  // has to stop here.
  if (!pmt) return 0;
  return OpenInCourse(pmt, name, flags, error);
}

BOOL CAppFile::OpenResource(const ResourceId& id, const ResourceId& type, unsigned flags, CFileException* error) {
  Close();
  m_mode = kResource;
  m_strResourceName = DisplayName(id, type);
  // Fills in the caller's error, if one was passed, then closes, so a failed open leaves no loader
  // behind.
  auto fail = [&](int osError) {
    if (error) *error = CFileException(CauseOf(osError), osError, m_strResourceName);
    Close();
    return 0;
  };
  if ((flags & 3u) == modeWrite || (flags & 3u) == modeReadWrite || (flags & modeCreate)) return fail(kErrWriteFault);
  try {
    m_pResourceLoader = std::make_unique<CResourceLoader>(m_hResourceModule);
  } catch (const std::bad_alloc&) {
    return fail(kErrOutOfMemory);
  }
  if (!m_pResourceLoader->Find(id, type) || !m_pResourceLoader->Lock()) {
    // The error is read into a local because fail destroys the loader. It is 0 when the entry was
    // found but its data pointer is null, and that case is reported as invalid data.
    int last = m_pResourceLoader->GetLastError();
    return fail(last ? last : kErrInvalidData);
  }
  m_pResourceData = m_pResourceLoader->Lock();
  m_resourceSize = m_pResourceLoader->Size();
  m_resourcePos = 0;
  return 1;
}

size_t CAppFile::ReadStore(void* buffer, size_t count) {
  if (m_pResourceLoader) {
    // The inner min keeps the unsigned subtraction from wrapping. With size 100, position 90 and
    // count 32, it gives 10 bytes; at the end it gives 0.
    size_t n = std::min(count, m_resourceSize - std::min(m_resourcePos, m_resourceSize));
    if (n) std::memcpy(buffer, m_pResourceData + m_resourcePos, n);
    m_resourcePos += n;
    return n;
  }
  if (m_pSubfile) {
    // Sub-file reads are limited to 32-bit counts; larger requests are served in pieces.
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
      auto piece = static_cast<uint32_t>(std::min<size_t>(count - done, 0x40000000));
      uint32_t n = m_pSubfile->Read(out + done, piece);
      done += n;
      // A piece that comes back short means the sub-file has no more to give, so the loop stops
      // and returns what it has.
      if (n < piece) break;
    }
    return done;
  }
  return CFile::Read(buffer, count);
}

int64_t CAppFile::SeekStore(int64_t offset, int origin) {
  if (m_pResourceLoader) {
    int64_t target;
    switch (origin) {
      case 0: target = offset; break;
      case 1: target = static_cast<int64_t>(m_resourcePos) + offset; break;
      case 2: target = static_cast<int64_t>(m_resourceSize) + offset; break;
      default: target = static_cast<int64_t>(m_resourcePos); break;
    }
    // A target equal to the size is allowed and stands at the end, where reads return 0. An
    // unknown origin leaves the position as it was.
    if (target < 0 || target > static_cast<int64_t>(m_resourceSize))
      throw CFileException(CauseOf(kErrSeek), kErrSeek, m_strResourceName);
    m_resourcePos = static_cast<size_t>(target);
    return target;
  }
  if (m_pSubfile) return m_pSubfile->Seek(offset, origin);
  return CFile::Seek(offset, origin);
}

uint64_t CAppFile::StorePosition() const {
  if (m_pResourceLoader) return m_resourcePos;
  // A negative position from the sub-file is reported as 0 so that the cast cannot turn it into a
  // huge number.
  if (m_pSubfile) return static_cast<uint64_t>(std::max<int64_t>(m_pSubfile->GetPosition(), 0));
  return CFile::GetPosition();
}

void CAppFile::DropReadAhead() {
  // The count has to be taken before Clear empties the buffer. With the store at 500 and 100 bytes
  // pending, the seek goes back to 400, where the caller believes the stream to be.
  size_t pending = m_lines.Pending();
  m_lines.Clear();
  if (pending) SeekStore(-static_cast<int64_t>(pending), 1);
}

size_t CAppFile::Read(void* buffer, size_t count) {
  // Bytes that ReadLine read ahead come first, and only the remainder is fetched from the store.
  // This lets callers mix ReadLine and Read without losing data.
  size_t held = m_lines.Take(buffer, count);
  if (held == count) return held;
  return held + ReadStore(static_cast<char*>(buffer) + held, count - held);
}

size_t CAppFile::Write(const void* buffer, size_t count) {
  if (!m_pSubfile && !m_pResourceLoader) {
    // Without this the bytes would land where the read-ahead stopped, not at the caller's
    // position.
    DropReadAhead();
    CFile::Write(buffer, count);
  }
  return count;
}

int64_t CAppFile::Seek(int64_t offset, int origin) {
  size_t pending = m_lines.Pending();
  // A relative seek counts from the caller's position, not the store's. With the store at 500 and
  // 100 pending, Seek(10, 1) becomes -90 and ends at 410. Absolute and end-based seeks need no
  // such correction.
  if (pending && origin == 1) offset -= static_cast<int64_t>(pending);
  m_lines.Clear();
  return SeekStore(offset, origin);
}

uint64_t CAppFile::GetPosition() const {
  uint64_t pos = StorePosition();
  size_t pending = m_lines.Pending();
  // The store's position less what is still buffered, held at 0 rather than wrapping below it.
  return pos >= pending ? pos - pending : 0;
}

bool CAppFile::GetStatus(CFileStatus& status) const {
  if (!m_pSubfile) return CFile::GetStatus(status);
  // A negative length is reported as 0.
  status.m_size = static_cast<uint64_t>(std::max(m_pSubfile->GetLength(), 0));
  status.m_mtime = m_pSubfile->GetTime();
  status.m_ctime = -1;
  status.m_atime = -1;
  status.m_attribute = 0x20;
  status.m_szFullName = m_pSubfile->GetName();
  return true;
}

uint64_t CAppFile::GetLength() const {
  if (m_pResourceLoader) return m_resourceSize;
  CFileStatus status;
  return GetStatus(status) ? status.m_size : 0;
}

int64_t CAppFile::GetModificationTime() const {
  if (m_pResourceLoader) return -1;
  CFileStatus status;
  if (!GetStatus(status)) return 0;
  // The substitute date depends on the mode. A stream that fell back to the disk has mode kDisk
  // and so returns its own time unchanged.
  if (status.m_mtime == -1 && m_mode >= kSubfile && m_mode <= kSubfileOrDisk) return kUndatedSubfileTime;
  return status.m_mtime;
}

void CAppFile::SetModificationTime(int64_t time) {
  if (m_pSubfile) {
    m_pSubfile->SetTime(time);
    return;
  }
  if (time == -1 || m_pResourceLoader) return;
  CFileStatus status;
  // The current status is read first so that SetStatus gets the other fields back as they were and
  // only the modification time differs.
  if (!CFile::GetStatus(GetFilePath(), status)) return;
  status.m_mtime = time;
  CFile::SetStatus(GetFilePath(), status);
}

void CAppFile::Close() {
  // Noted before CloseStores clears both pointers; otherwise CFile::Close would also be called for
  // sub-file and resource streams.
  bool stores = m_pResourceLoader || m_pSubfile;
  CloseStores();
  if (!stores) CFile::Close();
}

BOOL CAppFile::ReadLine(std::string& line) {
  line.clear();
  // The buffer is refilled from ReadStore, not Read, because Read would first take bytes out of
  // the very buffer being filled.
  if (!m_lines.ReadLine(line, [this](void* b, size_t n) { return ReadStore(b, n); })) return 0;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return 1;
}

void CAppFile::WriteString(const std::string& text) {
  std::string out;
  // Leaves room for one added carriage return per 16 characters; with more line breaks than that,
  // the string simply grows.
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  Write(out.data(), out.size());
}

BOOL CAppFile::ImportDiskFile(CPmtFile* pmt, const std::string& diskPath, const char* subfileName) {
  // Without a sub-file name the disk path becomes the name, an existing sub-file counts as
  // success, and the stream ends up closed. With a name, a sub-file is always created and the
  // stream stays open on it.
  if (!subfileName) {
    m_mode = kImport;
    BOOL ok = OpenInCourse(pmt, diskPath, modeRead);
    Close();
    return ok;
  }
  Close();
  auto sub = std::make_unique<CPmtSubfile>(pmt);
  if (!sub->Create(subfileName)) {
    AppMessageBox(kMsgCreationFailed, "PMT File Creation Failed", kErrorBox);
    return 0;
  }
  if (!CopyDiskFileInto(*sub, subfileName, diskPath)) return 0;
  // Rewinds after the copy so that the caller's first read starts at the first byte.
  sub->Seek(0, 0);
  m_pSubfile = std::move(sub);
  m_strLastName = subfileName;
  return 1;
}

BOOL CAppFile::CopyFile(CPmtFile* pmt, const std::string& source, int sourceMode, const std::string& destination,
                        int destinationMode) {
  CAppFile in;
  in.SetMode(sourceMode);
  if (!in.OpenInCourse(pmt, source, modeRead)) {
    AppMessageBox(kMsgSourceOpen, "Can't open source file.", kErrorBox);
    return 0;
  }
  // The length is fixed here and bounds the copy. A source of 130000 bytes goes over in pieces of
  // 60000, 60000 and 10000.
  uint64_t remaining = in.GetLength();
  CAppFile out;
  out.SetMode(destinationMode);
  if (!out.OpenInCourse(pmt, destination, modeCreate | modeWrite)) {
    AppMessageBox(kMsgDestinationCreate, "Can't create destination file.", kErrorBox);
    return 0;
  }
  std::vector<char> buffer;
  try {
    buffer.resize(kCopyFileBlock);
  } catch (const std::bad_alloc&) {
    AppMessageBox(kMsgCopyFileBuffer, "CopyFile Buffer Allocation Failed.", kErrorBox);
    return 0;
  }
  while (remaining > 0) {
    size_t piece = static_cast<size_t>(std::min<uint64_t>(remaining, kCopyFileBlock));
    size_t n = in.Read(buffer.data(), piece);
    // If the source yields less than its stated length, remaining would never reach 0 and the loop
    // would not end.
    if (n == 0) break;
    out.Write(buffer.data(), n);
    remaining -= n;
  }
  return 1;
}

BOOL CAppFile::SubfileExists(CPmtFile* pmt, const std::string& name) {
  if (!pmt) return 0;
  CPmtSubfile probe(pmt);
  // Looks the name up without opening the sub-file; -1 means there is no such record.
  return probe.FindRecord(name) != -1 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// RIFF chunk walker

int CAppFile::Descend(RiffChunkInfo* chunk, const RiffChunkInfo* parent, unsigned flags) {
  if (!chunk) return 0;
  static constexpr uint32_t kRiff = MakeFourCC('R', 'I', 'F', 'F');
  static constexpr uint32_t kList = MakeFourCC('L', 'I', 'S', 'T');
  // With none of the three find flags set, the first chunk at the starting point matches, whatever
  // its id.
  const bool find = (flags & (kRiffFindChunk | kRiffFindRiff | kRiffFindList)) != 0;

  // A resource stream refuses a seek past its end by throwing; here that only means the chunk
  // is not there.
  auto seekTo = [this](uint64_t pos) {
    try {
      return Seek(static_cast<int64_t>(pos), 0) >= 0;
    } catch (const CFileException&) {
      return false;
    }
  };
  // With a parent the walk starts at the parent's data; without one it starts at the current
  // position, so RiffOpen or a seek has to come first.
  uint64_t start = parent ? parent->dwDataOffset : GetPosition();
  m_riffDamage.clear();
  // The header of the chunk last stepped over, so that a size running past the end of the file
  // can be named where it lies; nothing is worked out unless the walk fails.
  uint8_t stepped[8] = {};
  uint64_t steppedAt = UINT64_MAX;
  // Captures start by reference, so it works with the chunk the walk has reached. A partly read
  // header is reported as cut short. With nothing read, the last skipped chunk is checked instead:
  // at offset 12 with size 200 in a 100-byte file, 12 + 8 + 200 exceeds 100 and is damage.
  const auto notFound = [&](const uint8_t* header, size_t got, size_t wanted) {
    if (got > 0) {
      corvane::ByteReader cut(header, got);
      cut.skip(wanted);
      m_riffDamage = corvane::DamageWhere(cut, start);
    } else if (steppedAt != UINT64_MAX) {
      corvane::ByteReader last(stepped, sizeof stepped);
      last.seek(4);
      const uint64_t stepSize = last.u32le();
      if (steppedAt + 8 + stepSize > GetLength()) {
        last.seek(4);
        last.invalid("chunk size runs past the end of the file");
        m_riffDamage = corvane::DamageWhere(last, steppedAt);
      }
    }
    seekTo(start);
    return kRiffChunkNotFound;
  };
  for (;;) {
    uint8_t header[12];
    if (!seekTo(start)) return notFound(header, 0, 8);
    const size_t got = Read(header, 8);
    if (got != 8) return notFound(header, got, 8);
    corvane::ByteReader r(header, 8);
    uint32_t id = r.u32le();
    uint32_t size = r.u32le();
    bool container = id == kRiff || id == kList;
    uint32_t form = 0;
    // RIFF and LIST chunks carry a four-byte form type after the size, and it is needed both for
    // matching and for finding where their contents begin.
    if (container) {
      const size_t formGot = Read(header + 8, 4);
      if (formGot != 4) return notFound(header, 8 + formGot, 12);
      form = corvane::ByteReader(header + 8, 4).u32le();
    }
    bool match = !find || ((flags & kRiffFindChunk) && id == chunk->ckid) ||
                 ((flags & kRiffFindRiff) && id == kRiff && form == chunk->fccType) ||
                 ((flags & kRiffFindList) && id == kList && form == chunk->fccType);
    if (match) {
      // For a RIFF chunk at 0 the data offset is 12, just past the form type, so passing that
      // chunk as parent makes the next walk begin at its first child.
      uint64_t data = start + (container ? 12 : 8);
      // dwDataOffset has 32 bits, so a chunk whose data starts beyond that range cannot be
      // reported and counts as not found.
      if (data > UINT32_MAX) {
        seekTo(start);
        return kRiffChunkNotFound;
      }
      // The caller's struct is both the search key and the result. It is written only on a match,
      // so after a miss the key is still intact.
      chunk->ckid = id;
      chunk->cksize = size;
      if (container) chunk->fccType = form;
      chunk->dwDataOffset = static_cast<uint32_t>(data);
      chunk->dwFlags = 0;
      seekTo(data);
      m_mmioinfo.lDiskOffset = static_cast<int32_t>(data);
      return 0;
    }
    std::memcpy(stepped, header, sizeof stepped);
    steppedAt = start;
    // Chunks of odd size carry a pad byte, as the RIFF layout lays down.
    start += 8 + static_cast<uint64_t>(size) + (size & 1);
  }
}

// Moves nothing and reports success. A Descend that is given a parent starts from the parent's
// data offset, so it does not depend on where the stream was left.
int CAppFile::Ascend(RiffChunkInfo*, unsigned) { return 0; }

BOOL CAppFile::RiffOpen() {
  // Goes back to the start so that a Descend without a parent begins at the file's first chunk.
  Seek(0, 0);
  return 1;
}

int CAppFile::RiffClose() {
  Close();
  return 0;
}
