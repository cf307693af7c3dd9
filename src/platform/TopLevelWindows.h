#pragma once
// Questions about the top-level windows on the screen, for code that knows no window system.
// The window layer answers them once it is installed; before that (and in tools without windows)
// there are no windows to find.
#include <functional>
#include <string>

namespace platform {

// Whether a top-level window with exactly this title exists, shown or not.
bool TopLevelWindowTitled(const std::string& title);

using TopLevelTitleFinder = std::function<bool(const std::string& title)>;
void SetTopLevelTitleFinder(TopLevelTitleFinder finder);

}  // namespace platform
