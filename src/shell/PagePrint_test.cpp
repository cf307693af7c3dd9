#include "shell/PagePrint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/MessageBox.h"
#include "shell/ShellTestSupport.h"
#include "testsupport/TestEnv.h"

namespace {

TEST(PagePrint, TargetRectangles) {
  struct Case {
    const char* what;
    int dpiX, dpiY, width, height, viewWidth, viewHeight;
    CRect expected;
  };
  const Case cases[] = {
      // A portrait page: a view twice as wide as high fills the width between the margins and
      // takes half of it in height, at the top left margin.
      {"wide view on portrait", 100, 100, 850, 1100, 400, 200, CRect(50, 50, 800, 425)},
      // A tall view fills the height and stays at the left margin, never centred.
      {"tall view", 100, 100, 850, 1100, 100, 400, CRect(50, 50, 300, 1050)},
      // Margins are the integer halves of each axis' resolution.
      {"uneven resolution", 301, 151, 2000, 1000, 100, 100, CRect(150, 75, 150 + 850, 75 + 850)},
      {"no room inside the margins", 100, 100, 100, 100, 400, 200, CRect(50, 50, 50, 50)},
      {"empty view", 100, 100, 850, 1100, 0, 200, CRect(50, 50, 50, 50)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PrintTargetRect(c.dpiX, c.dpiY, c.width, c.height, c.viewWidth, c.viewHeight), c.expected) << c.what;
}

// A view of 400 x 200 pixels, red, with one page object: a blue square in its lower right
// quarter.
class ViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.setAutoFillBackground(true);
    QPalette p = view_.palette();
    p.setColor(QPalette::Window, Qt::red);
    view_.setPalette(p);
    view_.resize(400, 200);
    auto* object = new QWidget(&view_);
    object->setAutoFillBackground(true);
    QPalette q = object->palette();
    q.setColor(QPalette::Window, Qt::blue);
    object->setPalette(q);
    object->setGeometry(300, 100, 100, 100);
    // The sheet is the printer's below, not one that Print Setup chose in an earlier test.
    ForgetPrintSetup();
    pdf_ = testenv::MakeTempDir("print") + "/page.pdf";
    const std::string path = pdf_;
    SetPrinterFactory([path] {
      auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(QString::fromStdString(path));
      printer->setResolution(300);
      printer->setPageSize(QPageSize(QPageSize::Letter));
      printer->setPageOrientation(QPageLayout::Portrait);
      // The printable area is the whole sheet, so the half-inch margins are measured from the
      // paper's edge.
      printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
      return printer;
    });
  }
  void TearDown() override { SetPrinterFactory(nullptr); }

  QWidget view_;
  std::string pdf_;
};

bool IsNear(QColor c, QColor want) {
  return std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
         std::abs(c.blue() - want.blue()) < 40;
}

TEST_F(ViewFixture, PrintsThePageIntoAPdfThroughTheDialog) {
  shelltest::AutoAnswer answers("default");
  testing::internal::CaptureStderr();
  const BOOL printed = PrintViewPage(&view_, nullptr, nullptr, 1, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed, 1) << err;
  EXPECT_NE(err.find("dialog: "), std::string::npos) << "the print dialog was answered: " << err;

  ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf_)));
  const QImage page = shelltest::RenderPdfPage(pdf_, 100);  // Letter at 100 dpi: 850 x 1100
  ASSERT_FALSE(page.isNull());
  ASSERT_EQ(page.size(), QSize(850, 1100));
  // The picture spans (50,50)-(800,425): half-inch margins, the whole width between them, the
  // view's 2:1 proportion kept, nothing centred.
  struct Probe {
    int x, y;
    QColor want;
  };
  const Probe probes[] = {
      {45, 45, Qt::white},   {53, 53, Qt::red},      {45, 200, Qt::white}, {200, 45, Qt::white},
      {796, 60, Qt::red},    {804, 60, Qt::white},   {60, 421, Qt::red},   {60, 429, Qt::white},
      // The page object, drawn off screen with the view: its square starts at 3/4 of the width
      // and half the height of the picture.
      {50 + 750 * 3 / 4 + 4, 50 + 375 / 2 + 4, Qt::blue}, {50 + 750 * 3 / 4 - 4, 50 + 375 / 2 + 4, Qt::red},
      {796, 421, Qt::blue},
      // Below the picture the page stays empty: it was not centred vertically.
      {425, 760, Qt::white},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(IsNear(page.pixelColor(p.x, p.y), p.want))
        << p.x << "," << p.y << " is " << page.pixelColor(p.x, p.y).name().toStdString();
}

// Printed to a PDF file on a disk that takes no more than a few kilobytes (a file size limit set
// in a child process, as a full disk refuses the rest): the learner is told the page could not be
// printed, no cut file is left under the chosen name, and a file that stood there before keeps
// its bytes. A new file is chosen in the print dialog; over an earlier one (where the dialog would
// ask whether to replace it) the printer is handed in.
TEST_F(ViewFixture, APageThatCannotBeWrittenWholeIsSaidAndLeavesNoCutFile) {
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before ? "over an earlier copy" : "a new file");
    const std::string earlier = "%PDF-1.4 an earlier good copy %%EOF\n";
    if (before) testenv::WriteFileBytes(pdf_, earlier);
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(said[1], 2);
      ::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit {4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::setenv("CORVANE_AUTO_ANSWER", "default", 1);
      platform::autoanswer::Reset();
      std::unique_ptr<QPrinter> printer = before ? MakePrinter() : nullptr;
      std::_Exit(PrintViewPage(&view_, printer.get(), nullptr, 1, 1) ? 1 : 0);
    }
    ::close(said[1]);
    std::string told;
    char buffer[4096];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<size_t>(n));
    ::close(said[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "said to be printed";
    EXPECT_NE(told.find("message: Halvenworks | The page could not be printed to " + pdf_ + ". | ok"), std::string::npos)
        << told;
    if (before)
      EXPECT_EQ(testenv::ReadFileBytes(pdf_), earlier);
    else
      EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf_)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(pdf_).parent_path()),
                            std::filesystem::directory_iterator()),
              before ? 1 : 0);
    std::filesystem::remove(pdf_);
  }
}

