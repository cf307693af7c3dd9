#include "platform/qt/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <string>

#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"
#include "platform/qt/ModalWait.h"
#include "platform/qt/WindowData.h"

namespace platform {
namespace {

constexpr int kMaxHeadlessAnswers = 64;
// How long "wait" lets a dialog run before the next answer is taken.
constexpr int kWaitLimitMs = 120000;

int ResultCode(int qtResult) {
  // Qt ends a rejected dialog with 0, where the system expects the Cancel button's number.
  return qtResult == QDialog::Rejected ? kIdCancel : qtResult;
}

QDialogButtonBox::StandardButton StandardButtonOf(int id) {
  switch (id) {
    case kIdOk: return QDialogButtonBox::Ok;
    case kIdCancel: return QDialogButtonBox::Cancel;
    case kIdAbort: return QDialogButtonBox::Abort;
    case kIdRetry: return QDialogButtonBox::Retry;
    case kIdIgnore: return QDialogButtonBox::Ignore;
    case kIdYes: return QDialogButtonBox::Yes;
    case kIdNo: return QDialogButtonBox::No;
    default: return QDialogButtonBox::NoButton;
  }
}

QString PlainLabel(QString text) { return text.remove(QLatin1Char('&')).trimmed(); }

// The button that stands for a button number: a standard button of a button box, else a push
// button labelled with the button's name ("OK", "&Yes", ...).
QAbstractButton* ButtonFor(QDialog& dialog, int id) {
  const QDialogButtonBox::StandardButton standard = StandardButtonOf(id);
  for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
    if (QPushButton* b = box->button(standard)) return b;
  const QString name = QString::fromLatin1(ButtonName(id));
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (PlainLabel(b->text()).compare(name, Qt::CaseInsensitive) == 0) return b;
  return nullptr;
}

QPushButton* DefaultButton(QDialog& dialog) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->isDefault() && b->isEnabled()) return b;
  return nullptr;
}

// Fills the first editable text field; returns what the log may show of the text.
std::string FillFirstEdit(QDialog& dialog, const std::string& text) {
  const QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    if (!w->isEnabled()) continue;
    if (auto* line = qobject_cast<QLineEdit*>(w); line && !line->isReadOnly()) {
      line->setText(value);
      return line->echoMode() == QLineEdit::Normal ? text : "(hidden)";
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w); plain && !plain->isReadOnly()) {
      plain->setPlainText(value);
      return text;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(w); rich && !rich->isReadOnly()) {
      rich->setPlainText(value);
      return text;
    }
  }
  return text;
}

// How the log names the default button: its button name when it is a standard one ("ok"), else
// "default (<label>)".
std::string DefaultAnswerName(const QPushButton& button) {
  const QString label = PlainLabel(button.text());
  const int id = ButtonFromName(label.toLower().toStdString());
  if (id != 0) return ButtonName(id);
  return "default (" + ToCp1252(label) + ")";
}

// Presses a button number: its button when the dialog has one, else ends the dialog with it.
void Press(QDialog& dialog, int id) {
  if (QAbstractButton* b = ButtonFor(dialog, id); b && b->isEnabled()) {
    b->click();
    return;
  }
  if (id == kIdOk)
    dialog.accept();
  else if (id == kIdCancel)
    dialog.reject();
  else
    dialog.done(id);
}

int AnswerWithoutShowing(QDialog& dialog) {
  std::optional<int> result;
  QMetaObject::Connection finished =
      QObject::connect(&dialog, &QDialog::finished, &dialog, [&result](int r) { result = ResultCode(r); });
  const bool wasOffScreen = dialog.testAttribute(Qt::WA_DontShowOnScreen);
  // Shown off screen, so that the dialog initialises as it would for a person.
  dialog.setAttribute(Qt::WA_DontShowOnScreen, true);
  dialog.show();
  const std::string title = ToCp1252(dialog.windowTitle());

  for (int round = 0; !result && round < kMaxHeadlessAnswers; ++round) {
    const std::string given = autoanswer::Next();
    if (given.rfind("text=", 0) == 0) {
      autoanswer::Log("dialog: " + title + " -> text=" + FillFirstEdit(dialog, given.substr(5)));
      Press(dialog, kIdOk);
    } else if (given == "wait") {
      // A dialog that ends by itself (an automatic send or upload) runs, off screen, to its end.
      autoanswer::Log("dialog: " + title + " -> wait");
      QEventLoop loop;
      QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
      QTimer::singleShot(kWaitLimitMs, &loop, &QEventLoop::quit);
      if (!result) loop.exec();
    } else if (given.rfind("press=", 0) == 0) {
      autoanswer::Log("dialog: " + title + " -> " + given);
      const QString label = QString::fromUtf8(given.substr(6));
      for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->isEnabled() && PlainLabel(b->text()).compare(label, Qt::CaseInsensitive) == 0) {
          b->click();
          break;
        }
    } else if (int id = ButtonFromName(given); id != 0) {
      autoanswer::Log("dialog: " + title + " -> " + given);
      Press(dialog, id);
    } else {
      // The list ran out (or holds something else): the default button answers, once.
      if (QPushButton* b = DefaultButton(dialog)) {
        autoanswer::Log("dialog: " + title + " -> " + DefaultAnswerName(*b));
        b->click();
      } else {
        autoanswer::Log("dialog: " + title + " -> ok");
        dialog.accept();
      }
      break;
    }
  }
  if (!result) {
    autoanswer::Log("dialog: " + title + " -> cancel");
    dialog.reject();
  }
  QObject::disconnect(finished);
  dialog.hide();
  dialog.setAttribute(Qt::WA_DontShowOnScreen, wasOffScreen);
  return result.value_or(kIdCancel);
}

