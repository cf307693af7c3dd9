#pragma once
// The one file stream through which course data and media are read. Depending on its mode an
// open reaches a disk file, a named sub-file of the open course file, or a byte blob compiled
// into the program, behind the same read, seek, length and position operations. A name in a
// course is thus found inside the course when it was imported and on disk when it was only
// referred to.
//
// On a course sub-file the stream stores nothing: the course file is never written through a
// stream.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "storage/File.h"
#include "storage/LineBuffer.h"
#include "storage/PmtFile.h"

class CCorvaneView;

// A resource type or id: a 16-bit number or a name.
struct ResourceId {
  bool isName = false;
  uint16_t number = 0;
  std::string name;

  static ResourceId Number(uint16_t n) { return ResourceId{false, n, {}}; }
  static ResourceId Name(std::string s) { return ResourceId{true, 0, std::move(s)}; }
};

// Finds, loads and sizes one resource. The program carries no resources of the platform; its
// resources are byte blobs registered by type and id (names compare without regard to case).
class CResourceLoader {
 public:
  explicit CResourceLoader(const void* module = nullptr) : m_hModule(module) {}

  // The blob must outlive every stream that opens it; registering a type and id again replaces
  // the earlier blob.
  static void Register(const ResourceId& type, const ResourceId& id, const void* data, size_t size);
  static void Unregister(const ResourceId& type, const ResourceId& id);

  // False with the last error set when there is no such resource.
  bool Find(const ResourceId& id, const ResourceId& type);
  const uint8_t* Lock() const { return m_pData; }
  size_t Size() const { return m_size; }
  int GetLastError() const { return m_lastError; }
  const void* GetModule() const { return m_hModule; }

  // Errors of a failed find.
  static constexpr int kTypeNotFound = 1813;
  static constexpr int kNameNotFound = 1814;

 private:
  const void* m_hModule;
  const uint8_t* m_pData = nullptr;
  size_t m_size = 0;
  int m_lastError = 0;
};

// The media I/O block kept for the custom media procedures of the audio code; the chunk walker
// updates its disk offset.
struct MediaIoInfo {
  uint32_t dwFlags = 0;
  int32_t lBufOffset = 0;
  int32_t lDiskOffset = 0;
  uint32_t adwInfo[3] = {};
};

// One RIFF chunk as the walker reports it (20 bytes in the media interface).
struct RiffChunkInfo {
  uint32_t ckid = 0;
  uint32_t cksize = 0;
  uint32_t fccType = 0;
  uint32_t dwDataOffset = 0;
  uint32_t dwFlags = 0;
};

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
constexpr unsigned kRiffFindChunk = 0x10;
constexpr unsigned kRiffFindRiff = 0x20;
constexpr unsigned kRiffFindList = 0x40;
constexpr int kRiffChunkNotFound = 265;

class CAppFile : public CFile {
 public:
  enum Mode { kDisk = 0, kSubfile = 1, kImport = 2, kSubfileOrDisk = 3, kResource = 4 };
  // The modification time reported for a sub-file that never had one: 1999-12-29 06:00:00 UTC.
  static constexpr int64_t kUndatedSubfileTime = 0x3869A360;

  CAppFile();
  ~CAppFile() override;

  BOOL OpenInCourse(CPmtFile* pmt, const std::string& name, unsigned flags, CFileException* error = nullptr);
  BOOL OpenInCourse(CPmtFile* pmt, const char* name, unsigned flags, CFileException* error = nullptr);
  bool Open(const std::string& name, unsigned flags, CFileException* error = nullptr) override;
  BOOL OpenByMode(CCorvaneView* view, const std::string& name, unsigned flags, CFileException* error = nullptr);
  BOOL OpenResource(const ResourceId& id, const ResourceId& type, unsigned flags, CFileException* error = nullptr);

  size_t Read(void* buffer, size_t count) override;
  // Writes to a disk file; on a sub-file stores nothing. The result is count either way.
  size_t Write(const void* buffer, size_t count) override;
  // The new position. A resource seek out of range throws CFileException.
  int64_t Seek(int64_t offset, int origin) override;
  uint64_t GetPosition() const override;
  uint64_t GetLength() const override;
  using CFile::GetStatus;
  bool GetStatus(CFileStatus& status) const override;
  int64_t GetModificationTime() const;
  void SetModificationTime(int64_t time);
  void Close() override;

  // The next line without its trailing carriage returns and line feeds; a last line without a
  // line feed counts. False at the end of the data.
  BOOL ReadLine(std::string& line);
  // Writes text with every "\n" turned into "\r\n".
  void WriteString(const std::string& text);

  BOOL ImportDiskFile(CPmtFile* pmt, const std::string& diskPath, const char* subfileName);
  static BOOL CopyFile(CPmtFile* pmt, const std::string& source, int sourceMode, const std::string& destination,
                       int destinationMode);
  static BOOL SubfileExists(CPmtFile* pmt, const std::string& name);

  // RIFF chunk walker.
  int Descend(RiffChunkInfo* chunk, const RiffChunkInfo* parent, unsigned flags);
  int Ascend(RiffChunkInfo* chunk, unsigned flags);
  size_t ReadChunkData(void* buffer, size_t count) { return Read(buffer, count); }
  BOOL RiffOpen();
  int RiffClose();
  // Why the last Descend found nothing, when the file is damaged rather than simply without the
  // chunk: where a chunk header is cut short or a chunk's size runs past the end of the file, as
  // corvane::DamageWhere gives it. Empty after a find and after a walk that ended cleanly.
  const std::string& RiffDamage() const { return m_riffDamage; }

  int GetMode() const { return m_mode; }
  void SetMode(int mode) { m_mode = mode; }
  BOOL GetLock() const { return m_bLock; }
  void SetLock(BOOL lock) { m_bLock = lock; }
  CPmtSubfile* GetSubfile() const { return m_pSubfile.get(); }
  const std::string& GetLastName() const { return m_strLastName; }
  const std::string& GetResourceName() const { return m_strResourceName; }
  bool IsResource() const { return m_pResourceLoader != nullptr; }
  MediaIoInfo& GetMediaIoInfo() { return m_mmioinfo; }

  // How OpenByMode finds the course file of a view's document; set by the view layer.
  using ViewCourseResolver = std::function<CPmtFile*(CCorvaneView*)>;
  static void SetViewCourseResolver(ViewCourseResolver resolver);

 private:
  // Opens a disk file that a course text names (platform::FileNameCandidates); a write or create
  // takes the name as it is.
  bool OpenNamedOnDisk(const std::string& name, unsigned flags, CFileException* error);
  // The store below the line buffer.
  size_t ReadStore(void* buffer, size_t count);
  int64_t SeekStore(int64_t offset, int origin);
  uint64_t StorePosition() const;
  // Hands read-ahead bytes back to the store before anything that depends on its position.
  void DropReadAhead();
  void CloseStores();

  MediaIoInfo m_mmioinfo;
  std::string m_riffDamage;
  const void* m_hResourceModule = nullptr;
  std::unique_ptr<CResourceLoader> m_pResourceLoader;
  const uint8_t* m_pResourceData = nullptr;
  size_t m_resourceSize = 0;
  size_t m_resourcePos = 0;
  std::string m_strResourceName;
  std::string m_strLastName;
  BOOL m_bLock = 1;  // kept for callers that set it; streams share nothing that needs a lock
  int m_mode = kSubfileOrDisk;
  std::unique_ptr<CPmtSubfile> m_pSubfile;
  CLineBuffer m_lines;
};
