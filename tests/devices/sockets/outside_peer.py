#!/usr/bin/env python3
"""Peers of the module's sockets on 127.0.0.1, made of Python's own socketserver and
socket modules and run as native processes beside the test.

Usage: outside_peer.py CONTROL_PORT MODE [ARGUMENT...]

The peer connects to the test's control port on 127.0.0.1 and writes "ready PORT"
there (the port it serves, 0 for a client). It runs until the control connection ends
(the test closed it, or the test's process went) or for a minute at most, then exits.

Modes:
  tcp-echo          a TCP server that sends back everything each connection sends
  tcp-part TEXT     a TCP server that sends TEXT to each connection, then closes it
  tcp-client PORT   connects to PORT, sends a greeting, sends back what it receives until
                    the other side ends its sending, then closes and writes "echoed N"
                    on the control connection ("failed ERROR" when the connection broke)
  tcp-crowd PORT N  N clients that connect to PORT together, each reading until the other
                    side closes; writes "served K of N in S s" when all are done, K counting
                    those that read the server's welcome (a client gives up after 20 s)
  udp-echo          a UDP server that sends each datagram back to its sender
"""
import os
import socket
import socketserver
import sys
import threading
import time

LOOPBACK = "127.0.0.1"
LIFETIME_SECONDS = 60
GREETING = b"hello from outside"
WELCOME = b"welcome"
CROWD_PATIENCE_SECONDS = 20


class Echo(socketserver.BaseRequestHandler):
    def handle(self):
        while True:
            data = self.request.recv(65536)
            if not data:
                return
            self.request.sendall(data)


def part_of_a_packet(text):
    class Part(socketserver.BaseRequestHandler):
        def handle(self):
            self.request.sendall(text)
            # socketserver shuts the connection down and closes it when handle returns

    return Part


class DatagramEcho(socketserver.BaseRequestHandler):
    def handle(self):
        data, sock = self.request
        sock.sendto(data, self.client_address)


class TcpServer(socketserver.ThreadingTCPServer):
    daemon_threads = True


ANY_PORT = (LOOPBACK, 0)
SERVERS = {
    "tcp-echo": lambda _: TcpServer(ANY_PORT, Echo),
    "tcp-part": lambda text: TcpServer(ANY_PORT, part_of_a_packet(text.encode())),
    "udp-echo": lambda _: socketserver.UDPServer(ANY_PORT, DatagramEcho),
}


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def client(port, control):
    echoed = 0
    try:
        with socket.create_connection((LOOPBACK, port), timeout=10) as s:
            s.sendall(GREETING)
            while True:
                data = s.recv(65536)
                if not data:
                    break
                s.sendall(data)
                echoed += len(data)
        report = "echoed %d" % echoed
    except OSError as error:
        report = "failed " + type(error).__name__
    control.sendall(report.encode() + b"\n")


def crowd(port, count, control):
    start = threading.Barrier(count + 1)
    welcomed = []

    def one():
        start.wait()
        try:
            with socket.create_connection((LOOPBACK, port), timeout=CROWD_PATIENCE_SECONDS) as s:
                got = b""
                while True:
                    data = s.recv(256)
                    if not data:
                        break
                    got += data
            welcomed.append(got == WELCOME)
        except OSError:
            welcomed.append(False)

    clients = [threading.Thread(target=one, daemon=True) for _ in range(count)]
    for client in clients:
        client.start()
    start.wait()
    began = time.monotonic()
    for client in clients:
        client.join()
    report = "served %d of %d in %.1f s" % (sum(welcomed), count, time.monotonic() - began)
    control.sendall(report.encode() + b"\n")


def main():
    # Whatever of the test's process came along through the fork (its sockets among
    # them) would keep those connections open after the test closes them.
    os.closerange(3, os.sysconf("SC_OPEN_MAX"))
    control_port, mode = int(sys.argv[1]), sys.argv[2]
    argument = sys.argv[3] if len(sys.argv) > 3 else ""
    control = socket.create_connection((LOOPBACK, control_port), timeout=10)
    control.settimeout(None)
    if mode in ("tcp-client", "tcp-crowd"):
        port = 0
    elif mode in SERVERS:
        port = serve(SERVERS[mode](argument))
    else:
        sys.exit("outside_peer: unknown mode " + mode)
    control.sendall(b"ready %d\n" % port)
    if mode == "tcp-client":
        threading.Thread(target=client, args=(int(argument), control), daemon=True).start()
    elif mode == "tcp-crowd":
        crowd_args = (int(argument), int(sys.argv[4]), control)
        threading.Thread(target=crowd, args=crowd_args, daemon=True).start()
    control.settimeout(LIFETIME_SECONDS)
    try:
        while control.recv(1024):
            pass
    except OSError:
        pass
    os._exit(0)


if __name__ == "__main__":
    main()
