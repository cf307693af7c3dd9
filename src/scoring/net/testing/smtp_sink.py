#!/usr/bin/python3
"""SMTP sink for the mail tests, on 127.0.0.1 only: smtp_sink.py <folder> <delay in seconds>.

Prints the port it listens on as its first line of output. Each message is answered "250" only
that long after its end (a server slow to take it), then kept as <folder>/<n>.eml, the bytes the
client sent after DATA.
"""
import asyncio
import os
import socket
import sys
import time

from server_support import exit_with_parent
from aiosmtpd.controller import Controller


class SlowSink:
    def __init__(self, folder, delay):
        self.folder = folder
        self.delay = delay
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        await asyncio.sleep(self.delay)
        self.count += 1
        path = os.path.join(self.folder, '%d.eml' % self.count)
        with open(path + '.part', 'wb') as out:
            out.write(envelope.original_content)
        os.rename(path + '.part', path)
        return '250 Message accepted'


def main():
    exit_with_parent()
    folder, delay = sys.argv[1], float(sys.argv[2])
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        port = probe.getsockname()[1]
    controller = Controller(SlowSink(folder, delay), hostname='127.0.0.1', port=port)
    controller.start()
    print(port, flush=True)
    while True:
        time.sleep(3600)


if __name__ == '__main__':
    main()
