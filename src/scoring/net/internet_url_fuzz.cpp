// Reads arbitrary text as a transfer URL, as a dialog's URL field hands it over, and checks what
// an accepted one gives: a path that can never carry a control character into an FTP command,
// and a temporary upload name that differs from its target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scoring/net/InternetSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  net::CInternetUrl url;
  if (!net::ParseInternetUrl(text, url)) return 0;
  for (char c : url.object) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) std::abort();
  }
  if (url.server.empty() || url.port == 0 || url.object.empty() || url.object[0] != '/') std::abort();
  const std::string path = url.object.substr(1);
  if (net::TemporaryUploadName(path, "C0DE") == path) std::abort();
  std::string wire;
  if (net::FtpWirePath(url.rawObject, wire))
    for (char c : wire)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
  const std::string escaped = net::EscapeUrlPath(path);
  if (escaped.find_first_of(" \r\n") != std::string::npos) std::abort();
  return 0;
}
