/*
 * Sends media-control commands from device objects to one driver shared by the process. The public
 * methods fill an MciParams and pass it to CMciDevice::SendCommand, which adds the device id,
 * records a failure and may show it. A successful open stores the id the driver gave, and later
 * commands go to that id. CMciSequencer also publishes its id in a static member that GetOpenId
 * reads.
 */
#include "media/MidiSequencer.h"

#include "platform/MessageBox.h"

namespace media {
namespace {
CMciDriver* g_driver = nullptr;
std::function<void()> g_beep;
}  // namespace

void SetMciDriver(CMciDriver* driver) { g_driver = driver; }
CMciDriver* GetMciDriver() { return g_driver; }
void SetMciBeep(std::function<void()> beep) { g_beep = std::move(beep); }

uint16_t CMciSequencer::s_openId = 0;

// Only a failure touches m_dwLastError, so after a success it still holds the previous error; the
// return value tells how this command went.
uint32_t CMciDevice::SendCommand(uint32_t command, uint32_t flags, MciParams& params) {
  const uint32_t result = g_driver ? g_driver->SendCommand(m_wDeviceID, command, flags, params) : kMciErrCannotLoadDriver;
  if (result != 0) {
    m_dwLastError = result;
    if (m_bReportErrors == 1) ShowError(result);
  }
  return result;
}

void CMciDevice::ShowError(uint32_t error) {
  if (g_beep) g_beep();
  std::string text = g_driver ? g_driver->ErrorText(error) : std::string();
  // The driver's text is cut to 256 characters. An empty text, or no driver at all, becomes
  // "Unknown Error".
  if (text.size() > 256) text.resize(256);
  platform::ShowMessageBox({"MCI Error", text.empty() ? "Unknown Error" : text, platform::kMbIconExclamation, 0});
}

uint32_t CMciDevice::Open(const char* name, BOOL shareable) {
  MciParams p;
  p.element = name ? name : "";
  const uint32_t result = SendCommand(kMciOpen, kMciOpenType | kMciWait | (shareable ? kMciOpenShareable : 0), p);
  // The id is taken only on success, so a failed open leaves the former one in place.
  if (result == 0) m_wDeviceID = p.deviceId;
  return result;
}

uint32_t CMciDevice::OpenByTypeId(uint32_t typeId, BOOL shareable) {
  MciParams p;
  p.deviceType = typeId;
  const uint32_t result =
      SendCommand(kMciOpen, kMciOpenType | kMciOpenTypeId | kMciWait | (shareable ? kMciOpenShareable : 0), p);
  if (result == 0) m_wDeviceID = p.deviceId;
  return result;
}

uint32_t CMciDevice::Close() {
  MciParams p;
  p.callback = m_callback;
  return SendCommand(kMciClose, 0, p);
}

// A failed query also gives 0, so a 0 does not show by itself that the device answered.
uint32_t CMciDevice::GetStatus(uint32_t item) {
  MciParams p;
  p.item = item;
  return SendCommand(kMciStatus, kMciStatusItem, p) == 0 ? p.value : 0;
}

uint32_t CMciDevice::GetMode() { return GetStatus(kMciStatusMode); }

uint32_t CMciDevice::GetInfo(uint32_t flags, std::string& text) {
  MciParams p;
  const uint32_t result = SendCommand(kMciInfo, flags, p);
  text = p.text;
  return result;
}

uint32_t CMciSequencer::Open(const char* file, BOOL shareable) {
  MciParams p;
  p.element = file ? file : "";
  p.deviceType = kMciDevtypeSequencer;
  const uint32_t flags =
      kMciOpenType | kMciOpenTypeId | kMciOpenElement | kMciWait | (shareable ? kMciOpenShareable : 0);
  const uint32_t result = SendCommand(kMciOpen, flags, p);
  if (result == 0) {
    m_wDeviceID = p.deviceId;
    s_openId = p.deviceId;
  }
  return result;
}

// Without an open device this returns 0 and sends nothing, so a second call has no effect. The
// member id is cleared after the command because CMciDevice::Close still sends it; both ids end up
// 0 even if the driver reports an error.
uint32_t CMciSequencer::Close() {
  if (m_wDeviceID == 0) return 0;
  s_openId = 0;
  const uint32_t result = CMciDevice::Close();
  m_wDeviceID = 0;
  return result;
}

uint32_t CMciSequencer::SetTimeFormat(uint32_t format) {
  MciParams p;
  p.timeFormat = format;
  return SendCommand(kMciSet, kMciSetTimeFormat, p);
}

// The flag and the callback go together: without notify the driver gets neither.
uint32_t CMciSequencer::Play(BOOL notify) {
  MciParams p;
  if (notify) p.callback = m_callback;
  return SendCommand(kMciPlay, notify ? kMciNotify : 0, p);
}

uint32_t CMciSequencer::Stop() {
  MciParams p;
  return SendCommand(kMciStop, 0, p);
}

uint32_t CMciSequencer::SeekToStart(BOOL notify) {
  MciParams p;
  if (notify) p.callback = m_callback;
  return SendCommand(kMciSeek, kMciSeekToStart | (notify ? kMciNotify : 0), p);
}

uint16_t CMciSequencer::GetOpenId() { return s_openId; }

}  // namespace media
