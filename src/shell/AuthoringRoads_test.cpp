// The authoring editors of pictures and media stay closed to the learner: the view commands that
// would open the media library and the slide-show composer are refused, the action editor opens
// nothing, and clicking every object of a page opens none of their dialogs. The authoring side's
// own calls do reach the real dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>
#include <QMouseEvent>
#include <QPointer>
#include <filesystem>
#include <fstream>

#include "foundation/qt/testing/DialogTesting.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/qt/Commands.h"
#include "resources/Bitmaps.h"
#include "shell/ViewIds.h"
#include "shell/ViewTestSupport.h"
#include "storage/Action.h"
#include "testsupport/TestEnv.h"

namespace {

// The titles of the authoring dialogs of pictures, buttons and media.
const char* const kAuthoringTitles[] = {
    "Hotspot Dialog",     "Marker Dialog",       "Edit Transition",  "Multimedia Library", "Compose Slide Show",
    "Select Media File",  "Select Audio File",   "Select Image File", "Select Video File", "Select Application",
    "Select Document",    "Select Media Directories", "Group Properties", "New Slide Properties",
    "Change Slide Configuration", "Configue Slide ", "Test Dialog", "Choose Slide", "Button Face",
};

// Keeps the log lines that begin with one of the titles above. The arrow after the title makes the
// whole title match, so a longer title that merely starts the same way is not taken, and other
// dialogs are ignored.
std::vector<std::string> AuthoringDialogLines(const std::string& err) {
  std::vector<std::string> out;
  for (const std::string& line : dialog_testing::DialogLines(err))
    for (const char* title : kAuthoringTitles)
      if (line.find(std::string("dialog: ") + title + " ->") == 0) out.push_back(line);
  return out;
}

// A page with a picture carrying hotspots, markers and a transition, a second picture with a
// slide, a function button and a video.
std::string BuildFixtureCourse() {
  // The picture comes from a built-in bitmap resource, so the fixture needs no image file from
  // outside. It is written in binary mode because text mode can change line-end bytes on some
  // platforms.
  const std::string dir = testenv::MakeTempDir("authoring-roads");
  const std::span<const uint8_t> bmp = res::FindBitmapResource("TRANSIT1");
  std::ofstream(dir + "/pic.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  // The objects are placed so that none covers another: the first picture spans x 10 to 300, the
  // second x 320 to 465 and y 10 to 152, the button y 200 to 232 and the video y 260 to 410. The
  // clip is plain text, as the test needs the video object and not a playable film.
  std::ofstream(dir + "/roads.course") << R"(settings
  width 640
  height 480
end
subfile pic.bmp file pic.bmp
subfile clip.avi text "not a clip"
book MAIN.NAV
  title "Main"
  id 1
  page
    title "Objects"
    image
      file pic.bmp
      x 10
      y 10
      width 290
      height 285
      transition 6
      hotspot
        point 10 10
        point 100 10
        point 100 100
        flags 0x01
      end
      hotspot
        point 150 150
        point 250 150
        point 250 250
        flags 0x21
      end
      marker
        rect 10 200 120 240
        text "Look here"
        shape rect
      end
    end
    image
      file pic.bmp
      x 320
      y 10
      width 145
      height 142
      scale 1
      transition 1
      direction 2
    end
    button
      place 320 200 90 32
      caption "Press"
      action
        id -2
      end
    end
    video
      place 320 260 200 150
      play-bar 1
      file clip.avi
    end
  end
end
)";
  return viewtest::BuildDescribedCourse((dir + "/roads.course").c_str(), "roads");
}

// Sends a press, a release and a double click with each button, then a context menu request,
// straight to the widget at its centre; a 90 by 32 button gets them at 45, 16. sendEvent returns
// after the handler has run, so its effects can be checked at once.
void ClickEverywhere(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  const QPointF global = w->mapToGlobal(at);
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    // A handler may delete the widget. The QPointer then turns null and the function stops before
    // w is used again.
    QPointer<QWidget> alive(w);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    if (!alive) return;
    // The held-buttons argument is NoButton because a release reports the state after the button
    // has gone up.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
    if (!alive) return;
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &twice);
    if (!alive) return;
  }
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at.toPoint(), global.toPoint());
  QCoreApplication::sendEvent(w, &menu);
}

