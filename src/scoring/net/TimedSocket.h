#pragma once
// One TCP connection whose every wait is bounded: the connect, each send and each receive run
// under poll with a timeout, so a server that stops answering ends the operation instead of
// holding its caller. Host names and dotted addresses both go through getaddrinfo.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct sockaddr;

namespace net {

// Connects the socket (blocking or not) to the address within timeoutMs and leaves it in the
// blocking mode it came in; false when it did not connect in time.
bool ConnectWithin(int fd, const sockaddr* address, unsigned addressLength, int timeoutMs);

class TimedSocket {
 public:
  enum class Result { Ok, Closed, TimedOut, Failed };
  // CreateFailed: no socket could be made at all (the system is out of descriptors or has no
  // such protocol); Failed: no address of the host accepted in time.
  enum class ConnectResult { Connected, CreateFailed, Failed };

  TimedSocket() = default;
  ~TimedSocket();
  TimedSocket(const TimedSocket&) = delete;
  TimedSocket& operator=(const TimedSocket&) = delete;

  // Tries each address of the host in turn until one accepts; timeoutMs bounds them all.
  ConnectResult Connect(const std::string& host, uint16_t port, int timeoutMs);
  bool IsOpen() const { return m_fd >= 0; }
  // Sends every byte; Ok only when all went out.
  Result SendAll(std::string_view bytes, int timeoutMs);
  // Waits up to timeoutMs for bytes and takes at most `capacity` of them; `received` is how
  // many arrived (0 unless Ok).
  Result Receive(char* buffer, size_t capacity, size_t& received, int timeoutMs);
  // No more sends; the peer sees the end of the stream.
  void ShutdownSend();
  void Close();
  // While the flag is true every wait ends at once as a failure, so that a person's stop
  // request does not wait for a slow server's timeout.
  void SetCancelFlag(const std::atomic<bool>* flag) { m_cancel = flag; }

 private:
  Result WaitFor(short events, int timeoutMs);
  int m_fd = -1;
  const std::atomic<bool>* m_cancel = nullptr;
};

}  // namespace net
