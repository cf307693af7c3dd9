#include "platform/qt/MessageBoxPresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace platform::qt {
namespace {

struct ButtonMap {
  int id;
  QMessageBox::StandardButton button;
};
constexpr ButtonMap kButtons[] = {
    {kIdOk, QMessageBox::Ok},         {kIdCancel, QMessageBox::Cancel}, {kIdAbort, QMessageBox::Abort},
    {kIdRetry, QMessageBox::Retry},   {kIdIgnore, QMessageBox::Ignore}, {kIdYes, QMessageBox::Yes},
    {kIdNo, QMessageBox::No},
};

QMessageBox::StandardButton StandardOf(int id) {
  for (const ButtonMap& b : kButtons)
    if (b.id == id) return b.button;
  return QMessageBox::NoButton;
}

QMessageBox::Icon IconOf(uint32_t type) {
  switch (type & kMbIconMask) {
    case kMbIconStop: return QMessageBox::Critical;
    case kMbIconQuestion: return QMessageBox::Question;
    case kMbIconExclamation: return QMessageBox::Warning;
    case kMbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Windows-1252 bytes to text.
QString FromCp1252(const std::string& bytes) {
  static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (unsigned char c : bytes) out += QChar(c >= 0x80 && c <= 0x9F ? high[c - 0x80] : char16_t(c));
  return out;
}

}  // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(const MessageBoxRequest& request, QWidget* owner) {
  auto box = std::make_unique<QMessageBox>(owner);
  box->setWindowTitle(FromCp1252(request.caption));
  // Course texts are shown as they are, never read as markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(FromCp1252(request.text));
  box->setIcon(IconOf(request.type));
  QMessageBox::StandardButtons buttons;
  for (int id : ButtonsOf(request.type)) buttons |= StandardOf(id);
  box->setStandardButtons(buttons);
  box->setDefaultButton(StandardOf(DefaultButtonOf(request.type)));
  std::vector<int> ids = ButtonsOf(request.type);
  if (ids.size() == 1) box->setEscapeButton(StandardOf(ids.front()));
  else if (buttons & QMessageBox::Cancel) box->setEscapeButton(QMessageBox::Cancel);
  return box;
}

int MessageBoxResult(const QMessageBox& box) {
  QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
  for (const ButtonMap& b : kButtons)
    if (b.button == clicked) return b.id;
  return 0;
}

int PresentMessageBox(const MessageBoxRequest& request) {
  QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr) return 0;
  if (QThread::currentThread() != app->thread()) {
    int result = 0;
    QMetaObject::invokeMethod(app, [&] { result = PresentMessageBox(request); }, Qt::BlockingQueuedConnection);
    return result;
  }
  std::unique_ptr<QMessageBox> box = BuildMessageBox(request, QApplication::activeWindow());
  box->exec();
  return MessageBoxResult(*box);
}

void InstallMessageBoxPresenter() { SetMessageBoxPresenter(&PresentMessageBox); }

}  // namespace platform::qt
