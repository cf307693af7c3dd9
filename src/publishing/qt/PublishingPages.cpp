/*
 * Moves values between the publishing pages' members and their dialog controls. One DoDataExchange
 * per page serves both directions: with save set the members take the controls' contents,
 * otherwise the controls show the members. The e-mail page also fills a server list and the
 * Advanced page can refuse to be left. The HTML page edits its tags in a list control: m_metaRows
 * fills the list when the page opens and is written again in OnOK, so adding and deleting in
 * between touch the list alone.
 */
#include "publishing/qt/PublishingPages.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <algorithm>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/GroupFrame.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/Ascii.h"
#include "platform/qt/Convert.h"
#include "resources/PublishingDialogIds.h"
#include "scoring/net/SmtpServerChoice.h"

namespace publishing {

namespace {

constexpr uint32_t kMsgPublishingPages = 121000;
// The list's full-row selection.
constexpr uint32_t kListFullRowSelect = 0x20;

}  // namespace

CPageDestExe::CPageDestExe() : CAppPropertyPage(res::IDD_DEST_EXE) {}

bool CPageDestExe::DoDataExchange(bool save) {
  ExchangeCheck(res::IDC_DEST_SINGLE_EXE, m_nSingleFileExe, save);
  ExchangeDlgItemText(res::IDC_DEST_FOLDER, m_strDestination, save);
  ExchangeCheck(res::IDC_DEST_HTML, m_nHtml, save);
  return true;
}

CPageDestFtp::CPageDestFtp() : CAppPropertyPage(res::IDD_DEST_FTP) {}

// Control ids are shared between pages, so the same id means different things: IDC_DEST_ADDRESS is
// the FTP address here and the recipient on the e-mail page.
bool CPageDestFtp::DoDataExchange(bool save) {
  ExchangeDlgItemText(res::IDC_DEST_ADDRESS, m_strFtpAddress, save);
  ExchangeDlgItemText(res::IDC_DEST_PASSWORD, m_strPassword, save);
  ExchangeDlgItemText(res::IDC_DEST_USER, m_strUser, save);
  ExchangeCheck(res::IDC_DEST_SINGLE_EXE, m_nSingleFileExe, save);
  ExchangeDlgItemText(res::IDC_DEST_PROXY, m_strProxy, save);
  ExchangeCheck(res::IDC_DEST_HTML, m_nHtml, save);
  return true;
}

CPageDestEmail::CPageDestEmail() : CAppPropertyPage(res::IDD_DEST_EMAIL) {}

QComboBox* CPageDestEmail::ServerList() const { return Item<QComboBox>(res::IDC_DEST_SMTP_SERVER); }

BOOL CPageDestEmail::OnInitDialog() {
  // A server may be typed as well as chosen.
  if (QComboBox* list = ServerList()) {
    // Must come before lineEdit(), which is null while a combo box is not editable. NoInsert keeps
    // a typed server from being added to the list when Enter is pressed.
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->lineEdit()->setMaxLength(kServerMax);
  }
  CAppPropertyPage::OnInitDialog();
  QComboBox* list = ServerList();
  if (!list) return 1;
  std::vector<std::string> entries =
      ChooseSmtpServers(m_strSmtpServer, GetDefaultSmtpServer(), GetNavigatorSmtpServer()).entries;
  // A source without a server gives an empty entry, which would show as a blank row.
  entries.erase(std::remove(entries.begin(), entries.end(), std::string()), entries.end());
  // The list keeps its entries sorted, as a sorted combo box of the desktop compares them.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const std::string& a, const std::string& b) { return ascii::CompareNoCase(a, b) < 0; });
  // Qt selects the first item added to an empty combo box and puts its text in the edit. The text
  // is therefore saved here and put back after the loop; otherwise a page set to "Zeta.example"
  // would open showing "alpha.example" once that sorted first.
  const QString shown = list->currentText();
  for (const std::string& entry : entries) list->addItem(platform::ToQString(entry));
  list->setEditText(shown);
  return 1;
}

bool CPageDestEmail::DoDataExchange(bool save) {
  ExchangeCheck(res::IDC_DEST_SINGLE_EXE, m_nSingleFileExe, save);
  ExchangeDlgItemText(res::IDC_DEST_ADDRESS, m_strRecipient, save);
  ExchangeDlgItemText(res::IDC_DEST_PASSWORD, m_strSmtpPassword, save);
  ExchangeDlgItemText(res::IDC_DEST_USER, m_strSender, save);
  // The edit of the list takes at most kServerMax characters (set when the page opens).
  ExchangeDlgItemText(res::IDC_DEST_SMTP_SERVER, m_strSmtpServer, save);
  return true;
}

CPageDestWeb::CPageDestWeb() : CAppPropertyPage(res::IDD_DEST_WEB) {}

bool CPageDestWeb::DoDataExchange(bool save) {
  ExchangeCheck(res::IDC_DEST_HTML, m_nHtml, save);
  ExchangeCheck(res::IDC_DEST_SINGLE_EXE, m_nSingleFileExe, save);
  // The limit applies to the box: a folder of 300 characters is shown cut to 255.
  ExchangeText(res::IDC_DEST_FOLDER, m_strBuildDirectory, kFolderMax, save);
  return true;
}

CPageAdvanced::CPageAdvanced() : CAppPropertyPage(res::IDD_ADVANCED) {}

bool CPageAdvanced::DoDataExchange(bool save) {
  ExchangeText(res::IDC_ADVANCED_HTML_NAME, m_strHtmlFileName, kNameMax, save);
  return true;
}

// The edit is read first, so the check sees what was just typed. Returning 0 keeps the page
// active, and m_strHtmlFileName then already holds the refused name. An empty name passes.
BOOL CPageAdvanced::OnKillActive() {
  if (!UpdateData(1)) return 0;
  if (!m_strHtmlFileName.empty() && m_strHtmlFileName.find(' ') != std::string::npos) {
    AppMessageBox(kMsgPublishingPages + 1, kInvalidNameText, platform::kMbIconStop);
    return 0;
  }
  return CAppPropertyPage::OnKillActive();
}

CPageCourseHtml::CPageCourseHtml() : CAppPropertyPage(res::IDD_COURSE_HTML) {}

// Null until OnInitDialog has put the list in the placeholder's place, hence the null checks in
// the callers.
CAppListCtrl* CPageCourseHtml::List() const { return dynamic_cast<CAppListCtrl*>(GetDlgItem(res::IDC_META_LIST)); }

BOOL CPageCourseHtml::OnInitDialog() {
  // The List() test keeps a second run from replacing the list again. The filter sits on the
  // viewport because an item view receives its mouse events there, not on the list itself.
  if (QWidget* holder = GetDlgItem(res::IDC_META_LIST); holder && !List()) {
    auto* list = new CAppListCtrl;
    ui::ReplaceControl(holder, list);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->viewport()->installEventFilter(this);
  }
  if (QWidget* frame = GetDlgItem(res::IDC_META_GROUP); frame && !dynamic_cast<CGroupFrame*>(frame))
    ui::ReplaceControl(frame, new CGroupFrame(platform::ToQString(ui::GetWindowText(frame)), nullptr));
  CAppPropertyPage::OnInitDialog();
  if (CAppListCtrl* list = List()) {
    list->SetColumns("Type|Name|Value", '|');
    list->SetExtendedStyle(kListFullRowSelect);
    list->SetRows(m_metaRows, kRowSeparator);
  }
  // Set last, so the page opens with both buttons off whatever the setup above did to them.
  if (QWidget* add = GetDlgItem(res::IDC_META_ADD)) add->setEnabled(false);
  if (QWidget* del = GetDlgItem(res::IDC_META_DELETE)) del->setEnabled(false);
  return 1;
}

bool CPageCourseHtml::DoDataExchange(bool save) {
  ExchangeDlgItemText(res::IDC_META_NAME, m_strTagName, save);
  ExchangeRadio(res::IDC_META_TYPE_NAME, m_nTagType, save);
  ExchangeDlgItemText(res::IDC_META_CONTENT, m_strContent, save);
  return true;
}

// Other notifications of the four ids handled here are dropped; only other ids reach the base
// class.
void CPageCourseHtml::OnCommand(int id, int code) {
  switch (id) {
    case res::IDC_META_ADD:
      if (code == kBnClicked) OnAdd();
      break;
    case res::IDC_META_DELETE:
      if (code == kBnClicked) OnDelete();
      break;
    case res::IDC_META_NAME:
    case res::IDC_META_CONTENT:
      if (code == kEnChange) EnableAdd();
      break;
    default: CAppPropertyPage::OnCommand(id, code);
  }
}

void CPageCourseHtml::EnableAdd() {
  // Showing the emptied values changes the edits too; those changes are no typing.
  if (m_bShowing) return;
  // The members still hold the values from before the keystroke until this call.
  UpdateData(1);
  if (QWidget* add = GetDlgItem(res::IDC_META_ADD)) add->setEnabled(!m_strTagName.empty() && !m_strContent.empty());
}

// Builds the new row from type, name and content; type 1 with "Expires" and "0" gives the cells
// HTTP-EQUIV, Expires and 0.
void CPageCourseHtml::OnAdd() {
  UpdateData(1);
  CAppListCtrl* list = List();
  if (!list || m_strTagName.empty() || m_strContent.empty()) return;
  // The cells are split at the row separator rather than at "|", so a "|" typed into the name or
  // the content stays in its cell.
  const std::string type = m_nTagType == 1 ? "HTTP-EQUIV" : "Name";
  list->AddRow(0, type + kRowSeparator + m_strTagName + kRowSeparator + m_strContent, kRowSeparator);
  list->AutoSizeColumns();
  m_strTagName.clear();
  m_strContent.clear();
  // Without the flag, emptying the name edit would run EnableAdd, whose UpdateData(1) reads the
  // content edit before it has been emptied and so brings the old content back.
  m_bShowing = true;
  UpdateData(0);
  m_bShowing = false;
  // EnableAdd was held off while the edits were emptied, so the button is switched off by hand.
  if (QWidget* add = GetDlgItem(res::IDC_META_ADD)) add->setEnabled(false);
}

void CPageCourseHtml::OnDelete() {
  if (CAppListCtrl* list = List()) list->RemoveSelected();
  if (QWidget* del = GetDlgItem(res::IDC_META_DELETE)) del->setEnabled(false);
}

void CPageCourseHtml::OnListClick() {
  if (QWidget* del = GetDlgItem(res::IDC_META_DELETE)) del->setEnabled(true);
}

// Acts on the release, when the press has already selected a row. The event is still passed on to
// the base filter.
bool CPageCourseHtml::eventFilter(QObject* watched, QEvent* event) {
  CAppListCtrl* list = List();
  if (list && watched == list->viewport() && event->type() == QEvent::MouseButtonRelease) {
    // A click beside the rows leaves no row selected, as the desktop's report lists do.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (!list->indexAt(at).isValid()) list->clearSelection();
    OnListClick();
  }
  return CAppPropertyPage::eventFilter(watched, event);
}

void CPageCourseHtml::OnOK() {
  // Copied before the base class handles OK, so the rows are current for whatever follows.
  if (CAppListCtrl* list = List()) list->GetRows(&m_metaRows, kRowSeparator);
  CAppPropertyPage::OnOK();
}

}  // namespace publishing
