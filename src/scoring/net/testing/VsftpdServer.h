#pragma once
// A private vsftpd on 127.0.0.1 for the transfer tests: its own port, configuration, log and
// folders under a fresh temporary folder, never the system's service. Anonymous logins may
// upload, delete and rename below "<root>/in" (the root itself stays the server's, as vsftpd
// requires of a chroot). It needs root (vsftpd drops to its "ftp" user for anonymous sessions)
// and the vsftpd package; WhyNot says which is missing.
//
// Given a local user instead, the server takes that user's logins alone (checked by the system's
// PAM service "vsftpd" against the user databases the process sees: a test gives it databases of
// its own in a private mount namespace), chrooted to "<root>", and the user owns "<root>/in".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "testsupport/TestEnv.h"

extern char** environ;

namespace net::testing {

class CVsftpdServer {
 public:
  static constexpr const char* kProgram = "/usr/sbin/vsftpd";

  explicit CVsftpdServer(const std::string& localUser = "") {
    if (::access(kProgram, X_OK) != 0) {
      m_why = "vsftpd is not installed (scripts/setup.sh installs it)";
      return;
    }
    const passwd* ftp = ::getpwnam(localUser.empty() ? "ftp" : localUser.c_str());
    if (::geteuid() != 0 || ftp == nullptr) {
      m_why = localUser.empty() ? "vsftpd needs root and its ftp user for anonymous sessions"
                                : "vsftpd needs root and the user " + localUser;
      return;
    }
    m_folder = testenv::MakeTempDir("vsftpd");
    m_root = m_folder + "/root";
    const std::string empty = m_folder + "/empty";
    ::mkdir(m_root.c_str(), 0755);
    ::mkdir(empty.c_str(), 0755);
    ::mkdir(UploadFolder().c_str(), 0755);
    // vsftpd enters a local user's folder as that user: the private folder above it lets the user
    // pass (and read nothing).
    if (!localUser.empty() && ::chmod(m_folder.substr(0, m_folder.rfind('/')).c_str(), 0711) != 0) {
      m_why = "the test's folder could not be opened to the local user";
      return;
    }
    if (::chown(UploadFolder().c_str(), ftp->pw_uid, ftp->pw_gid) != 0) {
      m_why = "the upload folder could not be given to the ftp user";
      return;
    }
    for (int attempt = 0; attempt < 3 && m_port == 0; ++attempt) {
      const int port = FreeLoopbackPort();
      if (port <= 0) continue;
      const std::string config = m_folder + "/vsftpd.conf";
      const std::string logins =
          localUser.empty() ? "anonymous_enable=YES\nanon_root=" + m_root +
                                  "\nno_anon_password=YES\nanon_upload_enable=YES\nanon_other_write_enable=YES\n"
                                  "anon_umask=022\nlocal_enable=NO\n"
                            : "anonymous_enable=NO\nlocal_enable=YES\npam_service_name=vsftpd\nchroot_local_user=YES\n"
                              "local_root=" + m_root + "\nlocal_umask=022\nuserlist_enable=NO\n";
      std::ofstream(config) << "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" << port
                            << "\nbackground=NO\nwrite_enable=YES\n" << logins
                            << "seccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\nsecure_chroot_dir="
                            << empty
                            << "\npasv_enable=NO\nport_enable=YES\nconnect_from_port_20=NO\n"
                               "xferlog_enable=YES\ndual_log_enable=YES\nlog_ftp_protocol=YES\nvsftpd_log_file="
                            << Log() << "\n";
      std::string program = kProgram;
      std::string configArg = config;
      char* argv[] = {program.data(), configArg.data(), nullptr};
      if (posix_spawn(&m_pid, kProgram, nullptr, nullptr, argv, environ) != 0) {
        m_pid = -1;
        continue;
      }
      if (Greets(port))
        m_port = port;
      else
        Stop();
    }
    if (m_port == 0) m_why = "vsftpd did not start; its log: " + testenv::ReadFileBytes(Log());
  }
  ~CVsftpdServer() { Stop(); }
  CVsftpdServer(const CVsftpdServer&) = delete;
  CVsftpdServer& operator=(const CVsftpdServer&) = delete;

  int Port() const { return m_port; }
  const std::string& WhyNot() const { return m_why; }
  std::string UploadFolder() const { return m_root + "/in"; }
  std::string Log() const { return m_folder + "/vsftpd.log"; }
  std::string Url(const std::string& name) const {
    return "ftp://127.0.0.1:" + std::to_string(m_port) + "/in/" + name;
  }

 private:
  static int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port = ntohs(address.sin_port);
    ::close(fd);
    return port;
  }

  // True once the server sends its "220" greeting (within five seconds).
  static bool Greets(int port) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      char greeting[4] = {};
      const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::recv(fd, greeting, 3, MSG_WAITALL) == 3 && std::string(greeting) == "220";
      if (fd >= 0) ::close(fd);
      if (ok) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void Stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

  std::string m_folder;
  std::string m_root;
  std::string m_why;
  pid_t m_pid = -1;
  int m_port = 0;
};

}  // namespace net::testing
