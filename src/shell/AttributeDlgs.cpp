/*
 * Names and flags travel between the controls and plain members through DoDataExchange, which
 * fills the controls at the start and reads them back on UpdateData(1). The page dialog and the
 * property page both inherit PageAttrValues and pass themselves twice to the shared helpers, once
 * as host of the controls and once as the values. The helpers set the first enabled states, react
 * to clicks and check the names. OK, or leaving the property page, succeeds only after the
 * exchange and the name check have both passed.
 */
#include "shell/AttributeDlgs.h"

#include <QCheckBox>
#include <QLineEdit>

#include "platform/MessageBox.h"
#include "shell/CourseOpsIds.h"
#include "resources/Resource.h"
#include "shell/CourseOpsTemplates.h"

using namespace courseops;

namespace {

// An id without a widget is passed over, so the shared page code can name a control that one of
// the templates lacks.
void Enable(CTemplateHost& host, int id, bool on) {
  if (QWidget* w = host.GetDlgItem(id)) w->setEnabled(on);
}

bool Checked(CTemplateHost& host, int id) {
  auto* box = host.Item<QCheckBox>(id);
  return box && box->isChecked();
}

// ---- the page form, for the dialog and the property page ----------------------------------------

void ExchangePageValues(CTemplateHost& host, PageAttrValues& v, bool save) {
  host.ExchangeText(res::IDC_ATTR_PAGE_NAME, v.m_strPageName, PageAttrValues::kMaxName, save);
  host.ExchangeCheck(res::IDC_ATTR_CHAPTER, v.m_bChapter, save);
  host.ExchangeCheck(res::IDC_ATTR_HIDDEN, v.m_bHidden, save);
  host.ExchangeText(res::IDC_ATTR_CHAPTER_NAME, v.m_strChapterName, PageAttrValues::kMaxName, save);
  host.ExchangeCheck(res::IDC_ATTR_AUTO_NAME, v.m_bAutoGenerate, save);
  host.ExchangeCheck(res::IDC_ATTR_MAKE_FIRST, v.m_bMakeFirst, save);
}

void StartPageForm(CTemplateHost& host, PageAttrValues& v) {
  Enable(host, res::IDCANCEL, v.m_bCancelAllowed);
  Enable(host, res::IDC_ATTR_MAKE_FIRST, v.m_bMakeFirstAllowed);
  // A chapter start overrides m_bChapterChangeable: with both at 1 this is !1 && 1, so the box is
  // disabled. A chapter that is only forced starts checked but can still be unchecked.
  Enable(host, res::IDC_ATTR_CHAPTER, !v.m_bChapterStart && v.m_bChapterChangeable);
  if (v.m_bChapterStart || v.m_bChapterForced) {
    if (auto* box = host.Item<QCheckBox>(res::IDC_ATTR_CHAPTER)) box->setChecked(true);
    // Set together with the box, so that the flag is 1 even when no save exchange follows.
    v.m_bChapter = 1;
  }
  // The option alone decides the first state: a forced chapter with m_bChapterNameEditable at 0
  // starts with Chapter checked and its name disabled, until a click runs ApplyChapterRule.
  Enable(host, res::IDC_ATTR_CHAPTER_NAME, v.m_bChapterNameEditable);
  Enable(host, res::IDC_ATTR_PAGE_NAME, v.m_bPageNameEditable);
  Enable(host, res::IDC_ATTR_AUTO_NAME, v.m_bPageNameEditable);
}

// The chapter name can be edited while Chapter is checked, unless a chapter start is only being
// made first; a field that is switched off shows the stored name again.
void ApplyChapterRule(CTemplateHost& host, const PageAttrValues& v) {
  // With Chapter checked, both options at 1 give !(1 && 1) and the field is off; with either at 0
  // it is on. Whether Make First itself is checked does not matter.
  const bool on = Checked(host, res::IDC_ATTR_CHAPTER) && !(v.m_bMakeFirstAllowed && v.m_bChapterStart);
  Enable(host, res::IDC_ATTR_CHAPTER_NAME, on);
  // Clicks save nothing, so v still holds the name of the last exchange and later typing is
  // dropped.
  if (!on) host.SetDlgItemText(res::IDC_ATTR_CHAPTER_NAME, v.m_strChapterName);
}

void PageFormCommand(CTemplateHost& host, const PageAttrValues& v, int id, int code) {
  if (code != kBnClicked) return;
  if (id == res::IDC_ATTR_MAKE_FIRST) {
    // Chapter has to be checked before the rule runs, because the rule reads that box. Unchecking
    // Make First leaves Chapter as it is.
    if (Checked(host, res::IDC_ATTR_MAKE_FIRST))
      if (auto* box = host.Item<QCheckBox>(res::IDC_ATTR_CHAPTER)) box->setChecked(true);
    ApplyChapterRule(host, v);
  } else if (id == res::IDC_ATTR_CHAPTER) {
    ApplyChapterRule(host, v);
  }
}

// The names as OK accepts them: neither empty (blanks count as a name) nor with a backslash.
bool PageNamesAccepted(const PageAttrValues& v) {
  // The first failure ends the check, so two empty names give only the chapter message. The
  // chapter name must be filled even while Chapter is unchecked.
  if (v.m_strChapterName.empty()) {
    AppMessageBox(kMsgInvalidChapterName, "Invalid Chapter Name", platform::kMbIconStop);
    return false;
  }
  if (v.m_strPageName.empty()) {
    AppMessageBox(kMsgInvalidPageName, "Invalid Page Name", platform::kMbIconStop);
    return false;
  }
  if (v.m_strChapterName.find('\\') != std::string::npos || v.m_strPageName.find('\\') != std::string::npos) {
    AppMessageBox(kMsgNameBackslash, "Names can not use the '\\' character.", platform::kMbIconStop);
    return false;
  }
  return true;
}

}  // namespace

