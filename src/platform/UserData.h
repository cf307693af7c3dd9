#pragma once
// The user's own folders, where files the program keeps for the user belong. Each is its XDG
// variable when that holds an absolute path, else a folder below the home folder, which is taken
// from $HOME when that is absolute and from the password database otherwise. "" when no home
// folder is known: never a folder shared with other users, and never one relative to wherever
// the program happens to be started.
#include <string>

namespace platform {

// The data folder (the desktop's trash, score files): $XDG_DATA_HOME, else ~/.local/share.
std::string UserDataDir();
// The configuration folder (the profile): $XDG_CONFIG_HOME, else ~/.config.
std::string UserConfigDir();

}  // namespace platform
