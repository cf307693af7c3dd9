// Shows the texts that a running program traces: binds the endpoint that CORVANE_TRACE_MONITOR
// names (or the path given) and prints one line per record, in UTF-8.
//
//   corvane-trace-monitor /run/user/1000/corvane-trace &
//   CORVANE_TRACE_MONITOR=/run/user/1000/corvane-trace corvane course.vcc
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/ByteReader.h"
#include "platform/Codepage.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void Stop(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : std::getenv("CORVANE_TRACE_MONITOR");
  if (path == nullptr || *path == '\0') {
    std::fprintf(stderr, "usage: %s <socket path>   (or set CORVANE_TRACE_MONITOR)\n", argv[0]);
    return 2;
  }
  sockaddr_un address{};
  if (std::strlen(path) >= sizeof address.sun_path) {
    std::fprintf(stderr, "%s: path too long\n", path);
    return 2;
  }
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path);

  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ::umask(077);  // only this user may send to the monitor
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
    return 1;
  }
  struct sigaction sa{};
  sa.sa_handler = Stop;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);

  static char buffer[65536];
  while (!g_stop) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::perror("recv");
      break;
    }
    corvane::ByteReader r(buffer, static_cast<size_t>(n));
    r.u32le();
    uint32_t count = r.u32le();
    std::string_view bytes = r.bytes(count);
    if (!r.ok() || count == 0) {
      std::printf("(damaged record of %zd bytes)\n", n);
      continue;
    }
    bytes.remove_suffix(1);  // the terminating zero
    std::printf("%s\n", platform::Cp1252ToUtf8(bytes).c_str());
    std::fflush(stdout);
  }
  ::close(fd);
  ::unlink(path);
  return 0;
}
