#!/usr/bin/python3
"""FTP server for the transfer tests, on 127.0.0.1 only (or on the loopback address given third,
"::1" or "127.0.0.2", at the port given fourth): ftp_server.py <root> <command log> [address [port]].

Prints the port it listens on as its first line of output. Each command a client sends is
appended to the command log as "<user> <COMMAND> <argument>" (the password never). Users, all with
the password "secret" and full rights on <root>:
  learner  a well-behaved server
  refuse   RNTO is refused with 550
  stall    STOR is never answered
  late     STOR is answered 2 seconds late (a server slow to take a file)
  later    STOR is answered 5 seconds late
  slow     uploads are read at about 24 KB a second
  nosize   SIZE is not implemented (502)
  nolookup neither SIZE nor MDTM is implemented (502)
and "anonymous" with any password; and with the password "Grüße" (in UTF-8, as a client that
sends its login in UTF-8 gives it):
  umlaut   a well-behaved server
  Jürgen   a well-behaved server
"""
import socket
import sys

from server_support import exit_with_parent
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


LATE = {"late": 2.0, "later": 5.0}


class SlowDTPHandler(ThrottledDTPHandler):
    read_limit = 24 * 1024

    def __init__(self, sock, cmd_channel):
        # A small receive buffer, so that the client's bytes wait in its own buffers and not here.
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8192)
        super().__init__(sock, cmd_channel)


class TestHandler(FTPHandler):
    command_log = None

    def pre_process_command(self, line, cmd, arg):
        if cmd != "PASS":
            with open(self.command_log, "a", encoding="utf-8", errors="backslashreplace") as log:
                log.write("%s %s %s\n" % (self.username or "-", cmd, arg or ""))
        return super().pre_process_command(line, cmd, arg)

    def on_login(self, username):
        if username == "slow":
            self.dtp_handler = SlowDTPHandler

    def ftp_RNTO(self, path):
        if self.username == "refuse":
            self.respond("550 Renaming refused.")
            return
        return super().ftp_RNTO(path)

    def ftp_SIZE(self, path):
        if self.username in ("nosize", "nolookup"):
            self.respond("502 Command not implemented.")
            return
        return super().ftp_SIZE(path)

    def ftp_MDTM(self, path):
        if self.username == "nolookup":
            self.respond("502 Command not implemented.")
            return
        return super().ftp_MDTM(path)

    def ftp_STOR(self, file, mode="w"):
        if self.username == "stall":
            return  # no reply: the client waits
        if self.username in LATE:
            # The server goes on serving meanwhile; the client waits for the reply.
            self.ioloop.call_later(LATE[self.username], lambda: self.connected and FTPHandler.ftp_STOR(self, file, mode))
            return file
        return super().ftp_STOR(file, mode)


def main():
    exit_with_parent()
    root, log = sys.argv[1], sys.argv[2]
    address = sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1"
    port = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    if address not in ("127.0.0.1", "::1", "127.0.0.2"):
        sys.exit("loopback addresses only")
    authorizer = DummyAuthorizer()
    for user in ("learner", "refuse", "stall", "slow", "nosize", "nolookup", *LATE):
        authorizer.add_user(user, "secret", root, perm="elradfmwMT")
    for user in ("umlaut", "J\u00fcrgen"):
        authorizer.add_user(user, "Gr\u00fc\u00dfe", root, perm="elradfmwMT")
    authorizer.add_anonymous(root, perm="elradfmwMT")
    TestHandler.authorizer = authorizer
    TestHandler.command_log = log
    TestHandler.permit_foreign_addresses = False
    TestHandler.permit_privileged_ports = False
    server = FTPServer((address, port), TestHandler)
    print(server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
