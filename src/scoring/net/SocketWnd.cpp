/*
 * Holds at most one socket descriptor and forwards calls to the system's socket functions, with -1
 * standing for "no socket". Connect checks and resolves its texts, opens a descriptor, connects it
 * within a time limit and only then hands it to Attach, so a failed attempt leaves the earlier
 * socket in place. AsyncSelect stores an event mask; DispatchSocketEvents has to be called
 * repeatedly, since it looks once without waiting and passes what it finds through OnSocketMessage
 * to the owner. The mask is non-zero only while a socket is held.
 */
#include "scoring/net/SocketWnd.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <string>

#include "foundation/TextUtil.h"
#include "platform/MessageBox.h"
#include "scoring/net/TimedSocket.h"

namespace {

// Atomic, so that instances made and destroyed on different threads still count correctly.
std::atomic<int> g_instances{0};
constexpr int kConnectTimeoutMs = 30000;

void ShowError(const std::string& text) {
  platform::ShowMessageBox({"Halvenworks", text, platform::kMbOk | platform::kMbIconStop});
}

}  // namespace

CSocketWnd::CSocketWnd(Owner owner) : m_owner(std::move(owner)) { ++g_instances; }

// A descriptor given up through Detach is not closed here, because m_socket is already -1 by then.
CSocketWnd::~CSocketWnd() {
  --g_instances;
  close();
}

int CSocketWnd::InstanceCount() { return g_instances.load(); }

