#include "shell/PagePrint.h"

#include <unistd.h>

#include <QAbstractPrintDialog>
#include <QFile>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <optional>
#include <string>
#include <utility>

#include "foundation/Geometry.h"
#include "foundation/qt/QtRect.h"
#include "platform/MessageBox.h"
#include "platform/PrivateTemp.h"
#include "platform/ReplaceFile.h"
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

// A PDF file printed aside, in this user's private folder, then put in place whole.
class PrintFileDraft {
 public:
  explicit PrintFileDraft(QPrinter& printer) : m_printer(printer), m_target(printer.outputFileName().toStdString()) {
    const int fd = platform::MakePrivateTempFile("print-", ".pdf", &m_draft);
    if (fd < 0) return;
    ::close(fd);
    printer.setOutputFileName(QString::fromStdString(m_draft));
  }
  ~PrintFileDraft() { Discard(); }
  PrintFileDraft(const PrintFileDraft&) = delete;
  PrintFileDraft& operator=(const PrintFileDraft&) = delete;

  bool Ready() const { return !m_draft.empty(); }
  // The printer is given its file name back; the draft goes.
  void Discard() {
    if (m_draft.empty()) return;
    ::unlink(m_draft.c_str());
    m_draft.clear();
    m_printer.setOutputFileName(QString::fromStdString(m_target));
  }
  // The ended document takes the file's place when it is whole: a PDF ends with its end-of-file
  // mark, which a writer cut short by a full disk never reaches.
  bool Finish(bool ended) {
    std::string bytes;
    bool whole = ended && ReadDraft(bytes);
    if (whole) {
      const size_t end = bytes.find_last_not_of("\r\n");
      whole = end != std::string::npos && end >= 4 && bytes.compare(end - 4, 5, "%%EOF") == 0;
    }
    std::string error;
    whole = whole && platform::ReplaceFileContents(m_target, bytes, platform::UmaskedMode(0666), error);
    Discard();
    return whole;
  }
  BOOL Fail() {
    Discard();
    AppMessageBoxF(kMsgPageNotPrinted, platform::kMbOk | platform::kMbIconStop, "The page could not be printed to %s.",
                   m_target.c_str());
    return 0;
  }

 private:
  bool ReadDraft(std::string& bytes) const {
    QFile file(QString::fromStdString(m_draft));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.readAll();
    bytes.assign(data.constData(), static_cast<size_t>(data.size()));
    return file.error() == QFileDevice::NoError;
  }

  QPrinter& m_printer;
  std::string m_target;
  std::string m_draft;
};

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
  // A file that this call starts and ends is first written aside, and takes its name only when
  // it is whole.
  std::optional<PrintFileDraft> draft;
  if ((startDoc || p == nullptr) && endDoc && printer->outputFormat() == QPrinter::PdfFormat &&
      !printer->outputFileName().isEmpty()) {
    draft.emplace(*printer);
    if (!draft->Ready()) return draft->Fail();
  }
  if (startDoc || p == nullptr) {
    printer->setDocName(kDocumentName);
    if (!ownPainter.begin(printer)) {
      if (draft) draft->Discard();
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
  if (!endDoc) return printed;
  const bool ended = p->end();
  if (draft) return draft->Finish(ended) ? printed : draft->Fail();
  if (!ended) {
    AppMessageBox(kMsgPageNotPrinted, "The page could not be printed.", platform::kMbIconStop);
    return 0;
  }
  return printed;
}
