// The raw socket wrapper: connects by host and port texts, its messages, its notifications to the
// owner and the count of live instances.
#include "scoring/net/SocketWnd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/testing/ScopedAnswers.h"
#include "scoring/net/testing/SmtpTestServers.h"

namespace {

// A listening socket on 127.0.0.1 and the port it got.
struct Listener {
  // The zeroed address leaves the port at 0, which asks the system for a free one; getsockname
  // then reads back the number chosen. With a backlog of 4, clients can finish connecting before
  // the test calls accept.
  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 4);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    port = std::to_string(ntohs(a.sin_port));
  }
  ~Listener() { ::close(fd); }
  int fd;
  std::string port;
};

TEST(SocketWnd, BlankHostOrUnreadablePortGivesNoSocketAndNoMessage) {
  testing_support::CapturedMessages boxes;
  CSocketWnd wnd;
  // The first two pairs fail on the empty host after trimming, the others on a port that atoi
  // turns into 0, so no socket is opened for them.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"   ", "25"}, {"", "25"}, {"127.0.0.1", "x25"}, {"127.0.0.1", "0"}, {"127.0.0.1", ""}};
  for (const auto& [host, port] : cases) EXPECT_EQ(wnd.Connect(host, port), CSocketWnd::kInvalidSocket) << host << ":" << port;
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(SocketWnd, ARefusedConnectSaysSo) {
  testing_support::CapturedMessages boxes;
  const std::string port = std::to_string(smtptest::FreePort());
  CSocketWnd wnd;
  // The leading blanks are absent from the expected text, which shows that the host is trimmed
  // before the message is built.
  EXPECT_EQ(wnd.Connect("  127.0.0.1", port.c_str()), CSocketWnd::kInvalidSocket);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Cannot connect to 127.0.0.1 on port " + port);
  EXPECT_EQ(boxes.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
}

TEST(SocketWnd, AConnectedSocketCarriesDataAndReportsItsEventsToTheOwner) {
  Listener listener;
  std::vector<std::pair<uintptr_t, intptr_t>> notes;
  CSocketWnd wnd([&notes](uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // 1028 is kSocketMessage written out: 0x0400 is 1024, plus 4.
    EXPECT_EQ(message, 1028u);
    notes.emplace_back(wParam, lParam);
  });
  const int s = wnd.Connect("127.0.0.1", listener.port.c_str());
  ASSERT_NE(s, CSocketWnd::kInvalidSocket);
  // Reads the options back from the system through the returned descriptor, which shows that they
  // were set on this socket after Attach.
  int on = 0;
  socklen_t length = sizeof on;
  ASSERT_EQ(::getsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, &length), 0);
  EXPECT_EQ(on, 1);
  ASSERT_EQ(::getsockopt(s, SOL_SOCKET, SO_OOBINLINE, &on, &length), 0);
  EXPECT_EQ(on, 1);
  const int peer = ::accept(listener.fd, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  EXPECT_EQ(wnd.send("ping", 4, 0), 4);
  // Zero-filled and longer than the four bytes received, so the text is terminated for the string
  // comparison.
  char got[8] = {};
  EXPECT_EQ(::recv(peer, got, sizeof got, 0), 4);
  EXPECT_STREQ(got, "ping");

  ASSERT_EQ(wnd.AsyncSelect(CSocketWnd::kFdRead | CSocketWnd::kFdClose), 0);
  EXPECT_EQ(wnd.DispatchSocketEvents(), 0) << "nothing to read yet";
  ASSERT_EQ(::send(peer, "pong", 4, 0), 4);
  // Dispatching never waits, so the test retries: up to 200 rounds with 5 ms pauses, about one
  // second, before the size check fails.
  for (int i = 0; i < 200 && notes.empty(); ++i) {
    wnd.DispatchSocketEvents();
    if (notes.empty()) ::usleep(5000);
  }
  // The loop ends after the first dispatch that reports something, so a size of 1 also shows that
  // one readable state gives a single event although two were asked for.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], (std::pair<uintptr_t, intptr_t>(static_cast<uintptr_t>(s), CSocketWnd::kFdRead)));
  // Draining all four bytes matters for the next step: with data still queued the peek would find
  // a byte and the read event would come again instead of the close.
  EXPECT_EQ(wnd.recv(got, 4, 0), 4);
  ::close(peer);
  notes.clear();
  for (int i = 0; i < 200 && notes.empty(); ++i) {
    wnd.DispatchSocketEvents();
    if (notes.empty()) ::usleep(5000);
  }
  ASSERT_EQ(notes.size(), 1u);
  // The closed peer makes the socket readable with nothing to read, so the peek returns 0 and the
  // close event wins over the read event, which is still in the mask.
  EXPECT_EQ(notes[0].second, CSocketWnd::kFdClose);
}

TEST(SocketWnd, WithoutASocketTheWrappersDoNothing) {
  CSocketWnd wnd;
  // accept answers -1 rather than 0, because 0 could be a real descriptor.
  EXPECT_EQ(wnd.accept(nullptr, nullptr), CSocketWnd::kInvalidSocket);
  EXPECT_EQ(wnd.listen(1), 0);
  EXPECT_EQ(wnd.send("x", 1, 0), 0);
  EXPECT_EQ(wnd.shutdown(SHUT_RDWR), 0);
  EXPECT_EQ(wnd.close(), 0);
  EXPECT_EQ(wnd.AsyncSelect(CSocketWnd::kFdRead), -1);
  // The static close takes its argument by reference in order to reset it, so a named variable is
  // needed.
  int none = CSocketWnd::kInvalidSocket;
  EXPECT_EQ(CSocketWnd::close(none), 0);
  EXPECT_EQ(CSocketWnd::connect(nullptr, 0, CSocketWnd::kInvalidSocket), 0);
  // The round trip holds on machines of either byte order, as both directions swap or neither
  // does.
  EXPECT_EQ(CSocketWnd::NetworkToHostShort(CSocketWnd::HostToNetworkShort(0x1234)), 0x1234);
  EXPECT_EQ(CSocketWnd::HostToNetworkLong(0x01020304), htonl(0x01020304));
}

TEST(SocketWnd, TheLastInstanceIsTheOneThatBringsTheCountToNothing) {
  Listener listener;
  // The counter is shared by the whole process, so the test compares with the value at its start
  // instead of assuming 0.
  const int before = CSocketWnd::InstanceCount();
  auto first = std::make_unique<CSocketWnd>();
  auto second = std::make_unique<CSocketWnd>();
  EXPECT_EQ(CSocketWnd::InstanceCount(), before + 2);
  const int s1 = first->Connect("127.0.0.1", listener.port.c_str());
  const int s2 = second->Connect("127.0.0.1", listener.port.c_str());
  ASSERT_GE(s1, 0);
  ASSERT_GE(s2, 0);
  // Destroying the object closes its descriptor as well as lowering the count.
  first.reset();
  EXPECT_EQ(CSocketWnd::InstanceCount(), before + 1);
  // The first closed its own socket and left the second's open.
  EXPECT_EQ(::fcntl(s2, F_GETFD) >= 0, true);
  EXPECT_EQ(second->GetSocket(), s2);
  second.reset();
  EXPECT_EQ(CSocketWnd::InstanceCount(), before);
}

}  // namespace
