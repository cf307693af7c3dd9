#pragma once
// The About box: the skinned dialog of template 178 with the program's version, the edition, the
// memory and disk-space lines, and a link to the maker's web site.
#include <cstdint>
#include <string>

#include "foundation/qt/AppDialog.h"

class QLabel;

class CAboutDlg : public CAppDialog {
 public:
  enum { IDD = 178 };
  explicit CAboutDlg(QWidget* parent = nullptr);

  std::string VersionText() const;
  // The address the link control opens.
  std::string LinkAddress() const;
  QLabel* Link() const;
  // The link's click: the address goes to the desktop's opener.
  void OnLinkClicked();
  // Bytes free to the learner on the home folder's file system; -1 when it cannot be read.
  static int64_t DiskSpaceFree();
  // The disk-space line's value: "12,345 MB free" (whole megabytes), "Unknown" below 0.
  static std::string DiskSpaceText(int64_t bytes);

 protected:
  // The dialog framework's initialisation, then the running program's version and free space.
  BOOL OnInitDialog() override;
};
