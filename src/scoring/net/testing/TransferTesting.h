#pragma once
// Helpers of the transfer tests: a receiver of completions that a test can wait for, file
// contents that differ at every offset, and a loopback port where nobody listens.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <regex>
#include <thread>
#include <string>
#include <vector>

#include "scoring/net/InternetTransfer.h"

namespace net::testing {

class CCompletionProbe {
 public:
  TransferCompletion Receiver() {
    return [this](uint32_t message, intptr_t wParam, intptr_t lParam) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_messages.push_back(message);
      m_wParams.push_back(wParam);
      m_results.push_back(lParam);
      m_cv.notify_all();
    };
  }
  // Waits (at most a generous minute, so that a broken transfer fails instead of hanging) for
  // the first completion; its result, or -1 when none came.
  intptr_t WaitResult() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::seconds(60), [this] { return !m_results.empty(); });
    return m_results.empty() ? -1 : m_results.front();
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_results.size();
  }
  uint32_t FirstMessage() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.empty() ? 0 : m_messages.front();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<uint32_t> m_messages;
  std::vector<intptr_t> m_wParams;
  std::vector<intptr_t> m_results;
};

// Byte i is (i * 7 + 3) mod 256, as the HTTP test server makes its bodies.
inline std::string PatternBytes(size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return bytes;
}

// A port of 127.0.0.1 that was free a moment ago; connecting to it is refused.
inline int UnusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

// A text with each upload's temporary code ("score.1A2B3C4D.tmp") written as "*" ("score.*.tmp"):
// the code is drawn anew for every upload.
inline std::string WithoutTemporaryCodes(const std::string& text) {
  static const std::regex code("\\.[0-9A-F]{8}\\.tmp");
  return std::regex_replace(text, code, ".*.tmp");
}

// Polls until the condition holds or a minute has passed.
template <class Condition>
bool WaitUntil(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace net::testing
