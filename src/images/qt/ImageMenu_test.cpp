/*
 * Checks which commands the menus of pictures and gradients offer and what running them does. A
 * command goes to the window, which changes the image or gradient behind it or runs a handler
 * installed for that command. A confirmed deletion marks the object and then reaches the parent
 * widget as a posted command, so the event loop must run before the parent's count is read. The
 * installed handler and the chunk presenter outlive a single window, so the test that sets them
 * also clears them.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QWidget>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/testing/ScopedAnswers.h"
#include "images/Gradient.h"
#include "images/Image.h"
#include "images/qt/ImageWindows.h"
#include "platform/qt/Commands.h"
#include "platform/qt/testing/EventLoop.h"
#include "storage/DataChunk.h"

namespace {

using Image = images::CImage;
using platform::CommandResult;

// The view beneath a picture: counts the delete commands the picture posts to it.
class Owner : public QWidget, public platform::CommandTarget {
 public:
  // Picture and gradient windows both report a deletion to their parent under this number,
  // although the gradient menu's own Delete is 33014.
  Owner() { MapCommand(32800, [this] { ++deletes; }); }
  int deletes = 0;
};

// One row of the menu table: a label for failure messages and the four image flags that the test
// varies.
struct ImageKind {
  const char* name;
  BOOL page, background, contextMenu, autoResize;
};

// Keeps the menu's order and its zero ids, so comparing the result checks the position of each
// item as well as its presence.
std::vector<int> Ids(const std::vector<images::ImageMenuItem>& items) {
  std::vector<int> ids;
  for (const auto& item : items) ids.push_back(item.id);
  return ids;
}

}  // namespace

// A page image gets the longest menu; a background lacks 32801, 32797, 32802 and 32798, and a
// viewer picture lacks 32800 as well. The last case is a page image too, but with its context menu
// switched off it gets no items at all.
TEST(ImageMenu, ItemsByTheKindOfImage) {
  const struct {
    ImageKind kind;
    std::vector<int> ids;
  } cases[] = {
      {{"page image", 1, 0, 1, 1}, {32799, 32801, 32797, 32802, 0, 33034, 32798, 0, 32800, 32915}},
      {{"background", 0, 1, 1, 0}, {32799, 0, 33034, 0, 32800, 32915}},
      {{"viewer picture", 0, 0, 1, 1}, {32799, 0, 33034, 0, 32915}},
      {{"no menu", 1, 0, 0, 1}, {}},
  };
  for (const auto& c : cases) {
    Image image(nullptr);
    image.m_bPageObject = c.kind.page, image.m_bBackgroundImage = c.kind.background;
    image.m_bContextMenu = c.kind.contextMenu, image.m_bAutoResize = c.kind.autoResize;
    const auto items = images::ImageContextMenu(image);
    EXPECT_EQ(Ids(items), c.ids) << c.kind.name;
    for (const auto& item : items) {
      // The clipboard items never show.
      EXPECT_NE(item.id, 34060);
      EXPECT_NE(item.id, 34058);
    }
  }
  Image page(nullptr);
  // The context menu flag keeps its default here, and the index below relies on that default
  // giving the full page menu. Index 3 is the fourth id in the page image row, 32802.
  page.m_bPageObject = 1;
  page.m_bAutoResize = 1;
  EXPECT_EQ(images::ImageContextMenu(page)[3], (images::ImageMenuItem{32802, "Automatically Resize", true}));
  page.m_bAutoResize = 0;
  EXPECT_EQ(images::ImageContextMenu(page)[3], (images::ImageMenuItem{32802, "Automatically Resize", false}));
}

TEST(ImageMenu, CommandsReachThePictureWindowAndTheIdleOnesAreDisabled) {
  Owner owner;
  Image image(nullptr);
  image.m_bPageObject = 1;
  image.m_strFileName = "title.bmp";
  auto* window = new images::CImageWindow(&owner, image);

  // Automatically Resize toggles and shows its state as the check.
  const BOOL before = image.m_bAutoResize;
  // The starting state is read, not assumed, so the test holds for either default: from 1 the
  // toggle must give 0, and from 0 it must give 1.
  EXPECT_EQ(platform::QueryCommand(*window, Image::kAutoResizeCommand).Check(), before ? 1 : 0);
  EXPECT_EQ(platform::SendCommand(window, Image::kAutoResizeCommand), CommandResult::Ran);
  EXPECT_EQ(image.m_bAutoResize, before ? 0 : 1);
  EXPECT_EQ(platform::QueryCommand(*window, Image::kAutoResizeCommand).Check(), before ? 0 : 1);

  // Effects does nothing; the dialogs of the others are not installed.
  for (int id : {Image::kEffectsCommand, Image::kSelectCommand, Image::kMarkersCommand, Image::kHotSpotsCommand,
                 Image::kTransitionCommand}) {
    EXPECT_FALSE(platform::QueryCommand(*window, id).Enabled()) << id;
    EXPECT_EQ(platform::SendCommand(window, id), CommandResult::Disabled) << id;
  }
  // Installed, a command runs on this picture.
  std::vector<std::string> ran;
  // The handler holds a reference to the local vector, so it has to be removed before the test
  // ends. Removing it also puts the command back to disabled, which is checked below.
  images::SetImageCommand(Image::kHotSpotsCommand, [&ran](Image& i) { ran.push_back(i.m_strFileName); });
  EXPECT_EQ(platform::SendCommand(window, Image::kHotSpotsCommand), CommandResult::Ran);
  EXPECT_EQ(ran, (std::vector<std::string>{"title.bmp"}));
  images::SetImageCommand(Image::kHotSpotsCommand, nullptr);
  EXPECT_EQ(platform::SendCommand(window, Image::kHotSpotsCommand), CommandResult::Disabled);

  // Tech Support shows the saved chunk.
  std::vector<std::string> shown;
  // In the chunk handed over here, string 25 is the picture's file name. The presenter also refers
  // to a local vector and is cleared right after the command.
  SetChunkListPresenter([&shown](const CDataChunk& copy) {
    shown.push_back(copy.GetString(25));
  });
  EXPECT_EQ(platform::SendCommand(window, Image::kTechSupportCommand), CommandResult::Ran);
  SetChunkListPresenter(nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"title.bmp"}));
  // Deleted by hand because the image is declared after the owner and so is destroyed first; left
  // to its parent, the window would outlive the image it works on.
  delete window;
}

TEST(ImageMenu, DeleteAsksAndTellsTheOwnerAfterItsHandler) {
  const struct {
    const char* answer;
    int deletes;
  } cases[] = {{"cancel", 0}, {"ok", 1}};
  for (const auto& c : cases) {
    Owner owner;
    Image image(nullptr);
    image.m_bPageObject = 1;
    auto* window = new images::CImageWindow(&owner, image);
    // Must be in place before the command is sent, since the question is asked and answered during
    // that call.
    testing_support::ScopedAnswers answers(c.answer);
    // The result says that the command's handler ran, not that anything was deleted, so it is the
    // same for cancel and ok.
    EXPECT_EQ(platform::SendCommand(window, Image::kDeleteCommand), CommandResult::Ran);
    // Posted, not sent: nothing has reached the owner yet.
    EXPECT_EQ(owner.deletes, 0);
    EXPECT_EQ(image.m_bDeleted, c.deletes);
    EXPECT_EQ(image.m_bSelected, c.deletes);
    // After cancel the condition holds from the start, as 0 equals 0. The extra processEvents
    // below gives an unwanted delete the chance to arrive and be counted.
    testing_support::RunUntil([&] { return owner.deletes == c.deletes; }, 2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.deletes, c.deletes) << c.answer;
    delete window;
  }
}

TEST(GradientWindowMenu, HoldsTheFourCommandsAndDeleteTellsTheView) {
  QMenu menu;
  images::CGradientWindow::FillMenu(menu);
  std::vector<std::tuple<std::string, int, bool>> items;
  // Each action carries its command number in its data, which is how an entry is matched to a
  // command here.
  for (QAction* action : menu.actions()) items.emplace_back(action->text().toStdString(), action->data().toInt(), action->isEnabled());
  EXPECT_EQ(items, (std::vector<std::tuple<std::string, int, bool>>{
                       {"Edit", 33035, true}, {"Delete", 33014, true}, {"Effects", 32798, false}, {"Transition", 33034, false}}));

  // The last two commands are disabled in the menu, yet they are passed straight to the window
  // with "ok" ready as the answer, to show that neither leads to a deletion.
  const struct {
    int command;
    const char* answer;
    int deletes;
  } cases[] = {{33014, "cancel", 0}, {33014, "ok", 1}, {32798, "ok", 0}, {33034, "ok", 0}};
  for (const auto& c : cases) {
    Owner view;
    images::CGradientWnd gradient(nullptr);
    auto* window = new images::CGradientWindow(&view, gradient);
    testing_support::ScopedAnswers answers(c.answer);
    // Calls the window directly, past the menu, so an entry's disabled state does not stop the
    // command.
    window->OnMenuCommand(c.command);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.deletes, c.deletes) << c.command << " " << c.answer;
    EXPECT_EQ(gradient.m_bRemove, c.deletes);
    delete window;
  }
}
