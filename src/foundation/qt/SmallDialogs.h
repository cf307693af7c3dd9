#pragma once
// Small skinned dialogs for one narrow job each: an alert, a number, a text, a password change,
// the save-before-closing question and a hotspot listing; and the plain tool-bar chooser.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/Rect.h"
#include "foundation/qt/AppDialog.h"

class CGroupFrame;

// "Device is Busy." with OK (template 228).
class CAlertDlg : public CAppDialog {
 public:
  explicit CAlertDlg(QWidget* parent);
};

// A whole number within a range (template 231). The caller puts the start value in m_result and
// reads it there after OK; a value outside the range is refused with a message and the dialog
// stays open.
class CEditNumberDlg : public CAppDialog {
 public:
  explicit CEditNumberDlg(QWidget* parent);

  int32_t m_value = 0;
  int32_t m_minimum = -1;
  int32_t m_maximum = std::numeric_limits<int32_t>::max();
  int32_t m_result = 0;
  std::string m_title = "Edit Number";

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnOK() override;
};

// A text (template 193); the caption is the title when one is given.
class CEditTextDlg : public CAppDialog {
 public:
  explicit CEditTextDlg(QWidget* parent);

  std::string m_text;
  std::string m_title;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// A password change (template 293): the current password must match, by its check value in
// check-value mode (m_mode 1) or by its text otherwise, and the new one must be typed twice.
class CChangePasswordDlg : public CAppDialog {
 public:
  static constexpr int kMaxPassword = 32;
  static constexpr int kCheckValueMode = 1;

  explicit CChangePasswordDlg(QWidget* parent);

  std::string m_storedPassword;
  std::string m_newPassword;      // the result
  uint32_t m_checkValue = 0;      // of the stored password; the new one's after OK
  int m_mode = 0;
  int m_verified = 0;

  // The check value of a password: the chunk checksum of its characters from 0xFFFFFFFF.
  static uint32_t CheckValueOf(const std::string& password);

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnOK() override;

 private:
  std::string m_current, m_new, m_confirm;
};

// Whether to save before closing (template 239): Yes and No both end with OK ("No" sets m_no),
// after taking the two check boxes; Cancel ends with Cancel.
class CSaveBeforeClosingDlg : public CAppDialog {
 public:
  explicit CSaveBeforeClosingDlg(QWidget* parent);
  CGroupFrame* Group() const;

  int m_no = 0;
  int m_compressCourse = 0;
  int m_prepareScoringTables = 0;

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnCommand(int id, int code) override;
};

// Which tool bars show (template 251); a plain dialog.
class CToolBarsDlg : public CTemplateDialog {
 public:
  explicit CToolBarsDlg(QWidget* parent);

  int m_main = 0;
  int m_questions = 0;
  int m_insert = 0;
  int m_text = 0;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
};

// One hotspot of an image as the listing sees it: its number and its vertices.
struct HotspotOutline {
  uint32_t number = 0;
  std::vector<CPoint> vertices;
};

// Lists hotspots, one line each: "<number>: (x, y), (x, y), ..." (template 209).
class CDumpHotspotDlg : public CAppDialog {
 public:
  explicit CDumpHotspotDlg(QWidget* parent);

  const std::vector<HotspotOutline>* m_hotspots = nullptr;  // set by the caller
  int m_current = -1;

  static std::string DumpLine(const HotspotOutline& hotspot);

 protected:
  BOOL OnInitDialog() override;
};
