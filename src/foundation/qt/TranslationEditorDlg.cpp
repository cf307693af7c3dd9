#include "foundation/qt/TranslationEditorDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <cstdio>

#include "foundation/qt/TemplateControls.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"
#include "resources/Resource.h"

namespace {
constexpr int kSourceTabStop = 50;  // dialog units
constexpr int kDataRole = Qt::UserRole;

// What the user typed into a password field is no text of the dialog, and the translation file
// is readable by anyone who can read the program's files.
bool IsSecretField(const QWidget* child) {
  const auto* line = qobject_cast<const QLineEdit*>(child);
  return line != nullptr && line->echoMode() != QLineEdit::Normal;
}
}  // namespace

CTranslationEditorDlg::CTranslationEditorDlg(QWidget* parent)
    : CTemplateDialog(res::IDD_TRANSLATION_EDITOR, parent), m_parent(parent), m_table(g_TranslationTable) {}

QListWidget* CTranslationEditorDlg::SourceList() const { return Item<QListWidget>(res::IDC_TRANSLATION_SOURCES); }
QComboBox* CTranslationEditorDlg::LanguageBox() const { return Item<QComboBox>(res::IDC_TRANSLATION_LANGUAGE); }
QLineEdit* CTranslationEditorDlg::TranslationBox() const { return Item<QLineEdit>(res::IDC_TRANSLATION_TEXT); }

BOOL CTranslationEditorDlg::OnInitDialog() {
  CTemplateDialog::OnInitDialog();

  // The texts the dialog shows now become its source texts, also when the editor is cancelled.
  if (m_parent) {
    m_table.Set(0, m_dialogId, 0, ui::GetWindowText(m_parent).c_str());
    for (QWidget* child : platform::ChildWindows(m_parent)) {
      const int id = platform::WindowId(child);
      if (id <= 0 || IsSecretField(child)) continue;
      m_table.Set(0, m_dialogId, id, ui::GetWindowText(child).c_str());
    }
  }

  QListWidget* list = SourceList();
  ui::SetListTabStops(list, kSourceTabStop);
  for (int i = 0; i < m_table.GetSize(); ++i) {
    const CTranslationEntry& e = m_table.GetAt(i);
    if (e.m_language != 0 || e.m_dialogId != m_dialogId) continue;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%i-%i\t", e.m_dialogId, e.m_controlId);
    auto* row = new QListWidgetItem(platform::ToQString(std::string(prefix) + e.GetText()), list);
    row->setData(kDataRole, i);
  }
  list->setCurrentRow(-1);

  QComboBox* language = LanguageBox();
  language->addItem(QStringLiteral("Chinese"));
  language->setCurrentIndex(0);
  return 1;
}

bool CTranslationEditorDlg::DoDataExchange(bool saveAndValidate) {
  QLineEdit* box = TranslationBox();
  if (box == nullptr) return true;
  if (saveAndValidate)
    m_translation = platform::ToCp1252(box->text());
  else
    box->setText(platform::ToQString(m_translation));
  return true;
}

void CTranslationEditorDlg::OnSelChangeSources() {
  QListWidgetItem* row = SourceList()->currentItem();
  if (row == nullptr) return;
  const int index = row->data(kDataRole).toInt();
  if (index < 0 || index >= m_table.GetSize()) return;
  m_current = m_table.GetAt(index);
  const int translated = m_table.Find(1, m_dialogId, m_current.m_controlId);
  m_translation = translated >= 0 ? m_table.GetText(translated) : "";
  UpdateData(0);
}

void CTranslationEditorDlg::OnApply() {
  UpdateData(1);
  if (SourceList()->currentRow() < 0 || SourceList()->currentItem() == nullptr) return;
  m_table.Set(1, m_dialogId, m_current.m_controlId, m_translation.c_str());
  SaveTranslationFile();
}

void CTranslationEditorDlg::OnPaste() { TranslationBox()->paste(); }

void CTranslationEditorDlg::OnOK() {
  OnApply();
  EndDialog(platform::kIdOk);
}

void CTranslationEditorDlg::OnCommand(int id, int code) {
  if (id == res::IDC_TRANSLATION_SOURCES && code == kLbnSelChange)
    OnSelChangeSources();
  else if (id == res::IDC_TRANSLATION_APPLY && code == kBnClicked)
    OnApply();
  else if (id == res::IDC_TRANSLATION_PASTE && code == kBnClicked)
    OnPaste();
}
