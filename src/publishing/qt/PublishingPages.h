#pragma once
// The property pages of publishing: where a course goes (a folder or CD-ROM, an FTP site, an
// e-mail, the web publishing wizard's build folder), the Advanced page's HTML file name, and the
// course's META tags. Each page only keeps its values for the sheet that shows it; the player has
// no such sheet, so nothing opens them.
#include <QComboBox>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qt/AppPropertyPage.h"

class CAppListCtrl;

namespace publishing {

// "Network / CD-ROM".
class CPageDestExe : public CAppPropertyPage {
 public:
  CPageDestExe();
  int m_nSingleFileExe = 0;
  std::string m_strDestination;
  int m_nHtml = 0;

 protected:
  bool DoDataExchange(bool save) override;
};

// "Internet".
class CPageDestFtp : public CAppPropertyPage {
 public:
  CPageDestFtp();
  std::string m_strFtpAddress;
  std::string m_strPassword;
  std::string m_strUser;
  int m_nSingleFileExe = 0;
  std::string m_strProxy;
  int m_nHtml = 0;

 protected:
  bool DoDataExchange(bool save) override;
};

// "E-Mail". Its server list offers the page's server and those of the desktop's mail programs.
class CPageDestEmail : public CAppPropertyPage {
 public:
  static constexpr int kServerMax = 256;
  CPageDestEmail();
  QComboBox* ServerList() const;
  int m_nSingleFileExe = 0;
  std::string m_strRecipient;
  std::string m_strSmtpPassword;
  std::string m_strSender;
  std::string m_strSmtpServer;

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool save) override;
};

// "Web Publishing Wizard".
class CPageDestWeb : public CAppPropertyPage {
 public:
  static constexpr int kFolderMax = 255;
  CPageDestWeb();
  int m_nHtml = 0;
  int m_nSingleFileExe = 0;
  std::string m_strBuildDirectory;

 protected:
  bool DoDataExchange(bool save) override;
};

// "Advanced": the published page's file name; empty means the default name.
class CPageAdvanced : public CAppPropertyPage {
 public:
  static constexpr int kNameMax = 255;
  static constexpr const char* kInvalidNameText = "Invalid html file name.";
  CPageAdvanced();
  // Refuses a name holding a blank (the page stays), else leaves as any page does.
  BOOL OnKillActive() override;
  std::string m_strHtmlFileName;

 protected:
  bool DoDataExchange(bool save) override;
};

// "HTML": the META tags of the course's pages. Each row is type ("Name" or "HTTP-EQUIV"), name and
// content joined by the character 127, the form the course settings keep their tags in.
class CPageCourseHtml : public CAppPropertyPage {
 public:
  static constexpr char kRowSeparator = '\x7f';
  CPageCourseHtml();
  CAppListCtrl* List() const;
  void OnAdd();
  void OnDelete();
  // A click in the list: Delete becomes available.
  void OnListClick();
  // The list's rows become the meta rows.
  void OnOK() override;

  std::vector<std::string> m_metaRows;
  std::string m_strTagName;
  int m_nTagType = 0;  // 0 "Name", 1 "HTTP-Equiv"
  std::string m_strContent;

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;
  bool DoDataExchange(bool save) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EnableAdd();
  bool m_bShowing = false;
};

}  // namespace publishing
