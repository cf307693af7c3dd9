#pragma once
// MIDI playback through media-control commands: a plain device wrapper that sends commands to
// the device it opened and reports failures, and the sequencer that opens a MIDI file and
// records itself as the one open sequencer of the process. The commands go to a driver (the
// synthesizer of MidiSynthDriver, or a fake in tests).
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Bool.h"

namespace media {

// Commands, flags, notification codes and errors, numbered as the platform's media-control
// interface numbers them.
inline constexpr uint32_t kMciOpen = 0x0803;
inline constexpr uint32_t kMciClose = 0x0804;
inline constexpr uint32_t kMciPlay = 0x0806;
inline constexpr uint32_t kMciSeek = 0x0807;
inline constexpr uint32_t kMciStop = 0x0808;
inline constexpr uint32_t kMciInfo = 0x080A;
inline constexpr uint32_t kMciSet = 0x080D;
inline constexpr uint32_t kMciStatus = 0x0814;
inline constexpr uint32_t kMciNotify = 0x1;
inline constexpr uint32_t kMciWait = 0x2;
inline constexpr uint32_t kMciOpenShareable = 0x100;
inline constexpr uint32_t kMciOpenElement = 0x200;
inline constexpr uint32_t kMciOpenTypeId = 0x1000;
inline constexpr uint32_t kMciOpenType = 0x2000;
inline constexpr uint32_t kMciSeekToStart = 0x100;
inline constexpr uint32_t kMciSetTimeFormat = 0x400;
inline constexpr uint32_t kMciStatusItem = 0x100;
inline constexpr uint32_t kMciNotifySuccessful = 1;
inline constexpr uint32_t kMciNotifySuperseded = 2;
inline constexpr uint32_t kMciNotifyAborted = 4;
inline constexpr uint32_t kMciNotifyFailure = 8;
inline constexpr uint32_t kMciStatusMode = 4;
inline constexpr uint32_t kMciStatusCurrentTrack = 8;
inline constexpr uint32_t kMciFormatMilliseconds = 0;
inline constexpr uint32_t kMciDevtypeSequencer = 523;
inline constexpr uint32_t kMciErrInvalidDeviceId = 257;
inline constexpr uint32_t kMciErrCannotLoadDriver = 266;
inline constexpr uint32_t kMciErrFileNotFound = 275;
inline constexpr uint32_t kMciErrInvalidFile = 296;
inline constexpr uint32_t kMciErrUnsupportedFunction = 274;

// Where a device's end notification goes; called from any thread.
using MciNotify = std::function<void(uint32_t code)>;

struct MciParams {
  std::string element;
  uint32_t deviceType = 0;
  uint16_t deviceId = 0;  // set by a successful open
  uint32_t timeFormat = 0;
  uint32_t item = 0;
  uint32_t value = 0;  // a status result
  std::string text;    // an information result
  MciNotify callback;
};

class CMciDriver {
 public:
  virtual ~CMciDriver() = default;
  // 0 or an error number.
  virtual uint32_t SendCommand(uint16_t device, uint32_t command, uint32_t flags, MciParams& params) = 0;
  // The text of an error, "" when the driver has none.
  virtual std::string ErrorText(uint32_t error) = 0;
};
// The installed driver (not owned); without one every command fails with kMciErrCannotLoadDriver.
void SetMciDriver(CMciDriver* driver);
CMciDriver* GetMciDriver();
// The warning beep before an error box; the window layer installs it.
void SetMciBeep(std::function<void()> beep);

class CMciDevice {
 public:
  virtual ~CMciDevice() = default;
  virtual uint32_t Open(const char* name, BOOL shareable);
  virtual uint32_t OpenByTypeId(uint32_t typeId, BOOL shareable);
  virtual uint32_t Close();
  virtual uint32_t GetStatus(uint32_t item);
  virtual uint32_t GetMode();
  virtual uint32_t GetInfo(uint32_t flags, std::string& text);

  void SetCallbackWindow(MciNotify callback) { m_callback = std::move(callback); }
  uint16_t GetDeviceId() const { return m_wDeviceID; }
  uint32_t GetLastError() const { return m_dwLastError; }
  void ReportErrors(BOOL report) { m_bReportErrors = report; }

 protected:
  uint32_t SendCommand(uint32_t command, uint32_t flags, MciParams& params);
  // A beep, then "MCI Error" with the device's text or "Unknown Error".
  void ShowError(uint32_t error);

  uint16_t m_wDeviceID = 0;
  MciNotify m_callback;
  uint32_t m_dwLastError = 0;
  BOOL m_bReportErrors = 0;
};

class CMciSequencer : public CMciDevice {
 public:
  static constexpr uint32_t kFormatMilliseconds = 0;
  static constexpr uint32_t kFormatSmpte24 = 4;
  static constexpr uint32_t kFormatSmpte25 = 5;
  static constexpr uint32_t kFormatSmpte30 = 6;
  static constexpr uint32_t kFormatSmpte30Drop = 7;
  static constexpr uint32_t kFormatSongPointer = 0x4001;

  // Opens the file in the sequencer; on success it is the process's open sequencer.
  uint32_t Open(const char* file, BOOL shareable) override;
  uint32_t Close() override;
  uint32_t SetTimeFormat(uint32_t format);
  uint32_t Play(BOOL notify);
  uint32_t Stop();
  uint32_t SeekToStart(BOOL notify);

  // The id of the process's open sequencer, 0 when none.
  static uint16_t GetOpenId();

 private:
  static uint16_t s_openId;
};

}  // namespace media
