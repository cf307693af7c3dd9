#pragma once
// A picture of the program for checks without a screen. When CORVANE_SCREENSHOT names a PNG file,
// the main window with all its child windows is drawn into it (from the widgets, not the screen)
// CORVANE_SCREENSHOT_MS milliseconds after this call (1500 when unset or not a number), and the
// application then quits the normal way. The application calls this once at start. When
// CORVANE_SCREENSHOT_MENU names a menu of the window's menu bar ("File"), that menu is drawn open
// below its title.
#include <functional>

class QString;
class QWidget;

namespace platform {

// Something the picture waits for, such as a web page still loading: when the time has come and a
// waiter is not ready, the picture is put off a tenth of a second at a time, for at most
// kMaxScreenshotWaitMs more.
inline constexpr int kMaxScreenshotWaitMs = 20000;
void AddScreenshotWaiter(std::function<bool()> ready);

// Returns whether a screenshot was scheduled.
bool ScheduleScreenshot(QWidget* mainWindow);

// Draws window and its children into a PNG file; false when it cannot be written.
bool SaveWindowImage(QWidget* window, const QString& file);

}  // namespace platform
