#pragma once
// Media I/O procedures: ten procedures, registered with the process's media file services at
// start-up, through which a media device could read a member of the open course by an element
// name ("000.000+member"). A caller would claim one of 25 slots with MCIIOBuffer; nothing in
// this system does, so every request that reaches a procedure finds its slot unclaimed and
// fails.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "storage/AppFile.h"

class CPmtFile;

namespace media {

inline constexpr int kIoSlotCount = 25;
inline constexpr int kIoProcedureCount = 10;

// Requests and open flags of the media file services.
enum : uint32_t { kMmioRead = 0, kMmioWrite = 1, kMmioSeek = 2, kMmioOpen = 3, kMmioClose = 4, kMmioRename = 6 };
enum : uint32_t { kMmioFlagWrite = 0x1, kMmioFlagReadWrite = 0x2, kMmioFlagCreate = 0x1000, kMmioFlagDelete = 0x200 };
// The services' "file not found".
inline constexpr int32_t kMmioFileNotFound = 257;

// An I/O procedure: the information block, the request and its two parameters.
using IoProcedure = std::function<int32_t(MediaIoInfo* info, uint32_t request, intptr_t p1, intptr_t p2)>;

// The media file services' table of installed procedures, by four-character code.
bool InstallIoProcedure(uint32_t fourcc, IoProcedure procedure);
bool RemoveIoProcedure(uint32_t fourcc);
bool HasIoProcedure(uint32_t fourcc);
// Opens an element name through the procedure its extension names: the request's result, or
// kMmioFileNotFound when no procedure has that code.
int32_t OpenIoElement(const std::string& element, MediaIoInfo& info);

struct IoSlot {
  std::unique_ptr<CAppFile> stream;
  CPmtFile* course = nullptr;
  std::string member;
  int streamOpen = 0;
  int claimed = 0;
  std::string code;
  int installed = 0;
  int position = 0;
  int32_t lastResult = 0;
  int pending = 0;
};
const IoSlot& GetIoSlot(int slot);
// The four-character code of a slot's procedure: its code and a blank.
uint32_t IoSlotFourCC(int slot);

// The dispatcher every procedure hands its request to.
int32_t DispatchIoRequest(int slot, MediaIoInfo* info, uint32_t request, intptr_t p1, intptr_t p2);

// Installs the procedures on construction and removes them on destruction.
class CIoSlotsInstaller {
 public:
  CIoSlotsInstaller();
  ~CIoSlotsInstaller();
  CIoSlotsInstaller(const CIoSlotsInstaller&) = delete;
  CIoSlotsInstaller& operator=(const CIoSlotsInstaller&) = delete;
};

class MCIIOBuffer {
 public:
  virtual ~MCIIOBuffer();
  // Claims the first free slot: its index, or -1 when all are claimed.
  int Open(CPmtFile* course);
  std::string GetElementName(const std::string& member) const;
  std::string GetCode() const;
  int GetIndex() const { return m_iThisBuf; }

 private:
  int m_iThisBuf = -1;
  std::string m_prefix;
};

}  // namespace media