TEST_F(ViewFixture, CancelPrintsNothing) {
  shelltest::AutoAnswer answers("cancel");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PrintViewPage(&view_, nullptr, nullptr, 1, 1), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf_)));
}

TEST_F(ViewFixture, AViewThatCannotBeRenderedLeavesTheDocumentWithABlankPage) {
  shelltest::AutoAnswer answers("default");
  view_.resize(0, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PrintViewPage(&view_, nullptr, nullptr, 1, 1), 0);
  testing::internal::GetCapturedStderr();
  // The page and the document still ended: a readable one-page PDF without any picture.
  const QImage page = shelltest::RenderPdfPage(pdf_, 20);
  ASSERT_FALSE(page.isNull());
  for (int y = 0; y < page.height(); y += 5)
    for (int x = 0; x < page.width(); x += 5) ASSERT_TRUE(IsNear(page.pixelColor(x, y), Qt::white)) << x << "," << y;
}

TEST_F(ViewFixture, APainterOfTheCallersAddsAPage) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf_));
  printer.setResolution(100);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
  QPainter painter(&printer);
  EXPECT_EQ(PrintViewPage(&view_, &printer, &painter, 0, 0), 1);
  EXPECT_EQ(PrintViewPage(&view_, &printer, &painter, 0, 1), 1);
  EXPECT_FALSE(painter.isActive());
  QProcess info;
  info.start("pdfinfo", {QString::fromStdString(pdf_)});
  ASSERT_TRUE(info.waitForFinished(60000));
  // The caller's first page stays empty; each call adds one page.
  EXPECT_TRUE(QString::fromLocal8Bit(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+3")));
}


// The learner's road on a machine without a printer: the print dialog as Qt shows it, with the
// program's own printer (no ready-made one), offers "Print to File (PDF)"; chosen with a file name,
// the page is written there.
TEST(PagePrintDialog, WithoutAPrinterTheDialogOffersPrintToFile) {
  QWidget view;
  view.setAutoFillBackground(true);
  QPalette palette = view.palette();
  palette.setColor(QPalette::Window, Qt::red);
  view.setPalette(palette);
  view.resize(400, 200);
  const std::string pdf = testenv::MakeTempDir("print-to-file") + "/page.pdf";
  // The dialog is shown for real; whatever comes after it (a failure's message) is answered again.
  const std::string answering = std::getenv("CORVANE_AUTO_ANSWER") ? std::getenv("CORVANE_AUTO_ANSWER") : "default";
  ::unsetenv("CORVANE_AUTO_ANSWER");
  platform::autoanswer::Reset();
  auto answerAgain = [&answering] {
    ::setenv("CORVANE_AUTO_ANSWER", answering.c_str(), 1);
    platform::autoanswer::Reset();
  };
  QStringList offered;
  bool driven = false;
  // Driven like a hand would: the destination chosen in the printer list, the file name typed,
  // then OK.
  std::function<void()> drive = [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      QTimer::singleShot(50, drive);
      return;
    }
    driven = true;
    answerAgain();
    QComboBox* printers = dialog->findChild<QComboBox*>("printers");
    QLineEdit* file = dialog->findChild<QLineEdit*>("filename");
    QDialogButtonBox* buttons = dialog->findChild<QDialogButtonBox*>();
    if (!printers || !file || !buttons) {
      dialog->reject();
      return;
    }
    for (int i = 0; i < printers->count(); ++i) offered << printers->itemText(i);
    const int toFile = printers->findText("Print to File (PDF)");
    if (toFile < 0) {
      dialog->reject();
      return;
    }
    printers->setCurrentIndex(toFile);
    file->setText(QString::fromStdString(pdf));
    buttons->button(QDialogButtonBox::Ok)->click();
  };
  QTimer::singleShot(0, drive);
  testing::internal::CaptureStderr();
  const BOOL printed = PrintViewPage(&view, nullptr, nullptr, 1, 1);
  const std::string told = testing::internal::GetCapturedStderr();
  answerAgain();
  EXPECT_EQ(told.find("message: "), std::string::npos) << told;
  ASSERT_TRUE(driven) << "no print dialog showed";
  EXPECT_TRUE(offered.contains("Print to File (PDF)")) << offered.join(", ").toStdString();
  EXPECT_EQ(printed, 1);
  const QImage page = shelltest::RenderPdfPage(pdf, 50);
  ASSERT_FALSE(page.isNull()) << "nothing was printed into " << pdf;
  // The view's red fills the page's width inside its margins, half as high: over a tenth of the
  // sheet whatever its size.
  int red = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) red += IsNear(page.pixelColor(x, y), Qt::red) ? 1 : 0;
  EXPECT_GT(red, page.width() * page.height() / 10) << page.width() << "x" << page.height();
}

}  // namespace
