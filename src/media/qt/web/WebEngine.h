#pragma once
// The browser engine behind the web browser page object. Installing it lets a windowed web
// browser be made; a program built without the engine gets a version that installs nothing, so
// that its browsers keep the host's placeholder.
//
// Running the engine: as root its sandbox must be off (QTWEBENGINE_DISABLE_SANDBOX=1, set by the
// scripts and tests, never by the program), and Qt::AA_ShareOpenGLContexts must be set before
// the application object is made.
#include <string>

class QWidget;

namespace media {

// Whether this program carries the engine.
bool HasBrowserEngine();
// Puts the engine's control into the web objects' makers; false without an engine.
bool InstallBrowserEngine();
// Has the window draw as a web page's view needs it from its first showing. The first view in a
// window makes the whole window start again on another drawing surface, black until it draws:
// called before the window first shows, that happens unseen. Nothing without an engine or
// without OpenGL.
void PrepareWindowForBrowsers(QWidget* window);
// The engine's form of a loaded address (UTF-8, with its scheme) as navigation requests carry it
// ("http://host" becomes "http://host/", "file:///\xC3\x9Cbung" "file:///%C3%9Cbung"); the address
// as it is when it is no address the engine understands.
std::string NormalisedAddress(const std::string& address);

}  // namespace media
