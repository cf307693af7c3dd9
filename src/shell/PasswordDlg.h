#pragma once
// The dialog that asks for a course's password before the course is shown.
#include <QDialog>
#include <cstdint>
#include <string>

#include "platform/qt/WindowBase.h"

class QLineEdit;
class QObject;

class CPasswordDlg : public platform::WindowBase<QDialog> {
 public:
  enum { IDD = 207, IDC_PASSWORD = 895 };
  explicit CPasswordDlg(QWidget* parent = nullptr);

  std::string m_strPassword;     // compared in plain mode
  uint32_t m_dwCheckValue = 0;   // compared in check-value mode
  int32_t m_nMode = 0;           // 1: check-value mode
  int32_t m_bAccepted = 0;       // 1 once an entry was accepted

  // The OK button: accepts a matching entry, otherwise asks "incorrect" (OK tries again,
  // Cancel gives up).
  void OnOK();
  void accept() override { OnOK(); }

 private:
  QLineEdit* m_edit;
};

// What the view does when a course asks for its password: runs the dialog in check-value mode
// and, when the learner does not get in, posts File Close to view. True when the course may be
// shown.
bool AskCoursePassword(QWidget* parent, QObject* view, uint32_t checkValue);
