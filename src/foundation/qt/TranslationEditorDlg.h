#pragma once
// The translation editor (template 354): records the texts a dialog shows now as its source
// texts (language 0), lists them, and stores the translation typed for the picked one as
// language 1, writing the whole table to the translation file on Apply and OK. The language box
// offers one language, whose choice changes nothing: translations are always language 1.
#include <string>

#include "foundation/TranslationTable.h"
#include "foundation/qt/TemplateDialog.h"

class QComboBox;
class QLineEdit;
class QListWidget;

class CTranslationEditorDlg : public CTemplateDialog {
 public:
  // The parent is the dialog being translated.
  explicit CTranslationEditorDlg(QWidget* parent);

  int m_dialogId = 0;               // set by the caller before the dialog runs
  CTranslationEntry m_current;      // the source entry picked in the list
  std::string m_translation;        // exchanged with the translation box

  QListWidget* SourceList() const;
  QComboBox* LanguageBox() const;
  QLineEdit* TranslationBox() const;

  void OnSelChangeSources();
  void OnApply();
  void OnPaste();

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnOK() override;
  void OnCommand(int id, int code) override;

 private:
  QWidget* m_parent;
  CTranslationTable& m_table;
};
