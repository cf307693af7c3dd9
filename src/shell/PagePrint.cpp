#include "shell/PagePrint.h"

#include <QAbstractPrintDialog>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <optional>
#include <utility>

#include "foundation/Geometry.h"
#include "foundation/qt/QtRect.h"
#include "platform/MessageBox.h"
#include "platform/qt/Dialogs.h"
#include "shell/CourseOpsIds.h"

using namespace courseops;

namespace {

constexpr char kDocumentName[] = "Vexanta Corvane Course";

PrinterFactory& Factory() {
  static PrinterFactory factory;
  return factory;
}

// The page settings of the last Print Setup answered with OK.
std::optional<QPageLayout>& ChosenLayout() {
  static std::optional<QPageLayout> layout;
  return layout;
}

// The print dialog, with the selection preselected, page numbers off and every page number 0.
bool AskPrinter(QPrinter& printer, QWidget* owner) {
  QPrintDialog dialog(&printer, owner);
  // Added to the dialog's own options: replacing them would take away Print to File, the only
  // destination a machine without a printer has.
  dialog.setOption(QAbstractPrintDialog::PrintSelection);
  dialog.setPrintRange(QAbstractPrintDialog::Selection);
  dialog.setMinMax(0, 0);
  dialog.setFromTo(0, 0);
  const QString presetFile = printer.outputFileName();
  if (platform::RunModal(dialog) != platform::kIdOk) return false;
  // A file destination that the dialog left without a name keeps the one the printer came with.
  if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
    printer.setOutputFileName(presetFile);
  return true;
}

}  // namespace

void SetPrinterFactory(PrinterFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<QPrinter> MakePrinter() {
  std::unique_ptr<QPrinter> printer = Factory() ? Factory()() : std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (printer && ChosenLayout()) printer->setPageLayout(*ChosenLayout());
  return printer;
}

BOOL RunPrintSetup(QWidget* owner) {
  std::unique_ptr<QPrinter> printer = MakePrinter();
  QPageSetupDialog dialog(printer.get(), owner);
  dialog.setWindowTitle("Print Setup");
  if (platform::RunModal(dialog) != platform::kIdOk) return 0;
  ChosenLayout() = printer->pageLayout();
  return 1;
}

void ForgetPrintSetup() { ChosenLayout().reset(); }

CRect PrintTargetRect(int dpiX, int dpiY, int printableWidth, int printableHeight, int viewWidth, int viewHeight) {
  const int left = dpiX / 2;
  const int top = dpiY / 2;
  if (viewWidth <= 0 || viewHeight <= 0) return CRect(left, top, left, top);
  const CRect frame(0, 0, printableWidth - 2 * left, printableHeight - 2 * top);
  if (frame.IsRectEmpty()) return CRect(left, top, left, top);
  const CRect view(0, 0, viewWidth, viewHeight);
  // Stretch keeping the aspect ratio, not centred.
  const CRect fitted = FitRect(view, view, frame, view, 1, 0, 1);
  return CRect(left, top, left + fitted.Width(), top + fitted.Height());
}

BOOL PrintViewPage(QWidget* view, QPrinter* printer, QPainter* painter, BOOL startDoc, BOOL endDoc) {
  std::unique_ptr<QPrinter> own;
  if (printer == nullptr) {
    own = MakePrinter();
    if (!AskPrinter(*own, view)) return 0;
    printer = own.get();
  }
  QPainter ownPainter;
  QPainter* p = painter;
  if (startDoc || p == nullptr) {
    printer->setDocName(kDocumentName);
    if (!ownPainter.begin(printer)) {
      AppMessageBox(kMsgStartDocFailed, "StartDoc Failed", platform::kMbIconStop);
      return 0;
    }
    p = &ownPainter;
  } else if (!printer->newPage()) {
    // The page could not start: nothing is drawn, the document still ends as asked.
    if (endDoc) p->end();
    return 0;
  }

  const int dpiX = printer->logicalDpiX();
  const int dpiY = printer->logicalDpiY();
  const QSize viewSize = view ? view->size() : QSize();
  const CRect target = PrintTargetRect(dpiX, dpiY, printer->width(), printer->height(), viewSize.width(),
                                       viewSize.height());
  BOOL printed = 0;
  if (view != nullptr && !target.IsRectEmpty()) {
    // The view and its children as they paint themselves, not what the screen shows.
    const QPixmap picture = view->grab();
    if (!picture.isNull()) {
      p->setRenderHint(QPainter::SmoothPixmapTransform, false);
      p->drawPixmap(ToQRect(target), picture);
      printed = 1;
    }
  }
  if (endDoc) p->end();
  return printed;
}
