/*
 * Keeps a table of I/O procedures by four-character code and the slots they serve. The installer
 * registers a procedure for each of the first slots, and MCIIOBuffer claims a slot and builds
 * element names whose extension is that slot's code. OpenIoElement finds the procedure by the
 * extension and hands it the open request; reads, seeks and the close then go through
 * DispatchIoRequest to the slot's stream. The table, the claiming and the dispatch share one lock.
 */
#include "media/RiffIoSlots.h"

#include <map>
#include <mutex>

#include "foundation/AppMessageBox.h"
#include "foundation/Numbers.h"
#include "foundation/TraceChannel.h"

namespace media {
namespace {

constexpr uint32_t kMsgIo = 106500;

// Recursive, so that a thread already inside a request can make another one without blocking
// itself.
std::recursive_mutex g_lock;
IoSlot g_slots[kIoSlotCount];
// Made before main and gone after every start-up object, which removes its procedures at exit.
std::map<uint32_t, IoProcedure> g_procedures;
std::map<uint32_t, IoProcedure>& Procedures() { return g_procedures; }
// Calls in progress and re-entries of the traced procedures (slots 0 to 2).
int g_inProgress = 0;
int g_reentries = 0;

// Takes at most three characters and leaves the rest blank: "000" becomes "000 ", and "wave" would
// become "wav ". Letter case is kept, so it counts in the lookup.
uint32_t FourCC(const std::string& code) {
  char c[4] = {' ', ' ', ' ', ' '};
  for (size_t i = 0; i < 3 && i < code.size(); ++i) c[i] = code[i];
  return MakeFourCC(c[0], c[1], c[2], c[3]);
}

int32_t Traced(int slot, MediaIoInfo* info, uint32_t request, intptr_t p1, intptr_t p2) {
  Trace("IO%d:Start [%i]", slot, g_inProgress);
  // Raised before the dispatch and lowered after it, so a request that arrives while another is in
  // progress sees more than 1 and counts as a re-entry.
  if (++g_inProgress > 1) {
    ++g_reentries;
    Trace("Reenant ---------------- ***");
  }
  const int32_t result = DispatchIoRequest(slot, info, request, p1, p2);
  --g_inProgress;
  Trace("IO%d:Out", slot);
  return result;
}

}  // namespace

bool InstallIoProcedure(uint32_t fourcc, IoProcedure procedure) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  // An empty procedure is refused, and emplace leaves an existing entry alone: a second procedure
  // for the same code gets false and the first one stays.
  return procedure && Procedures().emplace(fourcc, std::move(procedure)).second;
}

bool RemoveIoProcedure(uint32_t fourcc) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return Procedures().erase(fourcc) == 1;
}

bool HasIoProcedure(uint32_t fourcc) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return Procedures().count(fourcc) == 1;
}

int32_t OpenIoElement(const std::string& element, MediaIoInfo& info) {
  // The member is cut off before the dot is looked for. In "000.000+sound.wav" the path is
  // "000.000" and the extension "000"; searched whole, the name would give "wav". Without a plus
  // the whole name is the path.
  const size_t plus = element.find('+');
  const std::string path = element.substr(0, plus);
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return kMmioFileNotFound;
  IoProcedure procedure;
  {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    auto it = Procedures().find(FourCC(path.substr(dot + 1)));
    if (it == Procedures().end()) return kMmioFileNotFound;
    // Copied under the lock and called after its release, so the call keeps a valid procedure even
    // if the entry is removed meanwhile.
    procedure = it->second;
  }
  return procedure(&info, kMmioOpen, reinterpret_cast<intptr_t>(element.c_str()), 0);
}

// The index must lie between 0 and kIoSlotCount - 1; it is not checked here.
const IoSlot& GetIoSlot(int slot) { return g_slots[slot]; }

uint32_t IoSlotFourCC(int slot) { return FourCC(NumberToCode32(slot, 3)); }

