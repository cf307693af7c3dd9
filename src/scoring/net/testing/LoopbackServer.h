#pragma once
// A test server on 127.0.0.1: one of the Python scripts beside this header, started with its
// arguments, its port read from the first line it prints; stopped (and waited for) by Stop or the
// destructor, so that no test leaves a process behind.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/TestEnv.h"

#ifndef CORVANE_NET_TESTING
#error "CORVANE_NET_TESTING names the folder of the test servers"
#endif

extern char** environ;

namespace net::testing {

class CLoopbackServer {
 public:
  CLoopbackServer() = default;
  ~CLoopbackServer() { Stop(); }
  CLoopbackServer(const CLoopbackServer&) = delete;
  CLoopbackServer& operator=(const CLoopbackServer&) = delete;

  // script: a file name in the servers' folder. False when the server did not come up.
  bool Start(const std::string& script, const std::vector<std::string>& args, const std::string& errorLog) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::vector<std::string> argv = {"/usr/bin/python3", "-B", std::string(CORVANE_NET_TESTING) + "/" + script};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int spawned = posix_spawn(&m_pid, argv[0].c_str(), &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
      m_pid = -1;
      ::close(fds[0]);
      return false;
    }
    std::string line;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(fds[0]);
    m_port = std::atoi(line.c_str());
    if (m_port <= 0) Stop();
    return m_port > 0;
  }

  void Stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

  int Port() const { return m_port; }

 private:
  pid_t m_pid = -1;
  int m_port = 0;
};

// The FTP server over a fresh root folder, with its command log, and the HTTP server over the
// same folder.
struct CTestServers {
  std::string root;
  std::string log;  // the FTP server's commands
  CLoopbackServer ftp;
  CLoopbackServer http;

  bool Start() {
    root = testenv::MakeTempDir("server-root");
    const std::string logs = testenv::MakeTempDir("server-logs");
    log = logs + "/commands.log";
    return ftp.Start("ftp_server.py", {root, log}, logs + "/ftp.stderr") &&
           http.Start("http_server.py", {root}, logs + "/http.stderr");
  }
  std::string FtpUrl(const std::string& path, const std::string& scheme = "ftp://") const {
    return scheme + "127.0.0.1:" + std::to_string(ftp.Port()) + "/" + path;
  }
  std::string HttpUrl(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(http.Port()) + "/" + path;
  }
  // A file below the root.
  std::string Remote(const std::string& path) const { return root + "/" + path; }
};

// A suite that shares one pair of servers: started before its first test, stopped after its last.
// Each test gets a local folder of its own.
class CServerSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_servers = new CTestServers;
    s_up = s_servers->Start();
  }
  static void TearDownTestSuite() {
    delete s_servers;
    s_servers = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(s_up) << "the test servers did not start";
    m_local = testenv::MakeTempDir("local");
  }
  static const CTestServers& Servers() { return *s_servers; }
  static std::string Remote(const std::string& path) { return s_servers->Remote(path); }

  std::string m_local;

 private:
  static inline CTestServers* s_servers = nullptr;
  static inline bool s_up = false;
};

}  // namespace net::testing
