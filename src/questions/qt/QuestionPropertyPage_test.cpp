/*
 * Builds pages from two small templates inside a red host and checks how they are placed and
 * drawn. Create makes the controls at the template's size, the first MovePage records that layout,
 * and later calls scale from it, so the tests depend on the order of these calls. The red of the
 * host shows where the page leaves its background unpainted.
 */
#include "questions/qt/QuestionPropertyPage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <array>

#include "platform/qt/ChildWindows.h"

namespace {

using K = res::ControlKind;

// In dialog units: the button starts at 111 and is 24 wide, so it ends at 135, the width of both
// templates.
constexpr std::array<res::ControlTemplate, 2> kPropertyPageTestControls = {{
    {K::Edit, 827, "", 0, 0, 108, 14},
    {K::DefPushButton, 1, "O&K", 111, 0, 24, 14},
}};
// The page keeps a pointer to its template, so a template must outlive the page; these constants
// last for the whole run.
constexpr res::DialogTemplate kPropertyPageTestTemplate = {9990, "", 135, 14, kPropertyPageTestControls};
// The same controls over the top half only.
constexpr res::DialogTemplate kPropertyPageTallTemplate = {9991, "", 135, 28, kPropertyPageTestControls};

class PropertyPageTestHost : public QWidget {
 public:
  PropertyPageTestHost() { resize(400, 200); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

// The rectangle is in the page's coordinates. An unknown id gives an invalid one, which the first
// test asserts against before it compares.
QRect ControlRect(const CQuestionPropertyPage& page, int id) {
  for (QWidget* child : platform::ChildWindows(&page))
    if (platform::WindowId(child) == id) return child->geometry();
  return {};
}

TEST(QuestionPropertyPage, FirstPlacementRecordsLaterOnesScale) {
  PropertyPageTestHost host;
  CQuestionPropertyPage page(&kPropertyPageTestTemplate);
  ASSERT_EQ(page.Create(&host), 1);
  // Taken from the page and not written as a number, because the pixels for a dialog unit depend
  // on the font.
  const QSize designed = page.size();
  ASSERT_GT(designed.width(), 0);
  const QRect edit = ControlRect(page, 827);
  const QRect ok = ControlRect(page, 1);
  ASSERT_TRUE(edit.isValid());
  ASSERT_TRUE(ok.isValid());

  page.MovePage(CRect(10, 20, 10 + designed.width(), 20 + designed.height()));
  EXPECT_EQ(page.geometry(), QRect(QPoint(10, 20), designed));
  EXPECT_EQ(page.Resizer().BaseWidth(), designed.width());
  EXPECT_EQ(ControlRect(page, 1), ok);

  // Twice as wide: every control keeps its relative place and doubles its width.
  page.MovePage(CRect(10, 20, 10 + 2 * designed.width(), 20 + designed.height()));
  EXPECT_EQ(page.width(), 2 * designed.width());
  const QRect wideEdit = ControlRect(page, 827);
  const QRect wideOk = ControlRect(page, 1);
  EXPECT_EQ(wideEdit.x(), 2 * edit.x());
  EXPECT_EQ(wideOk.x(), 2 * ok.x());
  EXPECT_NEAR(wideEdit.width(), 2 * edit.width(), 1);
  EXPECT_NEAR(wideOk.width(), 2 * ok.width(), 1);
  EXPECT_EQ(wideOk.y(), ok.y());
  EXPECT_EQ(wideOk.height(), ok.height());
}

TEST(QuestionPropertyPage, HostShowsWhereNoControlCoversThePage) {
  PropertyPageTestHost host;
  CQuestionPropertyPage page(&kPropertyPageTallTemplate);
  ASSERT_EQ(page.Create(&host), 1);
  // This call only records the layout; the next one doubles it.
  page.MovePage(CRect(0, 0, page.width(), page.height()));
  page.MovePage(CRect(0, 0, 2 * page.width(), 2 * page.height()));
  host.show();
  QApplication::processEvents();
  const QImage shot = host.grab().toImage();
  const QRect ok = ControlRect(page, 1);
  ASSERT_LT(ok.bottom() + 2, page.height());
  // The controls cover 14 of the template's 28 units, so a point two pixels above the page's lower
  // edge lies on bare page. The page sits at 0, 0, so its coordinates are also the host's.
  EXPECT_EQ(shot.pixelColor(page.width() / 2, page.height() - 2), QColor(Qt::red));
}

TEST(QuestionPropertyPage, CreateWithoutParentFails) {
  CQuestionPropertyPage page(&kPropertyPageTestTemplate);
  EXPECT_EQ(page.Create(nullptr), 0);
  EXPECT_EQ(page.GetTemplateId(), 9990u);
}

}  // namespace
