#pragma once
// The window of a question host of kind 10 (the web widget): the static text "Web Widget
// Control" over the host's whole area. A right click on it reaches the host, which opens the
// widget's editor.
#include <QWidget>

#include "storage/PageObjects.h"
#include "storage/qt/PageWindows.h"

class QLabel;

namespace publishing {

class CWebWidgetWindow : public QWidget {
 public:
  CWebWidgetWindow(QWidget* parent, CQuestionBase& host);
  QLabel* Caption() const { return m_caption; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  CQuestionBase& m_host;
  QLabel* m_caption;
};

// Web widget objects for the hosts of kind 10, their windows, and the editor they open.
void InstallWebWidgetWindows(CQtPageWindowFactory& factory);

}  // namespace publishing
