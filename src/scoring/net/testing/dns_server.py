#!/usr/bin/python3
"""A name server stand-in for the tests that look at which names a program looks up:
dns_server.py <query log> <IPv4 answer>, on 127.0.0.1 port 53 (the tests run it in a network
namespace of their own, where that port is theirs).

Prints 53 as its first line of output. Each question is appended to the query log as
"<name> <type>"; an A question is answered with the address given, any other with no record.
"""
import socket
import struct
import sys

from server_support import exit_with_parent


def question_of(packet):
    """The first question's name, type and bytes, or None for a packet that holds none."""
    if len(packet) < 12 or struct.unpack(">H", packet[4:6])[0] < 1:
        return None
    labels = []
    at = 12
    while at < len(packet) and packet[at] != 0:
        length = packet[at]
        if length > 63 or at + 1 + length > len(packet):
            return None
        labels.append(packet[at + 1:at + 1 + length].decode("ascii", "replace"))
        at += 1 + length
    at += 1
    if at + 4 > len(packet):
        return None
    qtype = struct.unpack(">H", packet[at:at + 2])[0]
    return ".".join(labels), qtype, packet[12:at + 4]


def main():
    exit_with_parent()
    log, answer = sys.argv[1], sys.argv[2]
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", 53))
    print(53, flush=True)
    while True:
        packet, peer = server.recvfrom(4096)
        question = question_of(packet)
        if question is None:
            continue
        name, qtype, raw = question
        with open(log, "a") as out:
            out.write("%s %d\n" % (name, qtype))
        records = b""
        if qtype == 1:
            records = b"\xc0\x0c" + struct.pack(">HHIH", 1, 1, 60, 4) + socket.inet_aton(answer)
        header = struct.pack(">HHHHHH", struct.unpack(">H", packet[:2])[0], 0x8180, 1, 1 if records else 0, 0, 0)
        server.sendto(header + raw + records, peer)


if __name__ == "__main__":
    main()
