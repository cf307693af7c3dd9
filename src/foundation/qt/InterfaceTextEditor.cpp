/*
 * Opens an editor for one control's text. EditInterfaceText hands the call to an installed editor
 * if there is one, and otherwise runs the built-in TextEditDialog, which writes the new text
 * itself before it closes with OK.
 */
#include "foundation/qt/InterfaceTextEditor.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "foundation/InterfaceText.h"
#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"

namespace {

class TextEditDialog : public QDialog {
 public:
  // The section must not be null, as it is copied into a std::string.
  TextEditDialog(QWidget* parent, const std::string& title, const char* section, uint32_t id,
                 const std::string& current)
      : QDialog(parent), section_(section), id_(id) {
    setWindowTitle(platform::ToQString(title));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Id:"), new QLabel(QString::number(id), this));
    form->addRow(QStringLiteral("Current:"), new QLabel(platform::ToQString(current), this));
    edit_ = new QLineEdit(this);
    edit_->setMaxLength(static_cast<int>(kInterfaceTextMax));
    form->addRow(QStringLiteral("New:"), edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so this connection reaches the override below, and the text is written
    // before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    edit_->setFocus();
  }

  void accept() override {
    WriteInterfaceText(section_.c_str(), id_, platform::ToCp1252(edit_->text()));
    QDialog::accept();
  }

 private:
  std::string section_;
  uint32_t id_;
  QLineEdit* edit_;
};

// A function-local static is built on first use, so an editor can be installed even during static
// initialisation.
InterfaceTextEditor& Installed() {
  static InterfaceTextEditor editor;
  return editor;
}

}  // namespace

void SetInterfaceTextEditor(InterfaceTextEditor editor) { Installed() = std::move(editor); }

int EditInterfaceText(QWidget* parent, const std::string& title, const char* section, uint32_t id,
                      const std::string& current) {
  // The installed editor's result is passed on as it is; the built-in dialog's is reduced to OK or
  // cancel.
  if (Installed()) return Installed()(parent, title, section, id, current);
  TextEditDialog dialog(parent, title, section, id, current);
  return platform::RunModal(dialog) == platform::kIdOk ? platform::kIdOk : platform::kIdCancel;
}
