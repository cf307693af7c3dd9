// The Hotspot Dialog, driven as an author would: its list and check boxes follow the selected
// polygon, a rectangle dragged on the preview becomes a new hotspot, and OK hands them back.
#include "images/qt/HotspotDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "foundation/Settings.h"
#include "foundation/testing/ScopedAnswers.h"
#include "images/Image.h"
#include "images/qt/ImageWindows.h"
#include "images/qt/PreviewTestSupport.h"
#include "resources/Resource.h"
#include "testsupport/TestEnv.h"

namespace images {

namespace {

// Gives the same identity on every call, so a test can tell which hotspot kept it and which was
// given a new one.
CGuid Shared() {
  CGuid g;
  g.SetFromInts(1, 2, 3, 4);
  return g;
}

// Members are destroyed in reverse order, so the dialog goes first, while the hotspot array it
// points to and the message capture still exist. Keep dlg declared last.
struct DialogFixture {
  testing_support::CapturedMessages messages;
  CHotspotArray hotspots;
  CHotspotDlg dlg;

  DialogFixture() {
    // The dialog member is already constructed at this point. The settings only have to be loaded
    // before EnsureInitialized below.
    LoadAppSettings();
    const std::string path = previewtest::GreyPicture("hotspot-dlg", 79, 68);
    // The two flag sets share no bit, so a check box still showing the previous selection fails
    // the test.
    for (uint32_t flags : {uint32_t{kHotspotLeft}, uint32_t{kHotspotRight | kHotspotShift}}) {
      CPointArray p;
      p.Add(0, 0), p.Add(10, 0), p.Add(10, 10);
      p.m_nFlags = flags;
      // Both carry one identity, as a pasted copy would.
      p.m_action.m_guid = Shared();
      hotspots.Add(p);
    }
    // The picture's path and the hotspots go in before EnsureInitialized, because the tests expect
    // the list and the preview to be filled as soon as the fixture exists.
    dlg.m_strFileName = path;
    dlg.m_pHotspots = &hotspots;
    dlg.EnsureInitialized();
  }
  ~DialogFixture() { UnloadAppSettings(); }
  QListWidget* List() { return dlg.Item<QListWidget>(res::IDC_HOTSPOT_REGIONS); }
  bool Checked(int id) { return dlg.Item<QCheckBox>(id)->isChecked(); }
  // Qt ignores click() on a disabled button, so such a step changes nothing and only the checks
  // after it can fail.
  void Click(int id) { dlg.Item<QAbstractButton>(id)->click(); }
  // Delivers the event to the preview window before returning, with x and y in that window's own
  // pixels. A release reports no button held, as Qt does for a real one.
  void Mouse(QEvent::Type type, int x, int y) {
    QWidget* w = dlg.PreviewWindow();
    const QPointF at(x, y);
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
};

TEST(HotspotDlg, TheListAndCheckBoxesFollowTheSelectedPolygon) {
  DialogFixture f;
  ASSERT_EQ(f.List()->count(), 2);
  EXPECT_EQ(f.List()->item(0)->text(), "#1");
  // The later of two equal action identities is renewed.
  const CHotspotArray& shown = f.dlg.Preview()->m_hotspots;
  EXPECT_EQ(shown.GetAt(0)->m_action.m_guid, Shared());
  EXPECT_NE(shown.GetAt(1)->m_action.m_guid, Shared());
  EXPECT_EQ(f.List()->currentRow(), 1) << "the last is selected";
  EXPECT_EQ(f.dlg.Preview()->m_nSelectedHotspot, 1);
  EXPECT_TRUE(f.Checked(res::IDC_HOTSPOT_RIGHT));
  EXPECT_TRUE(f.Checked(res::IDC_HOTSPOT_SHIFT));
  EXPECT_FALSE(f.Checked(res::IDC_HOTSPOT_LEFT));
  f.List()->setCurrentRow(0);
  EXPECT_TRUE(f.Checked(res::IDC_HOTSPOT_LEFT));
  EXPECT_FALSE(f.Checked(res::IDC_HOTSPOT_RIGHT));
  // Left Button and Double Click give 0x21.
  f.Click(res::IDC_HOTSPOT_DOUBLE_CLICK);
  EXPECT_EQ(f.dlg.Preview()->m_hotspots.GetAt(0)->m_nFlags, 0x21u);
  EXPECT_EQ(f.hotspots.GetAt(0)->m_nFlags, kHotspotLeft) << "the image's own stay until OK";
  // Deleting the first leaves the other selected; deleting it too disables the group.
  f.Click(res::IDC_HOTSPOT_DELETE);
  ASSERT_EQ(f.List()->count(), 1);
  EXPECT_EQ(f.List()->currentRow(), 0);
  // The remaining hotspot has moved from index 1 to 0 along with its row; its Right and Shift
  // flags show that it is the former second one.
  EXPECT_EQ(f.dlg.Preview()->m_hotspots.GetAt(0)->m_nFlags, kHotspotRight | kHotspotShift);
  f.Click(res::IDC_HOTSPOT_DELETE);
  EXPECT_EQ(f.List()->count(), 0);
  EXPECT_FALSE(f.dlg.GetDlgItem(res::IDC_HOTSPOT_DELETE)->isEnabled());
  EXPECT_FALSE(f.dlg.GetDlgItem(res::IDC_HOTSPOT_LEFT)->isEnabled());
  // OK stays available with an empty list, so an author can accept having removed every hotspot.
  EXPECT_TRUE(f.dlg.GetDlgItem(res::IDOK)->isEnabled());
}

TEST(HotspotDlg, ARectangleDraggedOnThePreviewBecomesTheLastHotspot) {
  DialogFixture f;
  f.Click(res::IDC_HOTSPOT_ADD_RECTANGLE);
  // The fixture captures messages from before the dialog is built, so a count of one also shows
  // that opening it raised none.
  ASSERT_EQ(f.messages.boxes.size(), 1u);
  EXPECT_EQ(f.messages.boxes[0].text, "Mouse click on first corner of\nrectangle, release mouse on second corner.");
  EXPECT_FALSE(f.dlg.GetDlgItem(res::IDOK)->isEnabled()) << "the dialog waits for the definition";
  // The 79 x 68 picture fills the 395 x 340 preview five times over.
  f.Mouse(QEvent::MouseButtonPress, 50, 100);
  f.Mouse(QEvent::MouseMove, 150, 200);
  f.Mouse(QEvent::MouseButtonRelease, 150, 200);
  // Runs whatever the release left queued before the dialog's state is read.
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.dlg.GetDlgItem(res::IDOK)->isEnabled());
  ASSERT_EQ(f.List()->count(), 3);
  EXPECT_EQ(f.List()->currentRow(), 2);
  const CPointArray& added = *f.dlg.Preview()->m_hotspots.GetAt(2);
  // Window pixels are divided by the scale of five: the press at (50, 100) becomes (10, 20) and
  // the release at (150, 200) becomes (30, 40). The other two corners are filled in between, going
  // round from the pressed one.
  EXPECT_EQ(added.Points(), (std::vector<CPoint>{{10, 20}, {30, 20}, {30, 40}, {10, 40}}));
  // The new hotspot's id equals its index, 2, after the fixture's two at 0 and 1.
  EXPECT_EQ(added.m_nId, 2);

  f.Click(res::IDC_HOTSPOT_ADD_REGION);
  EXPECT_EQ(f.messages.boxes.back().text, "Click on each point within the hotspot polygon.\nClick the right mouse button to end.");
  EXPECT_EQ(f.dlg.Preview()->m_nDefineKind, 1);
}

}  // namespace

}  // namespace images
