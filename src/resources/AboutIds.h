#pragma once
// The About box's line of its own beside the template's controls: the free disk space, shown to
// the right of "Disk Space" as the memory line has its value.
namespace res {

inline constexpr int IDC_ABOUT_DISK_SPACE_VALUE = 2101;

}  // namespace res
