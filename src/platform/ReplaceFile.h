#pragma once
// Whole-file replacement: the bytes go to a temporary file beside the target, which is then
// renamed over it, so a reader (or a crash) finds the old content or the new, never a part.
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// A path that is a link (a chain of links) leads to the file that is replaced: the link stays, and
// the temporary file is made in the folder of the file it leads to. The temporary file is made
// private to the user and given, before the rename, the mode the replaced file had, or `mode` for
// a new file. True on success; otherwise false with a short reason in error and the target left as
// it was.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, mode_t mode, std::string& error);

// Removes the temporary files that writers of path (ReplaceFileContents) left beside the file it
// leads to when they were killed while writing: regular files of this user named as the path
// with ".writing-" and six letters or digits. Only for a path every writer of which holds one
// lock while it writes, called under that lock: no living writer's file can be among them then.
void RemoveLeftTemporaryFiles(const std::string& path);

// The mode a new file made with `mode` gets under this process's umask.
mode_t UmaskedMode(mode_t mode);

}  // namespace platform