TEST(AuthoringRoads, TheLibraryAndComposerCommandsAreRefused) {
  viewtest::OpenCourse c(viewtest::WriteCourse());
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  ASSERT_NE(c.view.GetCurrentPage(), nullptr);
  testing_support::ScopedAnswers answers("default");
  // Each command is tried by its reported state, by a direct send and by a post that runs during
  // Drain, so a refusal on one path cannot hide an opening on another.
  for (int id : {kIdMediaLibrary, kIdSlideSeries}) {
    EXPECT_FALSE(platform::QueryCommand(c.view, id).Enabled()) << id;
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::SendCommand(&c.view, id), platform::CommandResult::Disabled) << id;
    c.view.PostViewCommand(id);
    c.Drain();
    const std::string err = testing::internal::GetCapturedStderr();
    // Here the list must be empty of every dialog, not just those with an authoring title.
    EXPECT_EQ(dialog_testing::DialogLines(err), std::vector<std::string>{}) << id;
  }
}

TEST(AuthoringRoads, TheActionEditorIsAlwaysCancelled) {
  // The answer is ok, so an editor that did open would not be expected to come back with the
  // cancelled result.
  testing_support::ScopedAnswers answers("ok");
  testing::internal::CaptureStderr();
  CAction action;
  EXPECT_EQ(action.Edit(0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1), 2);
  // The second call turns each argument of the first to its opposite, so the result is seen not to
  // hang on one set of options.
  EXPECT_EQ(action.Edit(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0), 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(dialog_testing::DialogLines(err), std::vector<std::string>{});
}

TEST(AuthoringRoads, ClickingEveryObjectOpensNoAuthoringDialog) {
  const std::string path = BuildFixtureCourse();
  // A result without .vcc is not a course path, and the failure message prints it.
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::OpenCourse c(path);
  ASSERT_TRUE(c.opened);
  testing_support::ScopedAnswers answers("default");
  c.ShowFirst();
  c.Drain();
  ASSERT_NE(c.view.GetCurrentPage(), nullptr);
  // The widgets are collected before the first click, because clicking may change the view's
  // children; the QPointers turn null for those destroyed meanwhile.
  std::vector<QPointer<QWidget>> objects;
  for (QWidget* w : c.view.findChildren<QWidget*>())
    if (w->isVisibleTo(&c.view)) objects.emplace_back(w);
  // Without this floor an empty list would skip the loop and the test would pass without a click.
  ASSERT_GE(objects.size(), 4u) << "two pictures, a button and a video at least";
  // Menus the player's own objects pop up (the video's) are closed unchosen.
  QTimer closeMenus;
  QObject::connect(&closeMenus, &QTimer::timeout, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  // A menu that runs its own event loop would hold up the click that opened it. The timer still
  // fires inside that loop and closes the popup within about 20 milliseconds.
  closeMenus.start(20);
  testing::internal::CaptureStderr();
  for (const QPointer<QWidget>& w : objects) {
    if (!w) continue;
    ClickEverywhere(w);
    // Runs what the clicks posted while stderr is still captured, so a dialog opened late is
    // logged too.
    c.Drain();
  }
  std::string err = testing::internal::GetCapturedStderr();
  // Only the authoring titles are forbidden here; other dialogs may open in answer to a click.
  EXPECT_EQ(AuthoringDialogLines(err), std::vector<std::string>{}) << err;

  // The authoring insertions' own roads reach the real dialogs, and the log shows them.
  testing_support::ScopedAnswers cancel("cancel,cancel");
  // The counter-check: the same filter must find both dialogs when they are opened on purpose,
  // which gives the empty list above its meaning. Each dialog uses one of the two cancel answers.
  testing::internal::CaptureStderr();
  std::string name;
  EXPECT_EQ(c.view.ChooseMediaFile(4, name), 0);
  c.view.RunSlideShowDialog();
  err = testing::internal::GetCapturedStderr();
  const std::vector<std::string> lines = AuthoringDialogLines(err);
  // The count is asserted first because both entries are then read by index, in the order the
  // dialogs were opened.
  ASSERT_EQ(lines.size(), 2u) << err;
  EXPECT_EQ(lines[0], "dialog: Select Video File -> cancel");
  EXPECT_EQ(lines[1], "dialog: Compose Slide Show -> cancel");
}

}  // namespace
