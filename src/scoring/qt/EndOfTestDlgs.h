#pragma once
// The windows of "Questions Left" (template 278) and "Score" (template 240), and the printed score.
#include <functional>

#include "foundation/qt/AppDialog.h"
#include "storage/NavObj.h"
#include "storage/ScoreRecord.h"

class CAppListCtrl;
class QPainter;
class QPrinter;

class CQuestionsLeftWnd : public CAppDialog {
 public:
  CQuestionsLeftWnd(const CScoreRecord* record, CNavObjArray* books, QWidget* parent);
  CAppListCtrl* List() const;

 protected:
  BOOL OnInitDialog() override;

 private:
  const CScoreRecord* m_pRecord;
  CNavObjArray* m_pBooks;
};

class CScoreWnd : public CAppDialog {
 public:
  CScoreWnd(const CScoreRecord* record, QWidget* parent);
  CAppListCtrl* Summary() const;
  CAppListCtrl* Items() const;
  // "Print": the print dialog, then the printer it set up.
  void OnPrint();
  // Prints the score on a printer the print dialog has set up; null stands for a printer that
  // gave no device to draw on. Each failure is told to the learner.
  void PrintOn(QPrinter* printer);
  // The summary alone: the itemized list and its label go, Cancel, Print and OK take the places
  // kept for them under the summary, and the window ends below them.
  void CompactLayout();

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;

 private:
  const CScoreRecord* m_pRecord;
};

// Draws the score on a started painter of a printer (or PDF writer) at dpiX x dpiY with the
// given printable height in pixels; newPage starts the next page. The number of pages drawn.
int PaintScore(QPainter& painter, const CScoreRecord& record, int dpiX, int dpiY, int pageHeight,
               const std::function<bool()>& newPage);

// The presenters of CQuestionsLeftDlg and CScoreDlg run these windows.
void InstallEndOfTestDialogs();
