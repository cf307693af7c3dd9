/*
 * Runs the two end-of-test windows and draws the printed score. Both windows fill themselves in
 * OnInitDialog: EndOfTestList puts a report list where the template has its control, the base
 * class initializes, then rows made from the score record go in and the columns are sized to them.
 * The windows hold plain pointers to the caller's record, which must outlive them; a null record
 * leaves empty lists. Printing passes from OnCommand through OnPrint and PrintOn to PaintScore,
 * which needs just a started painter and a callback for new pages.
 */
#include "scoring/qt/EndOfTestDlgs.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/TemplateControls.h"
#include "foundation/qt/WindowUtil.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "resources/Resource.h"
#include "scoring/ScoreReport.h"
#include "scoring/TestDialogs.h"

namespace {

constexpr uint32_t kMsgNoPrinter = 816001;
constexpr uint32_t kMsgStartDoc = 816002;

// The list box the template keeps in a list's place becomes a report list with these columns.
CAppListCtrl* EndOfTestList(CTemplateDialog& dlg, int id, const std::string& titles) {
  QWidget* holder = dlg.GetDlgItem(id);
  if (holder == nullptr) return nullptr;
  // A control that already is a report list is kept and merely set up again; otherwise the
  // replacement must answer to the same id, because List, Summary and Items look it up that way.
  auto* list = dynamic_cast<CAppListCtrl*>(holder);
  if (list == nullptr) {
    list = new CAppListCtrl;
    ui::ReplaceControl(holder, list);
  }
  list->SetExtendedStyle(kListFullRowSelect);
  list->SetColumns(titles, '\\');
  return list;
}

// Rows are added cell by cell: a backslash inside a report name or a page title stays in its cell.
void EndOfTestRows(CAppListCtrl* list, const std::vector<CReportRow>& rows) {
  if (list == nullptr) return;
  for (const CReportRow& row : rows) list->AddCells(static_cast<intptr_t>(row.data), row.cells);
}

}  // namespace

CQuestionsLeftWnd::CQuestionsLeftWnd(const CScoreRecord* record, CNavObjArray* books, QWidget* parent)
    : CAppDialog(res::IDD_QUESTIONS_LEFT, parent), m_pRecord(record), m_pBooks(books) {}

CAppListCtrl* CQuestionsLeftWnd::List() const {
  return dynamic_cast<CAppListCtrl*>(GetDlgItem(res::IDC_QUESTIONS_LEFT_LIST));
}

BOOL CQuestionsLeftWnd::OnInitDialog() {
  CAppListCtrl* list = EndOfTestList(*this, res::IDC_QUESTIONS_LEFT_LIST, "Question Name\\Question's Page Name");
  CAppDialog::OnInitDialog();
  if (list && m_pRecord) {
    EndOfTestRows(list, QuestionsLeftRows(*m_pRecord, m_pBooks));
    list->AutoSizeColumns();
  }
  return 1;
}

CScoreWnd::CScoreWnd(const CScoreRecord* record, QWidget* parent) : CAppDialog(res::IDD_SCORE, parent), m_pRecord(record) {}

CAppListCtrl* CScoreWnd::Summary() const { return dynamic_cast<CAppListCtrl*>(GetDlgItem(res::IDC_SCORE_SUMMARY)); }
CAppListCtrl* CScoreWnd::Items() const { return dynamic_cast<CAppListCtrl*>(GetDlgItem(res::IDC_SCORE_ITEMS)); }

BOOL CScoreWnd::OnInitDialog() {
  CAppListCtrl* items = EndOfTestList(*this, res::IDC_SCORE_ITEMS,
                                       "Question Name\\Correct/Incorrect\\Points\\Seen\\Answered\\Value");
  CAppListCtrl* summary = EndOfTestList(*this, res::IDC_SCORE_SUMMARY, "Field Name\\Field Data");
  CAppDialog::OnInitDialog();
  if (!m_pRecord) return 1;
  if (items) {
    EndOfTestRows(items, ScoreItemRows(*m_pRecord));
    // Every column follows its contents, Answered and Value included: kept at their titles'
    // widths, they cut "Not Answered" and short values.
    items->AutoSizeColumns();
  }
  if (summary) {
    EndOfTestRows(summary, ScoreSummaryRows(*m_pRecord));
    summary->AutoSizeColumns();
  }
  return 1;
}

void CScoreWnd::OnCommand(int id, int code) {
  if (id == res::IDC_SCORE_PRINT && code == kBnClicked) {
    OnPrint();
    return;
  }
  CAppDialog::OnCommand(id, code);
}