// The window a top-level dialog is shown over: its parent's window, else DialogOwner().
QWidget* OwnerOf(QWidget& dialog) {
  QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : DialogOwner();
  return owner == &dialog ? nullptr : owner;
}

// Centres a top-level dialog on its owner's window and keeps it whole on the owner's screen.
void PlaceDialog(QWidget& dialog, QWidget* owner) {
  const QSize size = dialog.frameGeometry().size().expandedTo(dialog.size());
  QPoint topLeft = dialog.pos();
  if (owner && owner->isVisible()) {
    const QRect over = owner->frameGeometry();
    topLeft = over.topLeft() + QPoint((over.width() - size.width()) / 2, (over.height() - size.height()) / 2);
  }
  const QScreen* screen = owner ? owner->screen() : dialog.screen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - size.width())));
    topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - size.height())));
  }
  dialog.move(topLeft);
}

// Keeps a shown dialog that grew (an "Options >>" that unfolds its lower part) whole on its
// screen's free area: moved up, or left, as far as it reaches past the bottom or right edge, never
// above the top or past the left edge.
void KeepWholeOnScreen(QWidget& dialog) {
  const QScreen* screen = dialog.screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = dialog.frameGeometry();
  const QSize size = frame.size().expandedTo(dialog.size());
  QPoint topLeft = frame.topLeft();
  topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - size.width())));
  topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - size.height())));
  if (topLeft != frame.topLeft()) dialog.move(topLeft);
}

// Places a modal dialog as it is shown, when its size is final: centred on its owner's window
// and moved onto the screen where it would reach past an edge (without a window manager nobody
// else does either). A dialog without a parent is made its owner's transient window before it is
// mapped, so that a window manager keeps it above its owner, and a box over it above it in turn;
// left to Qt it would belong to the program as a whole, and raising the main window for the next
// box would bury it.
class PlaceOnOwner : public QObject {
 public:
  // The owner is found before the dialog shows: once shown, it is the top modal window itself.
  explicit PlaceOnOwner(QDialog& dialog) : m_dialog(dialog), m_owner(OwnerOf(dialog)) { dialog.installEventFilter(this); }
  ~PlaceOnOwner() override { m_dialog.removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_dialog && event->type() == QEvent::Show) {
      QWindow* window = m_dialog.windowHandle();
      if (m_owner && window && !m_dialog.parentWidget()) window->setTransientParent(m_owner->windowHandle());
      PlaceDialog(m_dialog, m_owner);
      m_bShown = true;
    } else if (watched == &m_dialog && event->type() == QEvent::Hide) {
      m_bShown = false;
    } else if (watched == &m_dialog && event->type() == QEvent::Resize && m_bShown && m_dialog.isVisible()) {
      // A dialog that grows after it was placed (its lower part unfolded) would reach past the
      // bottom of the screen where its owner lies low.
      const QSize old = static_cast<QResizeEvent*>(event)->oldSize();
      const QSize now = static_cast<QResizeEvent*>(event)->size();
      if (old.isValid() && (now.height() > old.height() || now.width() > old.width())) KeepWholeOnScreen(m_dialog);
    }
    return false;
  }

 private:
  QDialog& m_dialog;
  QPointer<QWidget> m_owner;
  bool m_bShown = false;  // placed, and not hidden since
};

}  // namespace

ModalCursorPause::ModalCursorPause() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  while (const QCursor* top = QApplication::overrideCursor()) {
    m_lifted.push_back(*top);
    QApplication::restoreOverrideCursor();
  }
}

ModalCursorPause::~ModalCursorPause() {
  for (auto it = m_lifted.rbegin(); it != m_lifted.rend(); ++it) QApplication::setOverrideCursor(*it);
}

int RunModal(QDialog& dialog) {
  ModalWait wait;
  if (autoanswer::Active()) return AnswerWithoutShowing(dialog);
  PlaceOnOwner placement(dialog);
  return ResultCode(dialog.exec());
}

int RunSelfEndingModal(QDialog& dialog) {
  ModalWait wait;
  const bool wasOffScreen = dialog.testAttribute(Qt::WA_DontShowOnScreen);
  if (autoanswer::Active()) dialog.setAttribute(Qt::WA_DontShowOnScreen, true);
  PlaceOnOwner placement(dialog);
  const int result = ResultCode(dialog.exec());
  dialog.setAttribute(Qt::WA_DontShowOnScreen, wasOffScreen);
  return result;
}

QAction* RunMenu(QMenu& menu, const QPoint& at) {
  ModalWait wait;
  return menu.exec(at);
}

QWidget* DialogOwner() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal->isVisible() && !modal->testAttribute(Qt::WA_DontShowOnScreen)) return modal->window();
  if (QWidget* main = MainWindow()) return main;
  return QApplication::activeWindow();
}

QStringList FileFilterList(const char* filter) {
  const QStringList parts = QString::fromLatin1(filter).split(QLatin1Char('|'), Qt::SkipEmptyParts);
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) out << parts[i];
  return out;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  return BaseUnitsFromFont(metrics.horizontalAdvance(QString::fromLatin1(kDialogUnitAlphabet)), metrics.height());
}

QRect DialogRectToPixels(const QFont& font, const QRect& units) {
  const DialogRect edges{units.x(), units.y(), units.x() + units.width(), units.y() + units.height()};
  const DialogRect px = DialogRectToPixels(edges, BaseUnitsOf(font));
  return QRect(px.left, px.top, px.right - px.left, px.bottom - px.top);
}

}  // namespace platform