int CSocketWnd::Connect(const char* hostText, const char* portText) {
  // atoi gives 0 for text that does not start with a number, so "x25", "" and a null port all fail
  // the range check below.
  const int port = portText ? std::atoi(portText) : 0;
  std::string host = hostText ? hostText : "";
  // For a host of blanks only, find_first_not_of gives npos and the erase removes everything, so "
  // " ends as an empty host.
  host.erase(0, host.find_first_not_of(" \t"));
  if (host.empty() || port <= 0 || port > 65535) return kInvalidSocket;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (!std::isdigit(static_cast<unsigned char>(host[0]))) {
    if (!gethostbyname(host.c_str(), address.sin_addr)) {
      ShowError(FormatText("Error: Connecting to %s.", host.c_str()));
      return kInvalidSocket;
    }
  } else {
    address.sin_addr.s_addr = inet_addr(host.c_str());
  }
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ShowError("Error opening stream socket");
    return kInvalidSocket;
  }
  // The descriptor is still a local here, so the failure path has to close it itself.
  if (!net::ConnectWithin(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address, kConnectTimeoutMs)) {
    ::close(fd);
    ShowError(FormatText("Cannot connect to %s on port %s", host.c_str(), portText));
    return kInvalidSocket;
  }
  // Must come before the options: the setsockopt calls below are the member wrapper, which acts on
  // m_socket.
  Attach(fd);
  // Closing drops what is unsent at once, the port may be taken again at once, a dead peer is
  // noticed, and urgent data arrives in line with the rest.
  const linger noLinger{0, 0};
  const int on = 1;
  setsockopt(SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
  setsockopt(SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  setsockopt(SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
  return m_socket;
}

// Replaces the earlier mask rather than adding to it; 0 turns reporting off.
int CSocketWnd::AsyncSelect(long events) {
  if (m_socket == kInvalidSocket) return -1;
  m_events = events;
  return 0;
}

int CSocketWnd::DispatchSocketEvents() {
  if (m_socket == kInvalidSocket || m_events == 0) return 0;
  pollfd p{m_socket, 0, 0};
  // One poll flag serves three events: incoming data, a connection waiting on a listening socket
  // and the peer's end of stream all show as readable.
  if (m_events & (kFdRead | kFdAccept | kFdClose)) p.events |= POLLIN;
  if (m_events & (kFdWrite | kFdConnect)) p.events |= POLLOUT;
  if (m_events & kFdOob) p.events |= POLLPRI;
  if (::poll(&p, 1, 0) <= 0) return 0;
  int sent = 0;
  auto report = [&](long event) {
    OnSocketMessage(static_cast<uintptr_t>(m_socket), event);
    ++sent;
  };
  if (p.revents & POLLIN) {
    char probe;
    // The peek leaves the byte queued for the owner to read. It gives 0 only once the peer has
    // ended the stream and the queued data is drained, so remaining data is reported as a read
    // before the close is.
    const bool closed = ::recv(m_socket, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    if (closed && (m_events & kFdClose))
      report(kFdClose);
    else if (m_events & kFdRead)
      report(kFdRead);
    else if (m_events & kFdAccept)
      report(kFdAccept);
  }
  // The mask is read afresh after the callback: if the owner closed or detached the socket in it,
  // the mask is 0 and nothing more is reported.
  if ((p.revents & POLLOUT) && (m_events & kFdWrite)) report(kFdWrite);
  if ((p.revents & POLLPRI) && (m_events & kFdOob)) report(kFdOob);
  return sent;
}

intptr_t CSocketWnd::OnSocketMessage(uintptr_t wParam, intptr_t lParam) {
  if (m_owner) m_owner(kSocketMessage, wParam, lParam);
  return 0;
}

// Takes ownership of the descriptor; passing -1 just closes the held one.
void CSocketWnd::Attach(int socket) {
  close();
  m_socket = socket;
}

// Ownership passes to the caller, who must now close the descriptor.
int CSocketWnd::Detach() {
  const int s = m_socket;
  m_socket = kInvalidSocket;
  m_events = 0;
  return s;
}

int CSocketWnd::accept(sockaddr* address, socklen_t* length) {
  return m_socket == kInvalidSocket ? kInvalidSocket : ::accept(m_socket, address, length);
}
int CSocketWnd::bind(const sockaddr* address, socklen_t length) {
  return m_socket == kInvalidSocket ? 0 : ::bind(m_socket, address, length);
}
int CSocketWnd::close() {
  if (m_socket == kInvalidSocket) return 0;
  m_events = 0;
  return close(m_socket);
}
// Resetting the caller's variable even when the system call fails keeps the same number from being
// closed twice.
int CSocketWnd::close(int& socket) {
  const int result = socket == kInvalidSocket ? 0 : ::close(socket);
  socket = kInvalidSocket;
  return result;
}
int CSocketWnd::connect(const sockaddr* address, socklen_t length, int socket) {
  if (socket == kInvalidSocket) return 0;
  return net::ConnectWithin(socket, address, length, kConnectTimeoutMs) ? 0 : -1;
}
int CSocketWnd::connect(const sockaddr* address, socklen_t length) {
  return m_socket == kInvalidSocket ? 0 : connect(address, length, m_socket);
}
int CSocketWnd::listen(int backlog) { return m_socket == kInvalidSocket ? 0 : ::listen(m_socket, backlog); }
// Has no check for a missing socket: the system call rejects -1 and returns -1, which keeps 0 for
// the end of the stream.
ssize_t CSocketWnd::recv(void* buffer, size_t size, int flags) { return ::recv(m_socket, buffer, size, flags); }
ssize_t CSocketWnd::recvfrom(void* buffer, size_t size, int flags, sockaddr* address, socklen_t* length) {
  return ::recvfrom(m_socket, buffer, size, flags, address, length);
}
int CSocketWnd::select(int count, fd_set* read, fd_set* write, fd_set* error, timeval* timeout) {
  return m_socket == kInvalidSocket ? 0 : ::select(count, read, write, error, timeout);
}
// MSG_NOSIGNAL makes a send to a closed connection fail with an error instead of raising SIGPIPE,
// which would end the process by default.
ssize_t CSocketWnd::send(const void* data, size_t length, int flags) {
  return m_socket == kInvalidSocket ? 0 : ::send(m_socket, data, length, flags | MSG_NOSIGNAL);
}
ssize_t CSocketWnd::sendto(const void* data, size_t length, int flags, const sockaddr* address, socklen_t addressLength) {
  return m_socket == kInvalidSocket ? 0 : ::sendto(m_socket, data, length, flags | MSG_NOSIGNAL, address, addressLength);
}
int CSocketWnd::setsockopt(int level, int option, const void* value, socklen_t length) {
  return m_socket == kInvalidSocket ? 0 : ::setsockopt(m_socket, level, option, value, length);
}
int CSocketWnd::shutdown(int how) { return m_socket == kInvalidSocket ? 0 : ::shutdown(m_socket, how); }
// The new socket is made before Attach closes the old one. If making it fails, the old one is
// closed all the same and the object is left empty.
int CSocketWnd::socket(int family, int type, int protocol) {
  Attach(::socket(family, type | SOCK_CLOEXEC, protocol));
  return m_socket;
}
bool CSocketWnd::gethostbyname(const char* name, in_addr& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (name == nullptr || ::getaddrinfo(name, nullptr, &hints, &list) != 0 || list == nullptr) return false;
  // The AF_INET hint is what makes this cast valid; the address is copied out before the list is
  // freed.
  address = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
  ::freeaddrinfo(list);
  return true;
}
int CSocketWnd::gethostname(char* buffer, size_t size) { return ::gethostname(buffer, size); }
uint32_t CSocketWnd::HostToNetworkLong(uint32_t v) { return htonl(v); }
uint16_t CSocketWnd::HostToNetworkShort(uint16_t v) { return htons(v); }
uint32_t CSocketWnd::NetworkToHostLong(uint32_t v) { return ntohl(v); }
uint16_t CSocketWnd::NetworkToHostShort(uint16_t v) { return ntohs(v); }
in_addr_t CSocketWnd::inet_addr(const char* text) { return ::inet_addr(text); }
// The text lives in a buffer owned by the library, which a later call may overwrite, so copy it if
// it must last.
const char* CSocketWnd::inet_ntoa(in_addr address) { return ::inet_ntoa(address); }
