#pragma once
// Whole-file replacement: the bytes go to a temporary file beside the target, which is then
// renamed over it, so a reader (or a crash) finds the old content or the new, never a part.
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// The temporary file is made private to the user and given `mode` before the rename. True on
// success; otherwise false with a short reason in error and the target left as it was.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, mode_t mode, std::string& error);

}  // namespace platform
