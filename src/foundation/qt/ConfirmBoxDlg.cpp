#include "foundation/qt/ConfirmBoxDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QThread>

#include <algorithm>

#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/WindowData.h"

namespace {

// Template 308 in dialog units.
constexpr int kTemplateWidth = 132;
constexpr confirm::Rect kIconUnits{7, 7, 27, 27};
constexpr confirm::Rect kTextUnits{43, 7, 117, 30};
constexpr confirm::Rect kCheckUnits{7, 76, 125, 86};
constexpr int kIconPixels = 32;  // a standard icon keeps its own size whatever its control's

confirm::Rect ToPixels(confirm::Rect r, platform::DialogBaseUnits b) {
  platform::DialogRect px = platform::DialogRectToPixels({r.left, r.top, r.right, r.bottom}, b);
  return {px.left, px.top, px.right, px.bottom};
}
QRect ToQRect(const confirm::Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

QStyle::StandardPixmap IconOf(uint32_t type) {
  switch (type & platform::kMbIconMask) {
    case platform::kMbIconStop: return QStyle::SP_MessageBoxCritical;
    case platform::kMbIconQuestion: return QStyle::SP_MessageBoxQuestion;
    case platform::kMbIconInformation: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_MessageBoxWarning;
  }
}

}  // namespace

CConfirmBoxDlg::CConfirmBoxDlg(QWidget* owner, const confirm::Request& request)
    : QDialog(owner), m_caption(request.caption), m_text(request.text), m_type(request.type), m_key(request.key) {
  setObjectName(QString::number(confirm::kTemplateId));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  OnInitDialog();
}

void CConfirmBoxDlg::OnInitDialog() {
  const platform::DialogBaseUnits base = platform::BaseUnitsOf(font());
  const confirm::Rect iconRect = ToPixels(kIconUnits, base);
  const confirm::Rect textRect = ToPixels(kTextUnits, base);
  confirm::Rect checkRect = ToPixels(kCheckUnits, base);

  m_check = new QCheckBox(QString::fromLatin1(confirm::kCheckText), this);
  m_check->setObjectName(QString::number(confirm::kCheckId));
  // A Qt check box draws a wider box than the template allowed for: it keeps its left edge but
  // grows until its text fits, and the dialog with it.
  checkRect.right = std::max(checkRect.right, checkRect.left + m_check->sizeHint().width());
  m_check->setGeometry(ToQRect(checkRect));
  if (m_key.empty()) m_check->hide();

  setWindowTitle(platform::ToQString(m_caption));

  m_icon = new QLabel(this);
  m_icon->setObjectName(QString::number(confirm::kIconId));
  m_icon->setPixmap(style()->standardIcon(IconOf(m_type), nullptr, this).pixmap(kIconPixels, kIconPixels));
  m_icon->setGeometry(iconRect.left, iconRect.top, kIconPixels, kIconPixels);

  m_textControl = new QLabel(this);
  m_textControl->setObjectName(QString::number(confirm::kTextId));
  m_textControl->setTextFormat(Qt::PlainText);
  m_textControl->setText(platform::ToQString(m_text));

  // Each line as wide as the text font draws it and as high as a drawn line takes.
  QFontMetrics fm(m_textControl->font());
  std::vector<confirm::Size> lines;
  for (const std::string& line : confirm::SplitLines(m_text))
    lines.push_back({fm.horizontalAdvance(platform::ToQString(line)), fm.lineSpacing()});

  confirm::LayoutInput in;
  in.icon = {iconRect.left, iconRect.top, iconRect.left + kIconPixels, iconRect.top + kIconPixels};
  in.text = textRect;
  in.check = checkRect;
  in.clientWidth = std::max(platform::DialogUnitsToPixelsX(kTemplateWidth, base), checkRect.right + iconRect.left);
  const confirm::Layout layout = confirm::LayOut(in, confirm::MeasureText(lines), m_type);

  m_textControl->setGeometry(ToQRect(layout.text));
  const std::vector<confirm::Button> buttons = confirm::ButtonsOf(m_type);
  for (size_t i = 0; i < buttons.size(); ++i) {
    auto* button = new QPushButton(QString::fromLatin1(buttons[i].text), this);
    button->setObjectName(QString::number(buttons[i].id));
    button->setGeometry(ToQRect(layout.buttons[i]));
    const int id = buttons[i].id;
    connect(button, &QPushButton::clicked, this, [this, id] { done(id); });
    m_buttons.append(button);
  }
  if (!m_buttons.isEmpty()) m_buttons.front()->setFocus();
  m_check->setGeometry(ToQRect(layout.check));
  // The template's height (95 units) gives way to the laid-out one.
  setFixedSize(layout.clientWidth, layout.clientHeight);

  if (QWidget* owner = parentWidget()) {
    QRect frame = owner->frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
  }
}

bool CConfirmBoxDlg::Ticked() const { return !m_key.empty() && m_check->isChecked(); }

void CConfirmBoxDlg::reject() { done(platform::kIdCancel); }

confirm::Answer PresentConfirmBox(const confirm::Request& request) {
  QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr) return {-1, false};
  if (QThread::currentThread() != app->thread()) {
    confirm::Answer answer;
    QMetaObject::invokeMethod(app, [&] { answer = PresentConfirmBox(request); }, Qt::BlockingQueuedConnection);
    return answer;
  }
  QWidget* owner = platform::MainWindow();
  if (owner == nullptr) owner = QApplication::activeWindow();
  CConfirmBoxDlg dialog(owner, request);
  int result = platform::RunModal(dialog);
  return {result, dialog.Ticked()};
}

void InstallConfirmBoxPresenter() { confirm::SetPresenter(&PresentConfirmBox); }
