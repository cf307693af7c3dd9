/*
 * Builds the image's context menu as plain data and runs chosen commands through a table of
 * handlers keyed by command id. The menu does not look at the table, so an item can be shown while
 * no handler is installed for it; running it then does nothing and returns false. Resizing,
 * deletion and tech support are handled by the image itself.
 */
#include <cstring>
#include <map>

#include "foundation/AppMessageBox.h"
#include "images/Image.h"
#include "platform/MessageBox.h"

namespace images {
namespace {

constexpr uint32_t kMsgImageMenu = 120500;

std::map<int, ImageCommand>& InstalledCommands() {
  // Made on first use, so a command can be installed even while other files' statics are still
  // being initialized.
  static std::map<int, ImageCommand> commands;
  return commands;
}

}  // namespace

bool ImageMenuItem::operator==(const ImageMenuItem& other) const {
  // The text is compared by content, since equal labels may lie at different addresses.
  return id == other.id && checked == other.checked && std::strcmp(text, other.text) == 0;
}

std::vector<ImageMenuItem> ImageContextMenu(const CImage& image) {
  if (!image.m_bContextMenu) return {};
  const bool page = image.m_bPageObject != 0;
  std::vector<ImageMenuItem> items = {{CImage::kSelectCommand, "Select"}};
  if (page) {
    items.push_back({CImage::kMarkersCommand, "Markers"});
    items.push_back({CImage::kHotSpotsCommand, "Hot Spots"});
    items.push_back({CImage::kAutoResizeCommand, "Automatically Resize", image.m_bAutoResize != 0});
  }
  // Id 0 with no text parts the groups.
  items.push_back({0, ""});
  items.push_back({CImage::kTransitionCommand, "Transition"});
  if (page) items.push_back({CImage::kEffectsCommand, "Effects"});
  items.push_back({0, ""});
  if (page || image.m_bBackgroundImage) items.push_back({CImage::kDeleteCommand, "Delete Image"});
  items.push_back({CImage::kTechSupportCommand, "Tech Support"});
  return items;
}

void SetImageCommand(int id, ImageCommand run) {
  if (run)
    InstalledCommands()[id] = std::move(run);
  else
    InstalledCommands().erase(id);
}

bool HasImageCommand(int id) { return InstalledCommands().count(id) != 0; }

bool RunImageCommand(int id, CImage& image) {
  auto it = InstalledCommands().find(id);
  if (it == InstalledCommands().end()) return false;
  // A copy: the command may install or remove commands while it runs.
  ImageCommand run = it->second;
  run(image);
  return true;
}

void CImage::OnSelect() { RunImageCommand(kSelectCommand, *this); }

void CImage::OnAutoResize() {
  m_bAutoResize = m_bAutoResize ? 0 : 1;
  InvalidateWindow(true);
}

bool CImage::OnDeleteImage() {
  if (AppConfirmBox(kMsgImageMenu + 1, "Confirm Deletion from Book", platform::kMbOkCancel | platform::kMbIconQuestion,
                    "ImageDeletion") == platform::kIdCancel)
    return false;
  // Nothing is destroyed here; the flags only mark the image.
  m_bDeleted = 1;
  // The page deletes the object whose delete flag is set.
  m_bSelected = 1;
  return true;
}

void CImage::OnTechSupport() {
  // Writes the current settings into the chunk first, so that the list shows them.
  UpdateDataChunk(1);
  GetDataChunk().ShowChunkList();
}

}  // namespace images
