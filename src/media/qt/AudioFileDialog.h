#pragma once
// The media chooser: a file dialog for media, built from a non-native QFileDialog with the
// controls of template 164 beside it: a preview of pictures and videos, trial playback of sounds
// (".MID" through the MIDI player, every other sound through the wave player; one sound at a
// time), display options, recent folders, and buttons that edit a sound or start a recorder.
#include <QFileDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/qt/AppDialog.h"

namespace images {
class CImage;
class CImageWindow;
}  // namespace images

namespace media {

class CWave;
class CMidiWnd;
class CAudioFileDialog;

// The file dialog inside the chooser: ending it tells the chooser instead of closing.
class CChooserFileDialog : public QFileDialog {
 public:
  explicit CChooserFileDialog(CAudioFileDialog& owner);
  void done(int result) override;
  // The file dialog's own OK: opens a folder it names, or accepts the chosen file.
  void AcceptSelection() { accept(); }

 private:
  CAudioFileDialog& m_owner;
};

class CAudioFileDialog : public CAppDialog {
 public:
  static constexpr int kProgressTimer = 1;
  static constexpr int kProgressMs = 100;
  static constexpr int kPreviewId = 5000;

  // kinds: media::kMediaAudio | ...; open: 1 to open, 0 to save.
  CAudioFileDialog(int32_t kinds, int open, const std::string& defaultExtension, const std::string& fileName,
                   uint32_t flags, QWidget* parent);
  ~CAudioFileDialog() override;

  // The chosen file (after OK) or the current selection.
  std::string GetPathName() const { return m_chosenPath; }
  int32_t Kinds() const { return m_kinds; }
  int32_t CurrentKind() const { return m_currentKind; }
  QFileDialog* FileDialog() const { return m_pFileDialog; }
  images::CImage* Preview() const { return m_pPreview.get(); }
  // A sound of this chooser is playing.
  bool IsPlaying() const { return m_soundOpen; }
  int32_t SoundLength() const { return m_soundLength; }

  // Options in and out.
  int m_bMaintainAspect = 0;
  int m_bAutoDisplay = 0;
  int m_bCenter = 0;
  int m_bLineArt = 0;
  int m_bLineArt2 = 0;  // the copy callers read
  int m_bTile = 0;
  int m_bStretchToFit = 0;
  int m_bPlayContinuously = 0;
  int m_bRunExternally = 0;
  int m_bNoFile = 0;  // in: 1 keeps "&Clear"; out: 1 after "&Clear"

  // The file type changed to filter n (1 for the first).
  void OnTypeChange(int filter);
  // The current kind's rule with the enable value.
  void EnableControls(bool enable);
  // A selection in the file dialog.
  void OnFileNameChange(const std::string& path);
  // The file dialog accepts a file.
  void OnFileNameOK(const std::string& path);
  void OnPlay();
  void OnStop();
  // A sound came to its end.
  void OnSoundEnded();
  void UpdateProgress();
  // "&Cancel" (and the file dialog's own cancel): stops, and ends the chooser.
  void OnCancelButton();

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;
  void OnTimer(int id) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void PlaySound();
  void OnEdit();
  void OnRecord();
  void OnZoom();
  void OnGoToFolder();
  void OnOkButton();
  void OnClear();
  void RememberFolder();
  void StopTimer();
  void ClosePreview();
  QWidget* FileDialogControl(int id) const;

  int32_t m_kinds;
  std::string m_chosenPath;
  std::string m_initialName;
  int32_t m_currentKind = 1;
  int32_t m_soundLength = 0;
  int m_nTimer = 0;
  int m_nNesting = 0;
  bool m_soundOpen = false;
  CChooserFileDialog* m_pFileDialog = nullptr;
  std::unique_ptr<images::CImage> m_pPreview;
  images::CImageWindow* m_pPreviewWindow = nullptr;
  std::unique_ptr<CWave> m_pWave;
  std::unique_ptr<CMidiWnd> m_pMidi;
};

}  // namespace media
