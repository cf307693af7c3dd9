#pragma once
// Where the mail programs of a desktop keep their outgoing server, read through the registry
// (the per-user profile here, so these places are empty unless something wrote them), and the
// list the "Enter SMTP Server Name" dialog starts with.
#include <functional>
#include <string>
#include <vector>

#include "foundation/Registry.h"

inline constexpr size_t kRegistryStringSize = 256;

// Reads a value of the key into output (at least kRegistryStringSize bytes), always ended with a
// zero byte; 1 when it was read. A key that cannot be opened leaves output untouched.
BOOL ReadRegistryString(RegistryRoot root, const char* subKey, const char* valueName, char* output);

// The server of the default mail account; "" when either read fails.
std::string GetDefaultSmtpServer();
// The default server of the current Navigator user; "" when either read fails.
std::string GetNavigatorSmtpServer();

struct SmtpServerChoices {
  std::vector<std::string> entries;  // in the order added; the list sorts them
  bool openList = false;             // no name was given: the drop-down opens
};
// What the list holds for the given name and the two lookups' results.
SmtpServerChoices ChooseSmtpServers(const std::string& given, const std::string& defaultServer,
                                    const std::string& navigatorServer);

// The dialog as the score writer runs it: 1 (OK) with the chosen name in server, else 2
// (Cancel). The window layer installs it; without it the answer is Cancel.
using SmtpServerPresenter = std::function<int(std::string& server)>;
void SetSmtpServerPresenter(SmtpServerPresenter presenter);
int RunSmtpServerChoice(std::string& server);
