#include "media/qt/web/WebEngine.h"

namespace media {

bool HasBrowserEngine() { return false; }

bool InstallBrowserEngine() { return false; }
void PrepareWindowForBrowsers(QWidget*) {}

std::string NormalisedAddress(const std::string& address) { return address; }

}  // namespace media
