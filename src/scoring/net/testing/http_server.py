#!/usr/bin/python3
"""HTTP server for the transfer tests, on 127.0.0.1 only: http_server.py <root>.

Prints the port it listens on as its first line of output. Files below <root> are served as they
are; besides:
  /status/<n>    answers with status n and a short body
  /nolength/<n>  n bytes without a Content-Length (the connection's end marks the end)
  /short/<n>     announces n bytes, sends half and closes
  /slow/<n>      n bytes with a Content-Length, 4 KB every 200 ms
"""
import functools
import http.server
import sys
import time

from server_support import exit_with_parent


def pattern(count):
    return bytes((i * 7 + 3) & 0xFF for i in range(count))


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = self.path.strip("/").split("/")
        if len(parts) == 2 and parts[1].isdigit() and hasattr(self, "send_" + parts[0]):
            getattr(self, "send_" + parts[0])(int(parts[1]))
        else:
            super().do_GET()

    def send_status(self, code):
        body = b"status body\n"
        self.send_response(code, "Test")
        self.send_header("Content-Length", str(len(body)))
        if code in (301, 302, 303):
            self.send_header("Location", "/elsewhere")
        self.end_headers()
        self.wfile.write(body)

    def send_nolength(self, count):
        self.send_response(200)
        self.end_headers()
        self.wfile.write(pattern(count))

    def send_short(self, count):
        self.send_response(200)
        self.send_header("Content-Length", str(count))
        self.end_headers()
        self.wfile.write(pattern(count // 2))
        self.wfile.flush()
        self.close_connection = True

    def send_slow(self, count):
        self.send_response(200)
        self.send_header("Content-Length", str(count))
        self.end_headers()
        data = pattern(count)
        for start in range(0, count, 4096):
            self.wfile.write(data[start:start + 4096])
            self.wfile.flush()
            time.sleep(0.2)


def main():
    exit_with_parent()
    handler = functools.partial(Handler, directory=sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
