#pragma once
// Mail servers for the tests, each on 127.0.0.1 at a free port and stopped with its owner:
// - ScriptServer: a short Python server whose replies a test writes per connection (multi-line
//   and split replies, 551 forwards, a stall, refusals, slow answers) and which keeps every byte
//   the client sent;
// - SinkServer: aiosmtpd keeping each message in a Maildir, parsed back with Python's email;
// - PostfixServer: a private postfix instance (loopback only, bare line feeds refused) relaying
//   to a sink.
#include <fcntl.h>
#include <netinet/in.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ProfileStore.h"
#include "testsupport/TestEnv.h"

extern char** environ;

namespace smtptest {

inline constexpr const char* kPython = "/usr/bin/python3";

inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A folder of its own, removed with the object. Others may pass through it (a mail server's
// own user reads its configuration there).
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-mail.XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    ::chmod(path_.c_str(), 0755);
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A port of 127.0.0.1 that nothing listens on at the moment.
inline uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

// Waits up to timeoutMs for a server at the port to greet with 220.
inline bool Greets(uint16_t port, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    timeval tv{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char reply[4] = {};
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::recv(fd, reply, 3, MSG_WAITALL) == 3 &&
                    std::string(reply, 3) == "220";
    if (ok) ::send(fd, "quit\r\n", 6, MSG_NOSIGNAL);
    ::close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A child process with an argument vector, ended and reaped with its owner.
class Child {
 public:
  Child() = default;
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // stdoutPath, stderrPath: where its standard output and error go ("" keeps ours).
  bool Start(const std::vector<std::string>& args, const std::string& stdoutPath = "", const std::string& stderrPath = "") {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdoutPath.empty())
      posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!stderrPath.empty())
      posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid_ = -1;
    return pid_ > 0;
  }
  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  // Waits up to timeoutMs for it to end by itself; then ends it.
  void Stop(int timeoutMs = 0) {
    if (pid_ <= 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline && ::waitpid(pid_, nullptr, WNOHANG) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (::kill(pid_, SIGTERM) == 0) {
      const auto hard = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > hard) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, nullptr, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// Runs a program to its end; its standard output, or nullopt when it failed.
inline std::optional<std::string> RunToEnd(const std::vector<std::string>& args, const TempFolder& scratch) {
  const std::string out = scratch / "run-output.txt";
  Child child;
  if (!child.Start(args, out)) return std::nullopt;
  child.Stop(60000);
  return ReadFileText(out);
}

// Python's first lines for a server: it ends with the test program, also one that was killed.
#define SMTPTEST_END_WITH_PARENT "import ctypes, signal; ctypes.CDLL(None).prctl(1, signal.SIGTERM)\n"

inline constexpr const char* kScriptServer = SMTPTEST_END_WITH_PARENT R"PY(
import json, os, socket, sys, threading, time
folder = sys.argv[1]
DEFAULT = {"greeting": [["220 script ready\r\n"]], "helo": [["250 hello\r\n"]], "mail": [["250 sender ok\r\n"]],
           "rcpt": [["250 recipient ok\r\n"]], "data": [["354 go ahead\r\n"]], "end": [["250 queued\r\n"]],
           "quit": [["221 bye\r\n"]], "other": [["500 what\r\n"]]}
VERBS = {"helo": "helo", "ehlo": "helo", "mail": "mail", "rcpt": "rcpt", "data": "data", "quit": "quit"}

def serve(conn, cfg):
    replies = dict(DEFAULT)
    replies.update(cfg.get("replies", {}))
    used = {}
    delay = cfg.get("delay", 0)
    stall = cfg.get("stall", "")
    capture = open(cfg["capture"], "wb") if cfg.get("capture") else None
    def answer(kind):
        if kind == stall:
            while conn.recv(4096):
                pass
            return None
        options = replies[kind]
        i = used.get(kind, 0)
        used[kind] = i + 1
        chunks = options[min(i, len(options) - 1)]
        for chunk in chunks:
            if delay:
                time.sleep(delay)
            conn.sendall(chunk.encode("latin-1"))
        return "".join(chunks)
    try:
        if answer("greeting") is None:
            return
        pending = b""
        in_data = False
        while True:
            got = conn.recv(65536)
            if not got:
                return
            if capture:
                capture.write(got)
                capture.flush()
            pending += got
            while True:
                if in_data:
                    end = (b"\r\n" + pending).find(b"\r\n.\r\n")
                    if end < 0:
                        break
                    pending = pending[end + 3:]
                    in_data = False
                    if answer("end") is None:
                        return
                    continue
                line_end = pending.find(b"\r\n")
                if line_end < 0:
                    break
                line = pending[:line_end].decode("latin-1")
                pending = pending[line_end + 2:]
                kind = VERBS.get(line.split(":")[0].split(" ")[0].lower(), "other")
                said = answer(kind)
                if said is None:
                    return
                if kind == "data" and said.startswith("354"):
                    in_data = True
                if kind == "quit":
                    return
    except OSError:
        pass
    finally:
        if capture:
            capture.close()
        conn.close()

listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)
while True:
    conn, _ = listener.accept()
    try:
        with open(os.path.join(folder, "next.json")) as f:
            cfg = json.load(f)
    except (OSError, ValueError):
        cfg = {}
    threading.Thread(target=serve, args=(conn, cfg), daemon=True).start()
)PY";

// Replies of the script server for one command: each reply is a list of segments, sent apart.
struct ScriptReplies {
  std::string command;  // greeting, helo, mail, rcpt, data, end, quit, other
  std::vector<std::vector<std::string>> replies;  // the last one repeats
};

inline std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

class ScriptServer {
 public:
  ScriptServer() {
    WriteFileText(folder_ / "server.py", kScriptServer);
    const std::string portFile = folder_ / "port.txt";
    if (!child_.Start({kPython, folder_ / "server.py", folder_.path()}, portFile)) return;
    for (int i = 0; i < 200 && port_ == 0; ++i) {
      port_ = static_cast<uint16_t>(std::atoi(ReadFileText(portFile).c_str()));
      if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  uint16_t port() const { return port_; }

  // How the next connection is answered: replies that differ from an ordinary server's, the
  // pause before each segment, and the command from which on the server stays silent.
  void Next(const std::vector<ScriptReplies>& replies = {}, double delaySeconds = 0, const std::string& stall = "") {
    std::ostringstream json;
    json << "{\"capture\": " << JsonText(folder_ / "wire.bin") << ", \"delay\": " << delaySeconds
         << ", \"stall\": " << JsonText(stall) << ", \"replies\": {";
    for (size_t i = 0; i < replies.size(); ++i) {
      json << (i ? ", " : "") << JsonText(replies[i].command) << ": [";
      for (size_t r = 0; r < replies[i].replies.size(); ++r) {
        json << (r ? ", " : "") << "[";
        for (size_t s = 0; s < replies[i].replies[r].size(); ++s) json << (s ? ", " : "") << JsonText(replies[i].replies[r][s]);
        json << "]";
      }
      json << "]";
    }
    json << "}}";
    std::remove((folder_ / "wire.bin").c_str());
    WriteFileText(folder_ / "next.json.tmp", json.str());
    std::rename((folder_ / "next.json.tmp").c_str(), (folder_ / "next.json").c_str());
  }
  // Every byte the client sent on the last connection.
  std::string Wire() const { return ReadFileText(folder_ / "wire.bin"); }

 private:
  TempFolder folder_;
  Child child_;
  uint16_t port_ = 0;
};

inline constexpr const char* kMessageReader = R"PY(
import email, email.policy, os, sys
folder, out = sys.argv[1], sys.argv[2]
names = sorted(os.listdir(os.path.join(folder, "new")), key=lambda n: os.path.getmtime(os.path.join(folder, "new", n)))
for name in names[-1:]:
    with open(os.path.join(folder, "new", name), "rb") as f:
        raw = f.read()
    msg = email.message_from_bytes(raw, policy=email.policy.compat32)
    print("Subject:", msg["Subject"])
    print("From:", msg["From"])
    print("To:", msg["To"])
    print("Parts:", len(msg.get_payload()) if msg.is_multipart() else 0)
    # The headers every message needs, read by the library's own parsers.
    import datetime, email.utils
    # The envelope's recipient as the sink took it, and the address the To header names.
    print("Envelope-To:", msg["X-RcptTo"])
    print("To-address:", email.utils.parseaddr(msg["To"] or "")[1])
    modern = email.message_from_bytes(raw, policy=email.policy.default)
    try:
        date = email.utils.parsedate_to_datetime(msg["Date"])
        age = abs((datetime.datetime.now(datetime.timezone.utc) - date).total_seconds())
        print("Date-ok:", date.tzinfo is not None and age < 3600)
    except (TypeError, ValueError):
        print("Date-ok: False")
    print("Subject-text:", ascii(str(modern["Subject"])))
    mid = modern["Message-ID"]
    print("Message-ID-ok:", mid is not None and not mid.defects and str(mid).startswith("<") and "@" in str(mid))
    for part in msg.walk():
        if part.get_filename():
            with open(out, "wb") as f:
                f.write(part.get_payload(decode=True))
            print("Attachment:", part.get_filename())
        elif part.get_content_type() == "text/plain":
            print("Text:", repr(part.get_payload(decode=True).decode("latin-1")))
            print("Charset:", part.get_content_charset())
            print("Encoding:", part["Content-Transfer-Encoding"])
            print("Line-lengths-ok:", all(len(l) <= 76 for l in part.get_payload().splitlines()))
            # The text as its own label says to read it, in UTF-8, line ends as LF.
            text = part.get_payload(decode=True).decode(part.get_content_charset() or "ascii")
            with open(out + ".txt", "wb") as f:
                f.write(text.replace("\r\n", "\n").encode("utf-8"))
)PY";

class SinkServer {
 public:
  SinkServer() {
    WriteFileText(folder_ / "read.py", kMessageReader);
    for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
      const uint16_t port = FreePort();
      if (!child_.Start({kPython, "-c",
                         SMTPTEST_END_WITH_PARENT
                         "import runpy, sys\nsys.argv[0] = 'aiosmtpd'\nrunpy.run_module('aiosmtpd', run_name='__main__')\n",
                         "-n", "-l", "127.0.0.1:" + std::to_string(port), "-c", "aiosmtpd.handlers.Mailbox", folder_ / "mail"},
                        folder_ / "sink.log"))
        continue;
      if (Greets(port, 10000))
        port_ = port;
      else
        child_.Stop();
    }
  }
  uint16_t port() const { return port_; }
  std::string Mailbox() const { return folder_ / "mail"; }
  size_t Count() const {
    std::error_code ec;
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(folder_ / "mail/new", ec); !ec && it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
  }
  // Waits (up to timeoutMs) until the mailbox holds that many messages.
  bool WaitForMessages(size_t count, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Count() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  // What Python's email package reads from the newest message (Subject, From, To, Parts, whether
  // Date and Message-ID are sound, the text part's lines, charset and encoding), the attachment's
  // bytes as it decodes them, and the text part decoded by its own charset, in UTF-8.
  std::string Parsed(std::string* attachment = nullptr, std::string* utf8Text = nullptr) const {
    const std::string out = folder_ / "attachment.bin";
    std::remove(out.c_str());
    std::remove((out + ".txt").c_str());
    const auto text = RunToEnd({kPython, folder_ / "read.py", Mailbox(), out}, folder_);
    if (attachment) *attachment = ReadFileText(out);
    if (utf8Text) *utf8Text = ReadFileText(out + ".txt");
    return text.value_or("(reader failed)");
  }

 private:
  TempFolder folder_;
  Child child_;
  uint16_t port_ = 0;
};

// A private postfix: its own configuration, queue and log in a temporary folder, listening on
// 127.0.0.1 only, refusing bare line feeds from every client, adding no header a message lacks,
// and relaying all mail to relayPort.
class PostfixServer {
 public:
  explicit PostfixServer(uint16_t relayPort) {
    if (::access("/usr/sbin/postfix", X_OK) != 0 || ::geteuid() != 0) {
      why_ = "postfix is not installed or the tests do not run as root";
      return;
    }
    const std::string dir = folder_.path();
    const passwd* owner = ::getpwnam("postfix");
    const group* postdrop = ::getgrnam("postdrop");
    if (owner == nullptr || postdrop == nullptr) {
      why_ = "no postfix user or postdrop group";
      return;
    }
    // The queue as postfix's own check would make it, made here because that check takes
    // seconds; the "quick-start" mark tells the start-up to skip it.
    struct Folder {
      const char* name;
      bool ownedByPostfix;
      gid_t group;
      mode_t mode;
    };
    const Folder folders[] = {
        {"queue", false, 0, 0755},         {"queue/pid", false, 0, 0755},
        {"queue/active", true, 0, 0700},   {"queue/bounce", true, 0, 0700},
        {"queue/corrupt", true, 0, 0700},  {"queue/defer", true, 0, 0700},
        {"queue/deferred", true, 0, 0700}, {"queue/flush", true, 0, 0700},
        {"queue/hold", true, 0, 0700},     {"queue/incoming", true, 0, 0700},
        {"queue/private", true, 0, 0700},  {"queue/saved", true, 0, 0700},
        {"queue/trace", true, 0, 0700},    {"queue/maildrop", true, postdrop->gr_gid, 01730},
        {"queue/public", true, postdrop->gr_gid, 0710}, {"data", true, 0, 0700},
    };
    for (const Folder& f : folders) {
      const std::string path = dir + "/" + f.name;
      std::filesystem::create_directories(path);
      const uid_t uid = f.ownedByPostfix ? owner->pw_uid : 0;
      const gid_t gid = f.group != 0 ? f.group : (f.ownedByPostfix ? owner->pw_gid : 0);
      if (::chown(path.c_str(), uid, gid) != 0 || ::chmod(path.c_str(), f.mode) != 0) {
        why_ = "cannot prepare " + path;
        return;
      }
    }
    WriteFileText(dir + "/queue/quick-start", "");
    port_ = FreePort();
    std::ostringstream main;
    main << "compatibility_level = 3.6\n"
         << "queue_directory = " << dir << "/queue\n"
         << "data_directory = " << dir << "/data\n"
         << "maillog_file_prefixes = " << dir << "\n"
         << "maillog_file = " << dir << "/maillog\n"
         << "command_directory = /usr/sbin\ndaemon_directory = /usr/lib/postfix/sbin\n"
         << "meta_directory = /etc/postfix\nshlib_directory = /usr/lib/postfix\n"
         << "mail_owner = postfix\nsetgid_group = postdrop\n"
         << "inet_interfaces = 127.0.0.1\ninet_protocols = ipv4\n"
         << "myhostname = mailtest.localdomain\nmydestination =\nmynetworks = 127.0.0.0/8\n"
         << "relayhost = [127.0.0.1]:" << relayPort << "\n"
         << "smtp_dns_support_level = disabled\nsmtpd_peername_lookup = no\n"
         << "smtpd_forbid_bare_newline = reject\nsmtpd_forbid_bare_newline_exclusions =\n"
         << "smtpd_relay_restrictions = permit_mynetworks, reject\n"
         << "alias_maps =\nalias_database =\nbiff = no\n"
         // postfix would add a Date and a Message-ID of its own to mail from its own addresses;
         // the tests look for the ones our client writes.
         << "always_add_missing_headers = no\nlocal_header_rewrite_clients =\n";
    WriteFileText(dir + "/main.cf", main.str());
    std::string master = ReadFileText("/usr/share/postfix/master.cf.dist");
    const std::string smtpLine = "smtp      inet  n       -       y       -       -       smtpd";
    const size_t at = master.find(smtpLine);
    if (at == std::string::npos) {
      why_ = "master.cf.dist has no smtp service line";
      return;
    }
    master.replace(at, smtpLine.size(), "127.0.0.1:" + std::to_string(port_) + " inet n - n - - smtpd");
    WriteFileText(dir + "/master.cf", master);
    // Chroot jails would need copies of the system files inside the queue.
    RunToEnd({"/usr/sbin/postconf", "-c", dir, "-F", "*/*/chroot = n"}, folder_);
    // In the foreground, so that this process owns the master and reaps it.
    if (!child_.Start({"/usr/sbin/postfix", "-c", dir, "start-fg"}, dir + "/start.log", dir + "/start.err") ||
        !Greets(port_, 20000)) {
      why_ = "postfix did not start: " + ReadFileText(dir + "/maillog");
      Stop();
      port_ = 0;
    }
  }
  ~PostfixServer() { Stop(); }
  uint16_t port() const { return port_; }
  const std::string& WhyNot() const { return why_; }
  std::string Log() const { return ReadFileText(folder_ / "maillog"); }

 private:
  void Stop() {
    if (!child_.Running()) return;
    RunToEnd({"/usr/sbin/postfix", "-c", folder_.path(), "stop"}, folder_);
    child_.Stop(10000);
  }
  TempFolder folder_;
  Child child_;
  uint16_t port_ = 0;
  std::string why_;
};

// Points the mail client at a server of the tests, with timeouts that end a stalled test soon.
inline void PointClientAt(uint16_t port, int timeoutMs = 5000) {
  platform::WriteProfileInt("TechSupport", "SmtpPort", port);
  platform::WriteProfileInt("TechSupport", "SmtpReplyTimeout", timeoutMs);
  platform::WriteProfileInt("TechSupport", "SmtpDataEndTimeout", timeoutMs);
}

// The tests of a suite talk to one script server, started once for the suite; each test begins
// with the client pointed at it.
template <class Suite>
class ScriptServerSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new ScriptServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(server->port(), 0) << "the script server did not start";
    PointClientAt(server->port());
  }
  static inline ScriptServer* server = nullptr;
  TempFolder scratch;
};

// A profile of its own for one test (registry values do not reach the next test).
class FreshProfile {
 public:
  FreshProfile() : saved_(platform::ProfileStore::Instance().Path()) {
    platform::ProfileStore::Instance().Reopen(testenv::MakeTempDir("mail-profile") + "/profile.conf");
  }
  ~FreshProfile() { platform::ProfileStore::Instance().Reopen(saved_); }
  FreshProfile(const FreshProfile&) = delete;
  FreshProfile& operator=(const FreshProfile&) = delete;

 private:
  std::string saved_;
};

}  // namespace smtptest
