#pragma once
// The user's trash as the desktop keeps it (the freedesktop.org trash layout): a file moved
// there can be restored by the desktop's file manager.
//
// Files on the file system of the user's data folder go to $XDG_DATA_HOME/Trash
// (~/.local/share/Trash when the variable is unset). Files on other file systems go to the trash
// at the top of their own file system ($topdir/.Trash/<uid> when an administrator prepared
// $topdir/.Trash, else $topdir/.Trash-<uid>); they are never copied across and never deleted
// outright when no trash can take them.
#include <string>

namespace platform {

// Moves a file or folder into the trash. 0 on success, else an errno value (ENOENT for a
// missing file); on failure the file stays where it was.
int MoveToTrash(const std::string& path);

// The home trash folder ($XDG_DATA_HOME/Trash or ~/.local/share/Trash); "" when the user has no
// known home folder (files then go only to their file system's own trash).
std::string HomeTrashDir();

// The "Path=" value of a trash info file: the bytes of the path with every byte outside
// letters, digits, "-._~/" written as %XX.
std::string EscapeTrashPath(const std::string& path);

}  // namespace platform
