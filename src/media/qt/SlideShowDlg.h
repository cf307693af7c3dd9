#pragma once
// The slide-show composer "Compose Slide Show" (template 303) and its companions: "Group
// Properties" (304), "Configue Slide " (162), the remove dialog (306), "Test Dialog" (156) and
// "Choose Slide" (305). They build and exercise a slide series in memory; nothing is stored.
#include <string>
#include <vector>

#include "foundation/qt/AppDialog.h"

class QListWidget;
class CAppTreeCtrl;

namespace media {

class CSlideTracker;

class CSlideShowDlg : public CAppDialog {
 public:
  explicit CSlideShowDlg(QWidget* parent = nullptr);
  ~CSlideShowDlg() override;

  CSlideTracker* SlideWindow() const { return m_pSlides; }
  QListWidget* GroupList() const;
  QListWidget* SlideList() const;
  // The enabled states of the buttons by the series and the lists.
  void UpdateButtons();
  // The slide window showed a slide: its group and place are selected in the lists.
  void OnSlideShown(int index);
  // The series index of the slide list's selection; -1 without one.
  int SelectedSlide() const;

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;
  void OnTimer(int id) override;

 private:
  void OnAddGroup();
  void OnAddSlide();
  void OnConfigureSlide();
  void OnRemoveGroup();
  void OnRemoveSlide();
  void OnGroupSelected();
  void OnTestChoose();
  int GroupStart() const;

  CSlideTracker* m_pSlides = nullptr;
  bool m_bSelecting = false;
};

class CSlideGroupDlg : public CAppDialog {
 public:
  explicit CSlideGroupDlg(QWidget* parent = nullptr);
  int m_nMode = 0;  // 0 new group, 1 new slide, 2 change slide
  const std::vector<std::string>* m_pGroups = nullptr;
  const std::vector<std::string>* m_pSlides = nullptr;
  std::string m_strGroup, m_strSlide, m_strFile;
  uint32_t m_nTime = 0;
  void UpdateOk();

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnOK() override;
  void OnCommand(int id, int code) override;
};

class CConfigureSlideDlg : public CAppDialog {
 public:
  explicit CConfigureSlideDlg(QWidget* parent = nullptr);
  uint32_t m_nTime = 0;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
};

class CSlideRemoveDlg : public CAppDialog {
 public:
  CSlideRemoveDlg(QWidget* parent, CSlideTracker* slides);
  QListWidget* List() const;
  void OnRemove();

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;

 private:
  CSlideTracker* m_pSlides;
};

class CSlideTestDlg : public CAppDialog {
 public:
  CSlideTestDlg(QWidget* parent, CSlideTracker* slides);
  int m_nValue = 0;
  QListWidget* List() const;

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnCommand(int id, int code) override;

 private:
  CSlideTracker* m_pSlides;
};

class CChooseSlideDlg : public CAppDialog {
 public:
  CChooseSlideDlg(QWidget* parent, CSlideTracker* slides);
  std::string m_strGroup, m_strSlide;
  CAppTreeCtrl* Tree() const { return m_pTree; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CSlideTracker* m_pSlides;
  CAppTreeCtrl* m_pTree = nullptr;
};

}  // namespace media
