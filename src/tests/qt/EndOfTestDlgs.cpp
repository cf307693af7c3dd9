/*
 * Shows the two windows that end a test and prints the score. InstallEndOfTestDialogs must run
 * first, so that the questions-left and score dialogs open these windows and turn their outcome
 * into dialog ids. Both windows fill their lists once, in the constructor, from report rows made
 * out of the score record. Printing draws from that same record, which is borrowed and must
 * outlive the window.
 */
#include "tests/qt/EndOfTestDlgs.h"

#include <QApplication>
#include <QFont>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/AppMessageBox.h"
#include "platform/qt/Convert.h"
#include "tests/ScoreReport.h"
#include "tests/TestDialogs.h"

namespace {

constexpr uint32_t kMsgNoPrinter = 816001;
constexpr uint32_t kMsgStartDoc = 816002;

QTreeWidget* MakeList(const std::vector<std::string>& headers, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  QStringList labels;
  for (const std::string& h : headers) labels << platform::ToQString(h);
  list->setHeaderLabels(labels);
  return list;
}

void Fill(QTreeWidget* list, const std::vector<CReportRow>& rows) {
  for (const CReportRow& row : rows) {
    // Constructing the item with the list as parent appends it and gives the list ownership.
    auto* item = new QTreeWidgetItem(list);
    for (size_t i = 0; i < row.cells.size(); ++i) item->setText(static_cast<int>(i), platform::ToQString(row.cells[i]));
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(row.data));
  }
  // Each column as wide as the larger of its header and its contents.
  for (int c = 0; c < list->columnCount(); ++c) list->resizeColumnToContents(c);
}

}  // namespace

CQuestionsLeftWnd::CQuestionsLeftWnd(const CScoreRecord* record, CNavObjArray* books, QWidget* parent)
    : QDialog(parent), m_pList(MakeList({"Question Name", "Question's Page Name"}, this)) {
  setWindowTitle("Questions Left");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("You are about to leave the test.", this));
  layout->addWidget(new QLabel("These questions remain unanswered...", this));
  layout->addWidget(m_pList);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Without a record the window still opens, with an empty list.
  if (record) Fill(m_pList, QuestionsLeftRows(*record, books));
}

CScoreWnd::CScoreWnd(const CScoreRecord* record, QWidget* parent)
    : QDialog(parent),
      m_pRecord(record),
      m_pSummary(MakeList({"Field Name", "Field Data"}, this)),
      m_pItems(MakeList({"Question Name", "Correct/Incorrect", "Points", "Seen", "Answered", "Value"}, this)) {
  setWindowTitle("Score");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Summary Information", this));
  layout->addWidget(m_pSummary);
  layout->addWidget(new QLabel("Itemized Information", this));
  layout->addWidget(m_pItems);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  // The action role emits neither accepted nor rejected, so printing leaves the window open.
  QPushButton* print = buttons->addButton("Print", QDialogButtonBox::ActionRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
  if (record) {
    Fill(m_pSummary, ScoreSummaryRows(*record));
    Fill(m_pItems, ScoreItemRows(*record));
  }
  resize(640, 520);
}

void CScoreWnd::OnPrint() {
  if (!m_pRecord) return;
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  // Page range and selection are turned off because PaintScore draws the score from its first line
  // and takes no range.
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  if (dialog.exec() != QDialog::Accepted) return;
  if (!printer.isValid()) {
    AppMessageBox(kMsgNoPrinter, "GetPrinterDC Failed!", platform::kMbOk | platform::kMbIconStop);
    return;
  }
  printer.setDocName("Registration");
  // Declared after the printer so that it is destroyed first; a painter must not outlive its
  // device.
  QPainter painter;
  if (!painter.begin(&printer)) {
    AppMessageBox(kMsgStartDoc, "STARTDOC escape problem!", platform::kMbOk | platform::kMbIconStop);
    return;
  }
  PaintScore(painter, *m_pRecord, printer.logicalDpiX(), printer.logicalDpiY(), printer.height(),
             [&printer] { return printer.newPage(); });
  painter.end();
  activateWindow();
}

int PaintScore(QPainter& painter, const CScoreRecord& record, int dpiX, int dpiY, int pageHeight,
               const std::function<bool()>& newPage) {
  // Measures follow the resolution: six lines to the inch, a half-inch left margin and a right
  // edge at 7.75 inches. At 600 dpi h is 100, x is 300 and right is 4800 - 150 = 4650.
  const int h = dpiY / 6;
  const int x = dpiX / 2;
  const int right = 8 * dpiX - dpiX / 4;
  // Text is placed by its top, as a device context draws it.
  auto text = [&](int y, const std::string& s) {
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), platform::ToQString(s));
  };
  auto rule = [&](int y) {
    // At least one line is drawn even when h / 8 rounds to 0; at 600 dpi the rule is 12 pixels
    // thick.
    for (int i = 0; i < std::max(1, h / 8); ++i) painter.drawLine(x, y + i, right, y + i);
  };
  QFont font("DejaVu Sans Mono");
  // Set in pixels so the text follows the given dpiY: a line height of 100 gives 66. The lower
  // bound of 1 matters because Qt rejects a pixel size of 0.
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
    // Breaks once the next line would start in the bottom half inch, and only if a line is left,
    // so no empty page follows the last one. With a height of 6600 at 600 dpi the limit is 6300,
    // and the next page starts at 600.
    if (pageHeight - dpiY / 2 < y && i + 1 < record.GetSize()) {
      // A failed page change ends the drawing; the count returned then covers only the pages that
      // were started.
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
    // Closing the window or pressing Escape counts as Cancel, so only the OK button ends the test.
    return wnd.exec() == QDialog::Accepted ? platform::kIdOk : platform::kIdCancel;
  });
  CScoreDlg::SetPresenter([](CScoreDlg& dlg) {
    CScoreWnd wnd(dlg.GetScoreRecord(), QApplication::activeWindow());
    // The outcome is ignored: the score is only shown, so OK is returned however the window was
    // closed.
    wnd.exec();
    return platform::kIdOk;
  });
}
