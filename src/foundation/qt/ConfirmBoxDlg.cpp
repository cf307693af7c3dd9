#include "foundation/qt/ConfirmBoxDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>

#include "foundation/qt/QtRect.h"
#include "platform/MessageBox.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/MessageBoxPresenter.h"
#include "platform/qt/WindowData.h"
#include "resources/Resource.h"

namespace {

constexpr int kIconPixels = 32;  // a standard icon keeps its own size whatever its control's
constexpr int kButtonPadding = 16;  // room for a push button's bevel around its caption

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
    : CAppDialog(res::IDD_CONFIRM_BOX, owner),
      m_caption(request.caption),
      m_text(request.text),
      m_type(request.type),
      m_key(request.key) {
  setModal(true);
  EnsureInitialized();
}

BOOL CConfirmBoxDlg::OnInitDialog() {
  const BOOL result = CAppDialog::OnInitDialog();
  m_check = Item<QCheckBox>(confirm::kCheckId);
  m_icon = Item<QLabel>(confirm::kIconId);
  m_textControl = Item<QLabel>(confirm::kTextId);

  // A Qt check box draws a wider box than the template allowed for: it keeps its left edge but
  // grows until its text fits, and the dialog with it.
  CRect checkRect = ToCRect(m_check->geometry());
  checkRect.right = std::max(checkRect.right, checkRect.left + m_check->sizeHint().width());
  if (m_key.empty()) m_check->hide();

  setWindowTitle(platform::ToQString(m_caption));

  m_icon->setPixmap(style()->standardIcon(IconOf(m_type), nullptr, this).pixmap(kIconPixels, kIconPixels));
  m_icon->resize(kIconPixels, kIconPixels);
  const CRect iconRect = ToCRect(m_icon->geometry());

  m_textControl->setWordWrap(false);
  m_textControl->setText(platform::ToQString(m_text));

  // Each line as wide as the text font draws it and as high as a drawn line takes.
  QFontMetrics fm(m_textControl->font());
  std::vector<CSize> lines;
  for (const std::string& line : confirm::SplitLines(m_text))
    lines.push_back({fm.horizontalAdvance(platform::ToQString(line)), fm.lineSpacing()});

  confirm::LayoutInput in;
  in.icon = iconRect;
  in.text = ToCRect(m_textControl->geometry());
  in.check = checkRect;
  in.clientWidth = std::max(width(), checkRect.right + iconRect.left);
  // The buttons' own width assumed a small system font; a caption never gets cut.
  const std::vector<confirm::Button> buttons = confirm::ButtonsOf(m_type);
  QFontMetrics buttonMetrics(font());
  for (const confirm::Button& b : buttons) {
    const QString caption = QString::fromLatin1(b.text).remove(QLatin1Char('&'));
    in.buttonWidth = std::max(in.buttonWidth, buttonMetrics.horizontalAdvance(caption) + kButtonPadding);
  }
  const confirm::Layout layout = confirm::LayOut(in, confirm::MeasureText(lines), m_type);

  m_textControl->setGeometry(ToQRect(layout.text));
  for (size_t i = 0; i < buttons.size(); ++i) {
    auto* button = new QPushButton(QString::fromLatin1(buttons[i].text), this);
    button->setObjectName(QString::number(buttons[i].id));
    platform::SetWindowId(button, buttons[i].id);
    button->setGeometry(ToQRect(layout.buttons[i]));
    const int id = buttons[i].id;
    connect(button, &QPushButton::clicked, this, [this, id] { EndDialog(id); });
    m_buttons.append(button);
  }
  if (!m_buttons.isEmpty()) m_buttons.front()->setFocus();
  m_check->setGeometry(ToQRect(layout.check));
  // The template's height gives way to the laid-out one.
  SetClientSize(layout.clientWidth, layout.clientHeight);
  CenterWindow(parentWidget());
  return result;
}

bool CConfirmBoxDlg::Ticked() const { return !m_key.empty() && m_check->isChecked(); }

confirm::Answer PresentConfirmBox(const confirm::Request& request) {
  QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr) return {-1, false};
  if (QThread::currentThread() != app->thread()) {
    // The tick travels with the button: a box answered by default was never ticked.
    auto ticked = std::make_shared<std::atomic<bool>>(false);
    const int button = platform::qt::AskFromWorker(
        [request, ticked] {
          const confirm::Answer a = PresentConfirmBox(request);
          ticked->store(a.ticked);
          return a.button;
        },
        platform::DefaultButtonOf(request.type), "confirmation: " + platform::autoanswer::Escape(request.text));
    return {button, ticked->load()};
  }
  QWidget* owner = platform::MainWindow();
  if (owner == nullptr) owner = QApplication::activeWindow();
  CConfirmBoxDlg dialog(owner, request);
  int result = platform::RunModal(dialog);
  return {result, dialog.Ticked()};
}

void InstallConfirmBoxPresenter() { confirm::SetPresenter(&PresentConfirmBox); }
