#pragma once
// Printing the shown page: the view and its page objects are drawn off screen into the printer at
// the top left corner inside half-inch margins, as large as the margins allow, undistorted.
//
// The view is rendered from its widgets rather than captured from the screen, so windows that
// cover the view, the closing print dialog and anything else on the screen never reach the paper,
// and no capture file is needed.
#include <functional>
#include <memory>

#include "foundation/AppMessageBox.h"
#include "foundation/Rect.h"

class QPainter;
class QPrinter;
class QWidget;

// Where the view's picture goes on the printable area (device pixels, origin at the printable
// area's top left): the view's size fitted into the area less half an inch on every side, kept
// in proportion, placed at the left and top margin.
CRect PrintTargetRect(int dpiX, int dpiY, int printableWidth, int printableHeight, int viewWidth, int viewHeight);

// Prints the view on one page. Without a printer of the caller's, a printer is made and the print
// dialog is shown (selection preselected, no page numbers); anything but OK prints nothing and
// returns 0. With startDoc the document "Vexanta Corvane Course" is started (a failure shows
// "StartDoc Failed" and prints nothing); without it the caller's painter is already printing on
// the printer and the page is added as a new page. With endDoc the document ends. A view that
// cannot be rendered leaves the page blank; the page and the document still end. 1 when a page
// was printed. A document that does not end well (a full disk) is said not printed; printed to a
// file, the page goes to the file whole or not at all: no cut file is left, and a file that stood
// under that name keeps its bytes.
BOOL PrintViewPage(QWidget* view, QPrinter* printer, QPainter* painter, BOOL startDoc, BOOL endDoc);

// Print Setup: the printer set-up dialog over a printer as MakePrinter makes it; on OK its page
// settings stay the program's for every later print. 1 on OK.
BOOL RunPrintSetup(QWidget* owner);

// Forgets the page settings chosen in Print Setup, as at the program's start: a test that hands in
// a printer of its own starts from that printer's settings whatever an earlier test chose.
void ForgetPrintSetup();

// Makes the printer that the print dialog starts from; by default the system's default printer.
// Tests hand in a printer that writes a PDF file. The page settings chosen in Print Setup apply.
using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
void SetPrinterFactory(PrinterFactory factory);
std::unique_ptr<QPrinter> MakePrinter();
