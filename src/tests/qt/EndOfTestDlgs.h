#pragma once
// The windows of "Questions Left" and "Score", and the printed score.
#include <QDialog>

#include <functional>

#include "storage/NavObj.h"
#include "storage/ScoreRecord.h"

class QPainter;
class QPushButton;
class QTreeWidget;

class CQuestionsLeftWnd : public QDialog {
 public:
  CQuestionsLeftWnd(const CScoreRecord* record, CNavObjArray* books, QWidget* parent);
  QTreeWidget* List() const { return m_pList; }

 private:
  QTreeWidget* m_pList;
};

class CScoreWnd : public QDialog {
 public:
  CScoreWnd(const CScoreRecord* record, QWidget* parent);
  QTreeWidget* Summary() const { return m_pSummary; }
  QTreeWidget* Items() const { return m_pItems; }
  // "Print": the print dialog, then the printer.
  void OnPrint();

 private:
  const CScoreRecord* m_pRecord;
  QTreeWidget* m_pSummary;
  QTreeWidget* m_pItems;
};

// Draws the score on a started painter of a printer (or PDF writer) at dpiX x dpiY with the
// given printable height in pixels; newPage starts the next page. The number of pages drawn.
int PaintScore(QPainter& painter, const CScoreRecord& record, int dpiX, int dpiY, int pageHeight,
               const std::function<bool()>& newPage);

// The presenters of CQuestionsLeftDlg and CScoreDlg run these windows.
void InstallEndOfTestDialogs();
