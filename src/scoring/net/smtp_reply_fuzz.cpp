// What the mail client makes of bytes it did not write: a server's reply (its code, whether it is
// whole, the address of a 551) and the texts it puts on the wire (the text part's lines, the
// base64 of an attachment), which must never hold a line that ends the data early.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scoring/net/SmtpSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int code = CSMTPSocket::GetReplyCode(text);
  if (code < 0) std::abort();
  CSMTPSocket::ReplyIsWhole(text);
  if (CSMTPSocket::ExtractAddress(text).size() > text.size()) std::abort();

  const std::string stuffed = CSMTPSocket::StuffText(text);
  for (size_t i = 0; i < stuffed.size(); ++i) {
    // Every CR is followed by LF and every LF follows a CR.
    if (stuffed[i] == '\r' && (i + 1 == stuffed.size() || stuffed[i + 1] != '\n')) std::abort();
    if (stuffed[i] == '\n' && (i == 0 || stuffed[i - 1] != '\r')) std::abort();
  }
  if (stuffed == "." || stuffed.find("\r\n.\r\n") != std::string::npos || stuffed.rfind(".\r\n", 0) == 0) std::abort();

  const uint32_t n = static_cast<uint32_t>(size);
  std::string out(CSMTPSocket::Base64Capacity(n), '#');
  const int64_t written = CSMTPSocket::Base64Encode(data, n, out.data(), out.size());
  if (written < 2 || static_cast<uint64_t>(written) >= out.size() || out[static_cast<size_t>(written)] != '\0') std::abort();
  if (out.compare(static_cast<size_t>(written) - 2, 2, "\r\n") != 0) std::abort();
  return 0;
}
