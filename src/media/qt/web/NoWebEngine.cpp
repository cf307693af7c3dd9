#include "media/qt/web/WebEngine.h"

namespace media {

bool HasBrowserEngine() { return false; }

bool InstallBrowserEngine() { return false; }
// Without the engine no page is ever shown in a view of its own, so the window never has to
// change its drawing surface: it stays as it is.
void PrepareWindowForBrowsers(QWidget*) {}

std::string NormalisedAddress(const std::string& address) { return address; }

}  // namespace media
