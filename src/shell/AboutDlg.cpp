#include "shell/AboutDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "foundation/AppMessageBox.h"
#include "platform/qt/Convert.h"

CAboutDlg::CAboutDlg(QWidget* parent) : WindowBase<QDialog>(parent) {
  setWindowTitle("About Corvane");
  auto* layout = new QVBoxLayout(this);
  m_version = new QLabel(this);
  m_version->setObjectName(QString::number(IDC_VERSION));
  layout->addWidget(new QLabel("Corvane Course Player", this));
  layout->addWidget(m_version);
  layout->addWidget(new QLabel("Plays multimedia training courses.", this));
  layout->addWidget(new QLabel("Learner Edition", this));
  layout->addWidget(new QLabel("This software is based in part on the work of the LibTIFF project.", this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  OnInitDialog();
}

void CAboutDlg::OnInitDialog() {
  m_version->setText(QStringLiteral("Version ") + platform::ToQString(GetProgramVersion()));
}

QString CAboutDlg::VersionText() const { return m_version->text(); }
