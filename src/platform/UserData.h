#pragma once
// The user's own data folder, where files the program keeps for the user belong (the desktop's
// trash, score files): $XDG_DATA_HOME when it is an absolute path, else ~/.local/share, with the
// home folder taken from $HOME when that is absolute and from the password database otherwise.
// "" when no home folder is known: never a folder shared with other users.
#include <string>

namespace platform {

std::string UserDataDir();

}  // namespace platform
