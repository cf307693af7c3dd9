// The Marker Dialog, driven as an author would: the image's markers come into the preview, a
// line dragged on it becomes a marker with its direction, and OK maps every window back to the
// picture with its font height.
#include "images/qt/MarkerDlg.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "foundation/Settings.h"
#include "images/Image.h"
#include "images/qt/ImageWindows.h"
#include "images/qt/PreviewTestSupport.h"
#include "resources/MarkerDialogIds.h"
#include "resources/Resource.h"
#include "testsupport/TestEnv.h"

namespace images {

namespace {

// A 261 x 167 picture: twice its size in the 522 x 335 preview.
struct MarkerDialogFixture {
  // Declared before the dialog, which keeps a pointer to it, and so destroyed after it.
  CMarkerArray markers;
  CMarkerDialog dlg;

  MarkerDialogFixture() {
    LoadAppSettings();
    const std::string path = previewtest::GreyPicture("marker-dlg", 261, 167);
    CMarker m;
    m.m_rect = CRect(10, 10, 60, 30);
    m.m_strText = "old";
    // A height that no expected result shares, so the tests can tell that the dialog replaced it.
    m.m_dFontHeight = 7;
    markers.Add(m);
    dlg.m_strFileName = path;
    dlg.m_pMarkers = &markers;
    // Runs OnInitDialog without showing the dialog; the file name and the markers must be set by
    // then, as the preview is built from them.
    dlg.EnsureInitialized();
  }
  ~MarkerDialogFixture() { UnloadAppSettings(); }
  void Drag(CPoint from, CPoint to) {
    QWidget* w = dlg.PreviewWindow();
    // The last argument is the set of buttons still down during the event, which is why the
    // release passes none.
    const auto send = [w](QEvent::Type type, CPoint p, Qt::MouseButtons held) {
      const QPointF at(p.x, p.y);
      QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
      QCoreApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    // Lets anything the release has queued run before the caller looks at the markers.
    QCoreApplication::processEvents();
  }
};

TEST(MarkerDlg, ImageMarkersComeInSelectedAndTheTextEnablesAdd) {
  MarkerDialogFixture f;
  images::CImage& preview = *f.dlg.Preview();
  ASSERT_EQ(preview.m_markers.GetSize(), 1);
  const CMarkerWindow* w = preview.m_markers[0].m_pWindow;
  ASSERT_NE(w, nullptr);
  // The picture rectangle (10, 10, 60, 30) doubled by the preview's scale.
  EXPECT_EQ(w->m_marker.m_rcCurrent, CRect(20, 20, 120, 60));
  EXPECT_EQ(w->m_bSelected, 1);
  EXPECT_TRUE(w->IsWindowEnabled());
  EXPECT_EQ(w->m_marker.m_dFontHeight, 0.0);
  EXPECT_EQ(f.markers[0].m_pWindow, nullptr) << "the image's own records are left alone";
  EXPECT_EQ(f.dlg.TextPage().GetDlgItemText(res::IDC_MARKER_FONT), "Arial ");

  QWidget* add = f.dlg.GetDlgItem(res::IDC_MARKER_ADD);
  auto* edit = f.dlg.TextPage().Item<QPlainTextEdit>(res::IDC_MARKER_TEXT);
  ASSERT_TRUE(add && edit);
  EXPECT_FALSE(add->isEnabled());
  edit->setPlainText("Look");
  EXPECT_TRUE(add->isEnabled());
  // The text page has stored the text before the dialog decides about Add, so both agree after a
  // single change.
  EXPECT_EQ(f.dlg.TextPage().m_marker.m_strText, "Look");
  edit->setPlainText("");
  EXPECT_FALSE(add->isEnabled());
}

TEST(MarkerDlg, ADraggedLineGetsItsDirectionAndOkMapsWindowsBack) {
  MarkerDialogFixture f;
  images::CImage& preview = *f.dlg.Preview();
  // A real click is needed here: it runs the page's handler, which passes the shape to the working
  // marker.
  f.dlg.ShapesPage().Item<QRadioButton>(res::IDC_MARKER_SHAPES[1])->click();
  EXPECT_EQ(f.dlg.TextPage().m_marker.m_nShape, kMarkerShapeLine);
  // Checking alone is enough for an arrow, because AddMarker reads the radios itself.
  f.dlg.ShapesPage().Item<QRadioButton>(res::IDC_MARKER_ARROWS[5])->setChecked(true);
  // Add is disabled while the text is empty, and click() does nothing on a disabled button;
  // enabling it by hand reaches the case of a marker without text.
  f.dlg.GetDlgItem(res::IDC_MARKER_ADD)->setEnabled(true);
  static_cast<QAbstractButton*>(f.dlg.GetDlgItem(res::IDC_MARKER_ADD))->click();
  f.Drag(CPoint{10, 50}, CPoint{110, 50});
  ASSERT_EQ(preview.m_markers.GetSize(), 2);
  const CMarkerWindow* added = preview.m_markers[1].m_pWindow;
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->m_marker.m_nDirection, 2);
  // A level drag has no height, and its window is made one pixel high.
  EXPECT_EQ(added->m_marker.m_rcCurrent, CRect(10, 50, 110, 51));
  EXPECT_EQ(added->m_marker.m_strText, " ") << "an empty text becomes a blank";
  EXPECT_EQ(added->m_marker.m_nArrow, 5);

  f.dlg.accept();
  const CMarker& first = preview.m_markers[0];
  EXPECT_EQ(first.m_rect, CRect(10, 10, 60, 30));
  // The window is 40 high for 20 picture rows, so the font's 20 pixels are divided by 2.
  EXPECT_DOUBLE_EQ(first.m_dFontHeight, 10.0) << "20 pixels at twice the size";
  EXPECT_EQ(first.m_strText, "old");
  // Window rows 50 and 51 both map to picture row 25. The height becomes 0, the case in which
  // CommitMarkers leaves the font height unchanged.
  EXPECT_EQ(preview.m_markers[1].m_rect, CRect(5, 25, 55, 25));
}

}  // namespace

}  // namespace images
