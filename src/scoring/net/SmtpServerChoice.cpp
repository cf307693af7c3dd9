/*
 * Finds candidate outgoing mail servers in the registry, arranges them for the server dialog and
 * runs that dialog through a replaceable callback. Both lookups follow a name stored in one value
 * to a second key that holds the server, and an empty string stands for a failure at either step.
 * The callback is shared state guarded by a mutex; while none is installed, running the dialog
 * answers Cancel and leaves the server text alone.
 */
#include "scoring/net/SmtpServerChoice.h"

#include <cstring>
#include <mutex>

#include "platform/MessageBox.h"

namespace {

constexpr const char* kAccountManager = "Software\\Microsoft\\Internet Account Manager";
constexpr const char* kNavigatorBiff = "Software\\Netscape\\Netscape Navigator\\biff";

// The first value names a sub-key below base + middle, whose second value is the server.
std::string ReadTwoSteps(const char* base, const char* firstValue, const char* middle, const char* secondValue) {
  char name[kRegistryStringSize] = {};
  if (!ReadRegistryString(HKEY_CURRENT_USER, base, firstValue, name)) return {};
  // With "Learning Office" as the stored name, the key becomes base + "\Accounts\Learning Office".
  const std::string key = std::string(base) + middle + name;
  char server[kRegistryStringSize] = {};
  if (!ReadRegistryString(HKEY_CURRENT_USER, key.c_str(), secondValue, server)) return {};
  return server;
}

// A function-local static is built on first use, so a presenter can be installed even while other
// globals are still being initialised.
std::mutex& ServerPresenterMutex() {
  static std::mutex m;
  return m;
}

SmtpServerPresenter& InstalledServerPresenter() {
  static SmtpServerPresenter presenter;
  return presenter;
}

}  // namespace

BOOL ReadRegistryString(RegistryRoot root, const char* subKey, const char* valueName, char* output) {
  uint8_t buffer[kRegistryStringSize] = {};
  CRegistry key;
  if (!key.Connect(root) || !key.Open(subKey)) return 0;
  uint32_t type = 0;
  uint32_t size = sizeof buffer;
  const BOOL read = key.QueryValue(valueName, type, buffer, size);
  key.Close();
  // A value too long for the buffer leaves its contents undefined: nothing of it is taken.
  if (!read) std::memset(buffer, 0, sizeof buffer);
  std::memcpy(output, buffer, sizeof buffer);
  // A text that fills the buffer has no room for its end; it is cut one byte short.
  output[read && size >= 1 && size < kRegistryStringSize ? size : kRegistryStringSize - 1] = '\0';
  return read;
}

std::string GetDefaultSmtpServer() {
  return ReadTwoSteps(kAccountManager, "Default Mail Account", "\\Accounts\\", "SMTP Server");
}

std::string GetNavigatorSmtpServer() { return ReadTwoSteps(kNavigatorBiff, "CurrentUser", "\\users\\", "defaultServer"); }

SmtpServerChoices ChooseSmtpServers(const std::string& given, const std::string& d, const std::string& n) {
  SmtpServerChoices c;
  if (!given.empty()) c.entries.push_back(given);
  // An empty given name equals an empty lookup, so three empty strings produce no entries.
  if (d != given) c.entries.push_back(d);
  if (n != given && n != d) c.entries.push_back(n);
  c.openList = given.empty();
  return c;
}

void SetSmtpServerPresenter(SmtpServerPresenter presenter) {
  std::lock_guard<std::mutex> lock(ServerPresenterMutex());
  InstalledServerPresenter() = std::move(presenter);
}

int RunSmtpServerChoice(std::string& server) {
  SmtpServerPresenter presenter;
  {
    std::lock_guard<std::mutex> lock(ServerPresenterMutex());
    // Calling a copy outside the lock keeps a long-running dialog from blocking
    // SetSmtpServerPresenter, and lets the presenter itself install another one.
    presenter = InstalledServerPresenter();
  }
  if (presenter) return presenter(server);
  platform::autoanswer::Log("dialog: Enter SMTP Server Name -> cancel");
  return platform::kIdCancel;
}
