#pragma once
// The About box.
#include <QDialog>

#include "platform/qt/WindowBase.h"

class QLabel;

class CAboutDlg : public platform::WindowBase<QDialog> {
 public:
  enum { IDD = 178, IDC_VERSION = 2108 };
  explicit CAboutDlg(QWidget* parent = nullptr);
  // Puts the running program's version into the version text.
  void OnInitDialog();
  QString VersionText() const;

 private:
  QLabel* m_version;
};
