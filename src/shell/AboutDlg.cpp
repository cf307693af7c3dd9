#include "shell/AboutDlg.h"

#include <QDir>
#include <QLabel>
#include <QStorageInfo>

#include "foundation/AppMessageBox.h"
#include "foundation/RunExternal.h"
#include "platform/qt/Convert.h"
#include "resources/AboutIds.h"
#include "resources/Resource.h"

namespace {
// Readable on the skin, where the static texts are white.
const QColor kLinkColour(0x9F, 0xD8, 0xFF);
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : CAppDialog(IDD, parent) {}

BOOL CAboutDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  SetDlgItemText(res::IDC_ABOUT_VERSION, "Version " + GetProgramVersion());
  SetDlgItemText(res::IDC_ABOUT_DISK_SPACE_VALUE, DiskSpaceText(DiskSpaceFree()));
  if (QLabel* link = Link()) {
    // The template's text is the address; the control shows it as a link that takes clicks.
    const QString address = link->text();
    link->setProperty("address", address);
    link->setTextFormat(Qt::RichText);
    link->setText(QStringLiteral("<a href=\"%1\" style=\"color:%2\">%1</a>")
                      .arg(address.toHtmlEscaped(), kLinkColour.name()));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    link->setCursor(Qt::PointingHandCursor);
    QObject::connect(link, &QLabel::linkActivated, this, [this] { OnLinkClicked(); });
  }
  return 1;
}

int64_t CAboutDlg::DiskSpaceFree() {
  // Where the learner's profile and scores go: the home folder's file system.
  const QStorageInfo storage(QDir::homePath());
  return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

std::string CAboutDlg::DiskSpaceText(int64_t bytes) {
  if (bytes < 0) return "Unknown";
  // Whole megabytes with thousands separated, as the memory line's neighbours read.
  const std::string digits = std::to_string(bytes / (1024 * 1024));
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  text += " MB free";
  return text;
}

std::string CAboutDlg::VersionText() const { return GetDlgItemText(res::IDC_ABOUT_VERSION); }

QLabel* CAboutDlg::Link() const { return Item<QLabel>(res::IDC_ABOUT_LINK); }

std::string CAboutDlg::LinkAddress() const {
  const QLabel* link = Link();
  if (!link) return {};
  const QVariant address = link->property("address");
  return platform::ToCp1252(address.isValid() ? address.toString() : link->text());
}

void CAboutDlg::OnLinkClicked() {
  const std::string address = LinkAddress();
  if (!address.empty()) RunExternal(address.c_str(), 0);
}
