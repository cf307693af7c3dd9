#pragma once
// A temporary folder that belongs to this user alone. The shared temporary folder lets every
// user create, replace or pre-plant names in it, so files with fixed names ("vctemp.htm",
// "CAPTURE.BMP" and the like) are made here instead, or with MakePrivateTempFile.
#include <string>

namespace platform {

// The folder, created with mode 0700 on first use: $CORVANE_PRIVATE_TMP when set, else
// $XDG_RUNTIME_DIR/corvane, else /tmp/corvane-<uid>. Every call checks that the folder is a real
// directory (not a symbolic link), owned by this user and closed to everyone else (a folder of
// ours with wider rights is narrowed to 0700). "" when no such folder can be had; errno tells why.
std::string PrivateTempDir();

// Creates a new, empty file "<prefix>XXXXXX<suffix>" (the X's made unique) in the private folder
// and returns its descriptor (close-on-exec) with its path in *path; -1 on failure.
int MakePrivateTempFile(const std::string& prefix, const std::string& suffix, std::string* path);

// The path of a fixed name inside the private folder ("" when there is no private folder).
// The name must be a plain file name; one holding a "/" or naming "." or ".." gives "".
std::string PrivateTempPath(const std::string& name);

}  // namespace platform
