#pragma once
// The Audio Playback dialog (template 198): plays one wave file with a hidden wave player and
// shows its format, a position bar and two volume sliders. The Audio Settings dialog (template
// 200): the wave output devices and the formats the chosen one plays.
#include <string>

#include "foundation/qt/AppDialog.h"
#include "media/Wave.h"

class CPmtFile;

namespace media {

class CAudioPlaybackDlg : public CAppDialog {
 public:
  static constexpr int kPollTimer = 1;
  static constexpr int kPollMs = 250;

  CAudioPlaybackDlg(QWidget* parent, const std::string& fileName);
  ~CAudioPlaybackDlg() override;
  void SetCourse(CPmtFile* course) { m_pCourse = course; }

  CWave& Player() { return m_wave; }
  // What the timer does: volumes from the sliders, the position bar, the buttons once playback
  // has ended.
  void Update();

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;
  void OnTimer(int id) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void Enable(int id, bool enable);
  void OnPlay();
  void OnStop();
  void Shutdown();

  std::string m_fileName;
  CPmtFile* m_pCourse = nullptr;
  CWave m_wave;
  int m_nTimer = 0;
  int m_bStopped = 1;
};

class CAudioSettingsDlg : public CAppDialog {
 public:
  explicit CAudioSettingsDlg(QWidget* parent);
  // Shows the formats of the device chosen in the list.
  void ShowDeviceFormats();

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;

 private:
  int m_nLastDevice = -1;
  uint32_t m_dwFormats = 0;
};

}  // namespace media
