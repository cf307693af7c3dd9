/*
 * Shows a caption over the area of a web widget host and hands right button presses to that host.
 * InstallWebWidgetWindows registers the widget objects and the editor, then puts its own maker in
 * front of the factory's present one, so that hosts of the web widget kind get this window and
 * everything else is made as before.
 */
#include "publishing/qt/WebWidgetWindow.h"

#include <QLabel>
#include <QMouseEvent>

#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"
#include "publishing/WebWidget.h"
#include "publishing/qt/WebWidgetEditor.h"

namespace publishing {

// The host is held by reference and must outlive the window; the label is a child that Qt deletes
// with it.
CWebWidgetWindow::CWebWidgetWindow(QWidget* parent, CQuestionBase& host)
    : QWidget(parent), m_host(host), m_caption(new QLabel(platform::ToQString(kWebWidgetCaption), this)) {
  platform::SetWindowId(m_caption, kWebWidgetControlId);
  // The static text lets clicks through to the host, as the system's static control does.
  m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_caption->setAutoFillBackground(true);
  m_caption->setGeometry(rect());
}

void CWebWidgetWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the label, so it has to follow each new size here.
  m_caption->setGeometry(rect());
}

void CWebWidgetWindow::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() == Qt::RightButton) m_host.OnRButtonDown();
}

void InstallWebWidgetWindows(CQtPageWindowFactory& factory) {
  InstallWebWidgetObjects();
  InstallWebWidgetEditor();
  // Fetched before the replacement and captured by value, as the lambda runs long after this
  // function has returned.
  CQtPageWindowFactory::WidgetMaker previous = factory.GetWidgetMaker();
  factory.SetWidgetMaker([previous](QWidget* parent, CPageObject& object, const PageWindowParams& params) -> QWidget* {
    auto* host = dynamic_cast<CQuestionBase*>(&object);
    if (host && host->m_nKind == kQuestionWebWidget) return new CWebWidgetWindow(parent, *host);
    return previous ? previous(parent, object, params) : nullptr;
  });
}

}  // namespace publishing
