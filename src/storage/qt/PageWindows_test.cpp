/*
 * Checks that loading a page fills the view's widget with child windows that have the right ids,
 * kinds, rectangles and stacking order. Each test writes a small course with one book and one
 * page, opens it, and loads that page into a view whose window factory makes real Qt widgets. The
 * windows are then looked up by id or read from the top of the stack down. The page has to stay
 * alive during the checks, since its windows go away with it.
 */
#include "storage/qt/PageWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPointer>

#include "platform/qt/ChildWindows.h"
#include "storage/ModelTestSupport.h"
#include "storage/NavObj.h"
#include "storage/Page.h"

namespace {

using coursebuilder::CourseBuilder;
using coursebuilder::PageDef;

// A view widget with the page window maker installed.
struct PageViewWindow : modeltest::TestView {
  QWidget widget;
  // Declared after the widget it takes as parent, so it is built later and destroyed earlier.
  CQtPageWindowFactory windows{&widget};
  PageViewWindow() {
    widget.resize(640, 480);
    hasWindow = true;
  }
  CPageWindowFactory* GetWindowFactory() override { return &windows; }
};

// Holds the open document that a loaded page reads from. The tests declare it before the page, so
// the page is destroyed first.
struct Course {
  CCorvaneDoc doc;
  CNavObjArray books;
  bool Open(std::vector<CDataChunk> objects) {
    PageDef page;
    page.objects = std::move(objects);
    CourseBuilder builder;
    if (!builder.AddBook(modeltest::OneBook({page}))) return false;
    std::string path = modeltest::WriteCourse(builder);
    if (path.empty() || !doc.OnOpenDocument(path)) return false;
    books.LoadCourseBooks(&doc.GetCourseFile());
    return true;
  }
  // Loads the first page of the first book. Call it only after Open has returned true, as the book
  // is used without a null check.
  std::unique_ptr<CPage> Load(CModelView& view) {
    CNavObjBase* book = books.GetAt(0);
    auto page = std::make_unique<CPage>(&view, book, book->GetPageGuid(0), book->GetPageFileName(0),
                                        &doc.GetCourseFile(), book->GetPageBookId(0));
    page->Load();
    return page;
  }
};

TEST(PageWindows, ObjectsBecomeChildWindowsOfTheView) {
  Course course;
  ASSERT_TRUE(course.Open({modeltest::TextChunk("t", 10, 10), modeltest::ImageChunk("a.bmp", 20, 30),
                           modeltest::ObjectChunk("FCNBT", 500, 400, 80, 28), modeltest::ObjectChunk("MC", 5, 5, 300, 120)}));
  PageViewWindow view;
  view.document = &course.doc;
  view.widget.show();
  auto page = course.Load(view);

  struct Want {
    int id;
    const char* kind;
    QRect geometry;
  };
  // Ids run from 6000 by kind, not by place in the course: the text chunk is added first but gets
  // the last id, 6003, after the image, the button and the question.
  const Want wants[] = {{6000, "Image", QRect(20, 30, 50, 40)},
                        {6001, "Function Button", QRect(500, 400, 80, 28)},
                        {6002, "Multiple Choice", QRect(5, 5, 300, 120)},
                        {6003, "Text Box", QRect(10, 10, 200, 100)}};
  for (const Want& w : wants) {
    auto* window = dynamic_cast<CPlaceholderWindow*>(platform::FindChildWindow(&view.widget, w.id));
    ASSERT_NE(window, nullptr) << w.id;
    EXPECT_EQ(window->KindName().toStdString(), w.kind);
    EXPECT_EQ(window->geometry(), w.geometry) << w.kind;
    EXPECT_TRUE(window->isVisible()) << w.kind;
  }
  EXPECT_EQ(page->GetButton(0)->GetWindowText(), "");

  // The placeholder is a framed box.
  QImage image(80, 28, QImage::Format_ARGB32);
  // The image has the button's own size, 80 x 28. Pixel (0, 0) lies on the frame and (2, 2) inside
  // it, on the fill.
  platform::FindChildWindow(&view.widget, 6001)->render(&image);
  EXPECT_EQ(image.pixelColor(0, 0), QColor(0x60, 0x60, 0x60));
  EXPECT_EQ(image.pixelColor(2, 2), QColor(0xF4, 0xF4, 0xF4));

  // A layout change restacks: images, buttons, questions, text boxes from the bottom.
  platform::Restack(platform::FindChildWindow(&view.widget, 6000), platform::StackPlace::Top);
  page->BringObjectsToTop();
  std::vector<int> topFirst;
  for (QWidget* w : platform::ChildWindows(&view.widget)) topFirst.push_back(platform::WindowId(w));
  EXPECT_EQ(topFirst, (std::vector<int>{6003, 6002, 6001, 6000}));

  // The next page takes the windows away.
  QPointer<QWidget> text = platform::FindChildWindow(&view.widget, 6003);
  page.reset();
  EXPECT_EQ(platform::FindChildWindow(&view.widget, 6003), nullptr);
  // No event loop runs in the test, so the deferred deletion has to be delivered by hand before
  // the QPointer can turn null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(text.isNull());
}

TEST(PageWindows, BackgroundImageLiesUnderEverythingAndTakesNoInput) {
  CDataChunk background = modeltest::ObjectChunk("BKGIMG");
  background.SetString(25, "back.bmp");
  Course course;
  ASSERT_TRUE(course.Open({modeltest::ImageChunk("a.bmp"), background}));
  PageViewWindow view;
  view.document = &course.doc;
  view.widget.show();
  auto page = course.Load(view);
  std::vector<QWidget*> topFirst = platform::ChildWindows(&view.widget);
  ASSERT_EQ(topFirst.size(), 2u);
  // The background comes second in the course, yet its window is expected last in the list, at the
  // bottom of the stack.
  auto* bottom = dynamic_cast<CPlaceholderWindow*>(topFirst.back());
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->KindName().toStdString(), "Background Image");
  EXPECT_FALSE(platform::IsWindowEnabled(bottom));
  // The chunk was given no rectangle; the window is expected to cover the whole 640 x 480 view.
  EXPECT_EQ(bottom->geometry(), QRect(0, 0, 640, 480));
}

TEST(PageWindows, ASubsystemMayBringItsOwnWidget) {
  Course course;
  ASSERT_TRUE(course.Open({modeltest::ObjectChunk("FCNBT"), modeltest::TextChunk("t")}));
  PageViewWindow view;
  view.document = &course.doc;
  // Set before the load, because the factory consults the maker as each window is created. Null
  // for the other kinds leaves them their placeholder.
  view.windows.SetWidgetMaker([](QWidget* parent, CPageObject& object, const PageWindowParams&) -> QWidget* {
    if (object.GetKind() != PageObjectKind::kEditor) return nullptr;
    auto* w = new QWidget(parent);
    w->setObjectName("own editor");
    return w;
  });
  auto page = course.Load(view);
  // The button takes 6000 and the text box 6001. The factory sets the id on a maker's widget too,
  // so the lookup finds it.
  EXPECT_EQ(platform::FindChildWindow(&view.widget, 6001)->objectName(), "own editor");
  EXPECT_NE(dynamic_cast<CPlaceholderWindow*>(platform::FindChildWindow(&view.widget, 6000)), nullptr);
}

}  // namespace
