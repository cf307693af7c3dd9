#pragma once
// Test helpers for the trace channel: an environment that points CORVANE_TRACE_MONITOR at a path,
// and a monitor of the test's own (a bound datagram socket) that reads what was traced.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/ByteReader.h"
#include "foundation/TraceChannel.h"

namespace testing_support {

// Points CORVANE_TRACE_MONITOR at a path for the life of the object. The process's channel
// looks for the monitor afresh at both ends: an earlier test of the same program may have left
// it silent, having found no monitor.
class MonitorEnv {
 public:
  explicit MonitorEnv(const std::string* path) {
    if (const char* old = std::getenv("CORVANE_TRACE_MONITOR")) saved_ = old;
    if (path) ::setenv("CORVANE_TRACE_MONITOR", path->c_str(), 1);
    else ::unsetenv("CORVANE_TRACE_MONITOR");
    GlobalTraceChannel().LookAgain();
  }
  ~MonitorEnv() {
    if (saved_) ::setenv("CORVANE_TRACE_MONITOR", saved_->c_str(), 1);
    else ::unsetenv("CORVANE_TRACE_MONITOR");
    GlobalTraceChannel().LookAgain();
  }

 private:
  std::optional<std::string> saved_;
};

// A monitor of our own: a bound datagram socket.
class TestMonitor {
 public:
  explicit TestMonitor(const std::string& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~TestMonitor() { Close(); }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool bound() const { return bound_; }
  // The next record already queued, or nullopt. The channel's send returns only after the
  // record is queued, so nothing here waits.
  std::optional<std::string> Receive() {
    char buffer[1024];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(n));
  }
  // The text of the next record after checking its header.
  std::optional<std::string> ReceiveText() {
    std::optional<std::string> record = Receive();
    if (!record) return std::nullopt;
    corvane::ByteReader r(*record);
    EXPECT_EQ(r.u32le(), 0u);
    uint32_t count = r.u32le();
    EXPECT_EQ(count, r.remaining());
    std::string_view bytes = r.bytes(count);
    EXPECT_TRUE(r.ok());
    if (bytes.empty() || bytes.back() != '\0') return std::nullopt;
    return std::string(bytes.substr(0, bytes.size() - 1));
  }
  // The next queued text that starts with prefix: the traces of other parts sent before it are
  // passed over.
  std::optional<std::string> ReceiveTextFrom(std::string_view prefix) {
    std::optional<std::string> text = ReceiveText();
    while (text && !text->starts_with(prefix)) text = ReceiveText();
    return text;
  }
  // The next text from a sender (its prefix, such as "CGif: "): none when `starts` is empty, else
  // one that starts with `starts`.
  void ExpectNextFrom(std::string_view sender, const std::string& starts) {
    const std::optional<std::string> text = ReceiveTextFrom(sender);
    if (starts.empty()) {
      EXPECT_FALSE(text) << *text;
      return;
    }
    ASSERT_TRUE(text) << "nothing from " << sender;
    EXPECT_EQ(text->substr(0, starts.size()), starts);
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
};

}  // namespace testing_support
