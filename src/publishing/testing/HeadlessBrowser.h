#pragma once
// Loads a generated page into headless Chromium (Debian package chromium) and hands back the DOM
// after its scripts ran. The browser is kept off every network: all names fail to resolve and any
// request goes to a closed port on loopback. A test's fixture derives from HeadlessBrowserTest,
// which skips where no browser is installed and gives each test a fresh folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/TestEnv.h"

namespace browsertest {

inline std::string ChromiumPath() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (::access(path, X_OK) == 0) return path;
  return {};
}

inline std::string LoadInBrowser(const std::string& folder, const std::string& page) {
  const std::string out = folder + "/dom.txt";
  const std::string command =
      "timeout 90 " + ChromiumPath() +
      " --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking"
      " --disable-component-update --disable-sync --disable-default-apps --disable-extensions"
      " --disable-domain-reliability --proxy-server=127.0.0.1:9 '--host-resolver-rules=MAP * ~NOTFOUND'"
      " --allow-file-access-from-files --user-data-dir='" + folder + "/profile' --dump-dom 'file://" + folder + "/" +
      page + "' >'" + out + "' 2>'" + folder + "/browser.log'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class HeadlessBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ChromiumPath().empty()) CORVANE_SKIP_UNLESS_CI("no headless browser installed (Debian package chromium)");
    m_folder = testenv::MakeTempDir("browser");
  }
  std::string m_folder;
};

}  // namespace browsertest
