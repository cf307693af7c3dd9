/*
 * Runs socket calls without blocking and does the waiting in poll, so that a timeout can end it.
 * Connect, SendAll and Receive each fix a deadline once and give every later wait only the time
 * left, so retries do not extend the total. PollFor is the wait they share and the place where the
 * cancel flag is read. ConnectWithin puts the same connect step at the service of a descriptor
 * that the caller owns, without a cancel flag.
 */
#include "scoring/net/TimedSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait for ever".
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

constexpr int kCancelSliceMs = 100;

// poll in slices, so that a cancel flag is seen soon: 1 ready, 0 timed out, -1 failed or
// cancelled.
int PollFor(int fd, short events, int timeoutMs, const std::atomic<bool>* cancel) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Tested before each poll, so a flag that is already set ends the wait even if the socket is
    // ready.
    if (cancel && cancel->load()) return -1;
    const int left = RemainingMs(deadline);
    pollfd p{fd, events, 0};
    // With a flag, a 250 ms wait becomes polls of about 100, 100 and 50 ms; without one, a single
    // poll covers all the time left.
    const int ready = ::poll(&p, 1, cancel ? std::min(left, kCancelSliceMs) : left);
    // Errors and hang-ups count as ready too, so 1 means that there is something to learn from the
    // socket, not that the next call succeeds.
    if (ready > 0) return 1;
    if (ready < 0 && errno != EINTR) return -1;
    // A slice that ran out with time still left goes round again, as does a poll interrupted by a
    // signal.
    if (ready == 0 && RemainingMs(deadline) == 0) return 0;
  }
}

// A connect started without blocking, finished within the time left.
bool ConnectOne(int fd, const addrinfo& ai, int timeoutMs, const std::atomic<bool>* cancel) {
  if (::connect(fd, ai.ai_addr, ai.ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS) return false;
  if (PollFor(fd, POLLOUT, timeoutMs, cancel) <= 0) return false;
  // A socket turns writable when the connect has ended either way; SO_ERROR holds the outcome, 0
  // for success.
  int error = 0;
  socklen_t length = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

}  // namespace

bool ConnectWithin(int fd, const sockaddr* address, unsigned addressLength, int timeoutMs) {
  // The flags are kept so that the caller's blocking mode can be put back after success and
  // failure alike. The descriptor stays open in both cases.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  addrinfo ai{};
  // The cast only satisfies the field's type; the address is just read by connect.
  ai.ai_addr = const_cast<sockaddr*>(address);
  ai.ai_addrlen = addressLength;
  const bool connected = ConnectOne(fd, ai, timeoutMs, nullptr);
  ::fcntl(fd, F_SETFL, flags);
  return connected;
}

TimedSocket::~TimedSocket() { Close(); }

TimedSocket::ConnectResult TimedSocket::Connect(const std::string& host, uint16_t port, int timeoutMs) {
  // Drops an earlier connection, which also makes m_fd negative, as the loop below needs in order
  // to run.
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  if (host.empty() || ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0) return ConnectResult::Failed;
  // Shared by all the addresses: with 10000 ms, a first address that uses 4000 leaves about 6000
  // for the rest.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool created = false;
  for (addrinfo* ai = list; ai != nullptr && m_fd < 0; ai = ai->ai_next) {
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    // The system may lack one address family, so a failed creation moves on to the next address.
    if (fd < 0) continue;
    created = true;
    if (ConnectOne(fd, *ai, RemainingMs(deadline), m_cancel))
      m_fd = fd;
    else
      ::close(fd);
  }
  ::freeaddrinfo(list);
  if (m_fd >= 0) return ConnectResult::Connected;
  return created ? ConnectResult::Failed : ConnectResult::CreateFailed;
}

TimedSocket::Result TimedSocket::WaitFor(short events, int timeoutMs) {
  const int ready = PollFor(m_fd, events, timeoutMs, m_cancel);
  if (ready < 0) return Result::Failed;
  if (ready == 0) return Result::TimedOut;
  return Result::Ok;
}

// Tries to send first and waits only when the system's buffer is full. After a timeout or failure,
// part of the bytes may already have gone out.
TimedSocket::Result TimedSocket::SendAll(std::string_view bytes, int timeoutMs) {
  if (m_fd < 0) return Result::Failed;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!bytes.empty()) {
    const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      // A send may take fewer bytes than offered: if 4 of 10 go out, the next round offers the
      // other 6.
      bytes.remove_prefix(static_cast<size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const Result r = WaitFor(POLLOUT, RemainingMs(deadline));
      if (r != Result::Ok) return r;
      continue;
    }
    return Result::Failed;
  }
  return Result::Ok;
}

TimedSocket::Result TimedSocket::Receive(char* buffer, size_t capacity, size_t& received, int timeoutMs) {
  received = 0;
  // A zero capacity is refused because recv would then return 0, which would read as the peer
  // closing.
  if (m_fd < 0 || capacity == 0) return Result::Failed;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const Result r = WaitFor(POLLIN, RemainingMs(deadline));
    if (r != Result::Ok) return r;
    const ssize_t got = ::recv(m_fd, buffer, capacity, 0);
    if (got > 0) {
      received = static_cast<size_t>(got);
      return Result::Ok;
    }
    if (got == 0) return Result::Closed;
    // The socket can turn out to have nothing to read after poll called it ready; such a round
    // waits again within the same deadline.
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return Result::Failed;
  }
}

// Only the sending side ends, so the peer's remaining answer can still be received.
void TimedSocket::ShutdownSend() {
  if (m_fd >= 0) ::shutdown(m_fd, SHUT_WR);
}

// Resetting m_fd makes a repeated call harmless, such as the destructor's after an explicit Close.
void TimedSocket::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

}  // namespace net