void CScoreWnd::CompactLayout() {
  EnsureInitialized();
  QWidget* ok = GetDlgItem(res::IDOK);
  if (ok == nullptr) return;
  // The gap under OK is measured before the buttons move, so the shorter window keeps it: with a
  // height of 400 and OK ending at 379 it is 21, and an OK moved up to end at 199 gives a height
  // of 220.
  const int margin = height() - ok->geometry().bottom();
  for (int id : {res::IDC_SCORE_ITEMS_LABEL, res::IDC_SCORE_ITEMS})
    if (QWidget* w = GetDlgItem(id)) w->hide();
  const struct {
    int button, place;
  } moves[] = {{res::IDCANCEL, res::IDC_SCORE_PLACE_CANCEL},
               {res::IDC_SCORE_PRINT, res::IDC_SCORE_PLACE_PRINT},
               {res::IDOK, res::IDC_SCORE_PLACE_OK}};
  for (const auto& m : moves) {
    QWidget* button = GetDlgItem(m.button);
    QWidget* place = GetDlgItem(m.place);
    // Just the geometry changes: a button that was hidden, as Cancel is, stays hidden.
    if (button && place) button->setGeometry(place->geometry());
  }
  SetClientSize(width(), ok->geometry().bottom() + margin);
}

void CScoreWnd::OnPrint() {
  if (!m_pRecord) return;
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  // PaintScore draws the whole record, so the dialog offers neither a page range nor a selection.
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  if (platform::RunModal(dialog) != platform::kIdOk) return;
  // An invalid printer becomes null, which PrintOn reports as a missing device.
  PrintOn(printer.isValid() ? &printer : nullptr);
}

void CScoreWnd::PrintOn(QPrinter* printer) {
  if (!m_pRecord) return;
  if (printer == nullptr) {
    AppMessageBox(kMsgNoPrinter, "GetPrinterDC Failed!", platform::kMbOk | platform::kMbIconStop);
    return;
  }
  printer->setDocName("Registration");
  QPainter painter;
  // This starts the print job and fails when, for example, the output file cannot be made; nothing
  // has been drawn by then.
  if (!painter.begin(printer)) {
    AppMessageBox(kMsgStartDoc, "STARTDOC escape problem!", platform::kMbOk | platform::kMbIconStop);
    return;
  }
  PaintScore(painter, *m_pRecord, printer->logicalDpiX(), printer->logicalDpiY(), printer->height(),
             [printer] { return printer->newPage(); });
  painter.end();
  activateWindow();
}

int PaintScore(QPainter& painter, const CScoreRecord& record, int dpiX, int dpiY, int pageHeight,
               const std::function<bool()>& newPage) {
  // All distances derive from the resolution: lines are a sixth of an inch apart, so 300 dpi gives
  // h = 50, a left edge at 150 and a right edge at 2400 - 75 = 2325.
  const int h = dpiY / 6;
  const int x = dpiX / 2;
  const int right = 8 * dpiX - dpiX / 4;
  // Text is placed by its top, as a device context draws it.
  auto text = [&](int y, const std::string& s) {
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), platform::ToQString(s));
  };
  auto rule = [&](int y) {
    // h / 8 adjoining lines make a thick rule, 6 pixels at 300 dpi; max keeps one line at low
    // resolutions.
    for (int i = 0; i < std::max(1, h / 8); ++i) painter.drawLine(x, y + i, right, y + i);
  };
  QFont font("DejaVu Sans Mono");
  font.setPixelSize(std::max(1, h * 2 / 3));
  painter.setFont(font);
  int pages = 1;
  int y = dpiY / 2;
  rule(y);
  y += h / 2;
  text(y, record.m_strTitle);
  y += h + h / 2;
  rule(y);
  y += h / 2;
  text(y, "Results:");
  y += h + h / 2;
  for (const std::string& line : PrintedSummaryLines(record)) {
    text(y, line);
    y += h;
  }
  y += h;
  rule(y);
  y += h / 2;
  text(y, "Answer Detail");
  y += h + h / 2;
  text(y, kPrintedDetailHeader);
  y += h + h / 4;
  painter.drawLine(x, y, right, y);
  y += h / 4;
  for (int32_t i = 0; i < record.GetSize(); ++i) {
    text(y, PrintedDetailLine(record.GetAt(i)));
    y += h;
    // y already stands at the next line here. On an 11-inch page at 300 dpi the limit is 3300 -
    // 150 = 3150; the second condition keeps a full last page from being followed by an empty one.
    if (pageHeight - dpiY / 2 < y && i + 1 < record.GetSize()) {
      // When the printer gives no further page, the remaining lines are dropped and the count
      // covers the pages begun so far.
      if (!newPage()) break;
      ++pages;
      y = dpiY;
    }
  }
  return pages;
}

void InstallEndOfTestDialogs() {
  CQuestionsLeftDlg::SetPresenter([](CQuestionsLeftDlg& dlg) {
    CQuestionsLeftWnd wnd(dlg.GetScoreRecord(), dlg.GetBooks(), QApplication::activeWindow());
    return wnd.DoModal() == platform::kIdOk ? platform::kIdOk : platform::kIdCancel;
  });
  CScoreDlg::SetPresenter([](CScoreDlg& dlg) {
    CScoreWnd wnd(dlg.GetScoreRecord(), QApplication::activeWindow());
    wnd.DoModal();
    // However the window was closed, the caller gets OK.
    return platform::kIdOk;
  });
}
