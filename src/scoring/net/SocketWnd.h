#pragma once
// CSocketWnd: one raw TCP socket with thin wrappers over the socket calls, a connect by host
// and port texts with its messages, and socket notifications passed on to the owner. Nothing in
// the program makes one (the mail client has its own connection); it stays for code that wants
// the raw calls. There is no sockets layer to start on this system, so the count of live
// instances only tells who is last.
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>

#include <cstdint>
#include <functional>

class CSocketWnd {
 public:
  static constexpr int kInvalidSocket = -1;
  static constexpr uint32_t kSocketMessage = 0x0400 + 4;
  // The events AsyncSelect may ask for.
  enum : long { kFdRead = 0x01, kFdWrite = 0x02, kFdOob = 0x04, kFdAccept = 0x08, kFdConnect = 0x10, kFdClose = 0x20 };
  // What the owner (the parent window) receives: the message, the socket, the event.
  using Owner = std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam)>;

  explicit CSocketWnd(Owner owner = nullptr);
  ~CSocketWnd();
  CSocketWnd(const CSocketWnd&) = delete;
  CSocketWnd& operator=(const CSocketWnd&) = delete;
  static int InstanceCount();

  // The socket, or kInvalidSocket after a message saying why (none for a blank host or port).
  int Connect(const char* host, const char* port);
  int GetSocket() const { return m_socket; }

  // Events to report; DispatchSocketEvents reports those that are ready now.
  int AsyncSelect(long events);
  int DispatchSocketEvents();
  intptr_t OnSocketMessage(uintptr_t wParam, intptr_t lParam);

  void Attach(int socket);
  int Detach();

  int accept(sockaddr* address, socklen_t* length);
  int bind(const sockaddr* address, socklen_t length);
  int close();
  static int close(int& socket);
  static int connect(const sockaddr* address, socklen_t length, int socket);
  int connect(const sockaddr* address, socklen_t length);
  int listen(int backlog);
  ssize_t recv(void* buffer, size_t size, int flags);
  ssize_t recvfrom(void* buffer, size_t size, int flags, sockaddr* address, socklen_t* length);
  int select(int count, fd_set* read, fd_set* write, fd_set* error, timeval* timeout);
  ssize_t send(const void* data, size_t length, int flags);
  ssize_t sendto(const void* data, size_t length, int flags, const sockaddr* address, socklen_t addressLength);
  int setsockopt(int level, int option, const void* value, socklen_t length);
  int shutdown(int how);
  int socket(int family, int type, int protocol);
  // The first IPv4 address of the name (network order), or false.
  static bool gethostbyname(const char* name, in_addr& address);
  static int gethostname(char* buffer, size_t size);
  // Byte order (the system's byte-order names are macros here).
  static uint32_t HostToNetworkLong(uint32_t v);
  static uint16_t HostToNetworkShort(uint16_t v);
  static uint32_t NetworkToHostLong(uint32_t v);
  static uint16_t NetworkToHostShort(uint16_t v);
  static in_addr_t inet_addr(const char* text);
  static const char* inet_ntoa(in_addr address);

 private:
  Owner m_owner;
  int m_socket = kInvalidSocket;
  long m_events = 0;
};