int32_t DispatchIoRequest(int slot, MediaIoInfo* info, uint32_t request, intptr_t p1, intptr_t p2) {
  if (slot < 0 || slot >= kIoSlotCount) return -1;
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  IoSlot& s = g_slots[slot];
  if (!s.claimed) {
    s.lastResult = -1;
    --s.pending;
    return -1;
  }
  int32_t result = -1;
  switch (request) {
    case kMmioRead: {
      auto* buffer = reinterpret_cast<void*>(p1);
      if (info && buffer && p2 > 0 && s.stream) {
        result = static_cast<int32_t>(s.stream->Read(buffer, static_cast<size_t>(p2)));
        // Advances by the bytes really read, which may be fewer than asked for near the end of the
        // member.
        s.position += result;
        info->lDiskOffset = s.position;
        info->adwInfo[0] = static_cast<uint32_t>(result);
      }
      break;
    }
    case kMmioSeek:
      // For a seek p1 is the offset and p2 the origin: 0 start, 1 current position, 2 end. Other
      // origins leave the result at -1.
      if (info && s.stream && p2 >= 0 && p2 <= 2) {
        try {
          result = static_cast<int32_t>(s.stream->Seek(static_cast<int64_t>(p1), static_cast<int>(p2)));
        } catch (...) {
          result = -1;
        }
        s.position = result;
        info->lDiskOffset = result;
        info->adwInfo[0] = static_cast<uint32_t>(result);
      }
      break;
    case kMmioOpen: {
      // A second open of an open slot succeeds without touching its member or position, and a
      // request to delete is answered with success but deletes nothing.
      if (s.streamOpen || (info && (info->dwFlags & kMmioFlagDelete))) {
        result = 0;
        break;
      }
      const char* name = reinterpret_cast<const char*>(p1);
      if (!info || !name) break;
      const std::string element(name);
      const size_t plus = element.find('+');
      s.member = plus == std::string::npos ? element : element.substr(plus + 1);
      if (!s.stream) s.stream = std::make_unique<CAppFile>();
      s.stream->SetMode(CAppFile::kSubfileOrDisk);
      unsigned mode = CFile::modeRead;
      if (info->dwFlags & kMmioFlagCreate) mode |= CFile::modeCreate;
      if (info->dwFlags & (kMmioFlagWrite | kMmioFlagReadWrite)) mode |= CFile::modeReadWrite;
      s.streamOpen = s.stream->OpenInCourse(s.course, s.member, mode) ? 1 : 0;
      s.position = 0;
      // Dropping the stream after a failed open makes later reads and seeks fail on their stream
      // test.
      if (!s.streamOpen) s.stream.reset();
      info->lDiskOffset = 0;
      result = s.streamOpen ? 0 : -1;
      info->adwInfo[0] = static_cast<uint32_t>(result);
      break;
    }
    case kMmioClose:
      if (s.streamOpen && info && s.stream) {
        s.stream->Close();
        s.stream.reset();
        s.streamOpen = 0;
        s.position = 0;
        info->lDiskOffset = 0;
        info->adwInfo[0] = 0;
        result = 0;
      }
      break;
    case kMmioRename: result = kMmioFileNotFound; break;
    default: break;  // writing and flushing are not offered
  }
  s.lastResult = result;
  --s.pending;
  return result;
}

CIoSlotsInstaller::CIoSlotsInstaller() {
  for (int i = 0; i < kIoSlotCount; ++i) {
    IoSlot& s = g_slots[i];
    s.stream.reset();
    s.course = nullptr;
    s.streamOpen = s.claimed = s.installed = s.position = s.pending = 0;
    s.member.clear();
    s.code = NumberToCode32(i, 3) + " ";
    // The slots from kIoProcedureCount on are reset and get a code but no procedure, so opening an
    // element by such a code ends in kMmioFileNotFound.
    if (i >= kIoProcedureCount) continue;
    // The slot number is captured by value, which ties each procedure to its own slot after the
    // loop has moved on.
    IoProcedure procedure = [i](MediaIoInfo* info, uint32_t request, intptr_t p1, intptr_t p2) {
      return i < 3 ? Traced(i, info, request, p1, p2) : DispatchIoRequest(i, info, request, p1, p2);
    };
    // When the code is already taken, installed stays 0 and the destructor leaves that entry
    // alone.
    if (InstallIoProcedure(IoSlotFourCC(i), std::move(procedure)))
      s.installed = 1;
    else
      AppMessageBoxF(kMsgIo + 1, platform::kMbIconStop, "Can't install MCI-IO Proc #%u", static_cast<unsigned>(i));
  }
}

CIoSlotsInstaller::~CIoSlotsInstaller() {
  for (int i = kIoSlotCount - 1; i >= 0; --i) {
    IoSlot& s = g_slots[i];
    if (s.installed) {
      s.installed = 0;
      // The procedure leaves the table before its stream is closed, so no new lookup can find a
      // slot that is being taken down.
      RemoveIoProcedure(IoSlotFourCC(i));
    }
    if (s.stream) s.stream->Close();
    s.stream.reset();
    s.course = nullptr;
    s.streamOpen = s.claimed = s.position = 0;
  }
}

MCIIOBuffer::~MCIIOBuffer() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (m_iThisBuf >= 0 && m_iThisBuf < kIoSlotCount) {
    IoSlot& s = g_slots[m_iThisBuf];
    // The installer may have gone first and cleared the slot; then there is nothing left to
    // release.
    if (s.claimed) {
      if (s.streamOpen && s.stream) s.stream->Close();
      s.stream.reset();
      s.streamOpen = 0;
      s.claimed = 0;
    }
    m_iThisBuf = -1;
  } else if (m_iThisBuf != -1) {
    AppMessageBox(kMsgIo + 2, "~MCIIOBuffer: iThisBuf out of range.", platform::kMbOk);
  }
}

int MCIIOBuffer::Open(CPmtFile* course) {
  if (m_iThisBuf >= 0) {
    AppMessageBox(kMsgIo + 3, "MCI IO Buffer is already open.", platform::kMbIconStop);
    return m_iThisBuf;
  }
  // Search and claim happen under one lock, so two threads cannot take the same slot.
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  for (int i = 0; i < kIoSlotCount; ++i) {
    if (g_slots[i].claimed) continue;
    g_slots[i].claimed = 1;
    g_slots[i].course = course;
    m_iThisBuf = i;
    m_prefix = NumberToCode32(i, 3) + "+";
    return i;
  }
  return -1;
}

// Needs a claimed slot. For slot 0 and "sound.wav" the code, a dot and the prefix "000+" give
// "000.000+sound.wav"; the part between dot and plus picks the procedure.
std::string MCIIOBuffer::GetElementName(const std::string& member) const {
  return GetCode() + "." + m_prefix + member;
}

std::string MCIIOBuffer::GetCode() const {
  return m_iThisBuf >= 0 ? NumberToCode32(m_iThisBuf, 3) : std::string();
}

}  // namespace media