// ---- book ---------------------------------------------------------------------------------------

CBookAttrDlg::CBookAttrDlg(QWidget* parent) : CAppDialog(res::FindCourseOpsTemplate(res::IDD_BOOK_ATTR), parent) {}

BOOL CBookAttrDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  if (m_bNewBook) SetWindowText("New Book Attributes.");
  if (QWidget* edit = GetDlgItem(res::IDC_BOOK_NAME)) edit->setFocus();
  // As in MFC, 0 says that the focus has already been set; 1 would let the framework choose the
  // control.
  return 0;
}

bool CBookAttrDlg::DoDataExchange(bool saveAndValidate) {
  ExchangeText(res::IDC_BOOK_NAME, m_strBookName, kMaxName, saveAndValidate);
  return true;
}

void CBookAttrDlg::OnOK() {
  // The exchange comes before the check, so the member holds a refused name too; callers should
  // use it only after kIdOk.
  if (!UpdateData(1)) return;
  if (m_strBookName.find('\\') != std::string::npos) {
    AppMessageBox(kMsgBookNameBackslash, "Book names can not use the '\\' character.", platform::kMbIconStop);
    return;
  }
  EndDialog(platform::kIdOk);
}

// The hidden Tech Info button (5) does nothing.
void CBookAttrDlg::OnCommand(int id, int code) { (void)id, (void)code; }

// ---- page dialog ----------------------------------------------------------------------------------

CPageAttrDlg::CPageAttrDlg(QWidget* parent) : CAppDialog(res::FindCourseOpsTemplate(res::IDD_PAGE_ATTR), parent) {}

BOOL CPageAttrDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  if (m_bNewPage) SetWindowText("New Page Attributes");
  StartPageForm(*this, *this);
  return 1;
}

bool CPageAttrDlg::DoDataExchange(bool saveAndValidate) {
  ExchangePageValues(*this, *this, saveAndValidate);
  return true;
}

void CPageAttrDlg::OnOK() {
  if (!UpdateData(1) || !PageNamesAccepted(*this)) return;
  EndDialog(platform::kIdOk);
}

void CPageAttrDlg::OnCommand(int id, int code) { PageFormCommand(*this, *this, id, code); }

// ---- page property page ---------------------------------------------------------------------------

CPageName::CPageName() : CAppPropertyPage(res::FindCourseOpsTemplate(res::IDD_PAGE_NAME)) {}

BOOL CPageName::OnInitDialog() {
  CAppPropertyPage::OnInitDialog();
  StartPageForm(*this, *this);
  return 1;
}

bool CPageName::DoDataExchange(bool saveAndValidate) {
  ExchangePageValues(*this, *this, saveAndValidate);
  return true;
}

// The members keep what was typed even when 0 is returned.
BOOL CPageName::OnKillActive() { return UpdateData(1) && PageNamesAccepted(*this) ? 1 : 0; }

void CPageName::OnCommand(int id, int code) { PageFormCommand(*this, *this, id, code); }
