#!/usr/bin/env python3
"""A misbehaving HTTPS server on 127.0.0.1 for the SDK's tests (standard library and the openssl command).

It makes two certificate authorities (one the client trusts, ca.pem, and one it does not) and the
server's certificates in --dir, listens on five ports and prints one line:

  READY <good> <expired> <not-yet-valid> <wrong-host> <unknown-authority>

The first port's certificate is sound (localhost and 127.0.0.1); the others are, in order, expired,
not valid yet, made for other.example, and signed by the authority the client does not trust. Every
port answers by the request's path:

  /huge-error     500 with a Content-Length of 200 MB, written until the client goes
  /endless-error  500, chunked, never ending
  /stalled-error  500, chunked: one chunk of 64 KiB, then nothing, the connection held open
  /huge           200 with a Content-Length of 300 MB, written until the client goes
  /endless        200, chunked, never ending
  /drip           200 with a Content-Length of 1000, one byte every 0.2 s
  /silent         reads the request and never answers
  /cut            200 with a Content-Length of 1000: 100 bytes, then a close without TLS close_notify
  /reset          the same, ended by a TCP reset
  /stream-cut     200 text/event-stream without a length: two events, then a close without close_notify
  /ok             200 {"ok":true}

Commands on standard input, one a line, each answered with one line: "sent PATH" gives the bytes
of body written for the last request of PATH, "count PATH" how many requests of PATH came, "wrote
PATH" the monotonic instant (time.monotonic(), the system's CLOCK_MONOTONIC, in seconds) at which the
first 64 KiB of the last answer's body had been written, "gone PATH" the instant the server saw
that answer's connection closed by the client (both -1 until then). Closing standard input ends
the server.
"""

import argparse
import os
import socket
import ssl
import subprocess
import sys
import threading
import time

LOCK = threading.Lock()
SENT = {}
COUNT = {}
WROTE = {}
GONE = {}
BLOCK = b"x" * 65536


def make_certificates(folder):
    def run(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True, cwd=folder)

    def authority(name, subject):
        run("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj", "/CN=" + subject,
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")

    authority("ca", "Hostile Test Authority")
    authority("stranger", "Untrusted Test Authority")
    run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
        "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost")
    for name, alt in (("good", "DNS:localhost,IP:127.0.0.1"), ("wrong", "DNS:other.example")):
        with open(os.path.join(folder, name + ".ext"), "w") as ext:
            ext.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" + alt + "\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "good.pem", "-days", "2", "-extfile", "good.ext")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "wrong.pem", "-days", "2", "-extfile", "wrong.ext")
    run("x509", "-req", "-in", "server.csr", "-CA", "stranger.pem", "-CAkey", "stranger.key", "-CAcreateserial",
        "-out", "unknown.pem", "-days", "2", "-extfile", "good.ext")
    # Certificates dated in the past and in the future need `openssl ca`, which takes the dates.
    with open(os.path.join(folder, "ca.cnf"), "w") as cnf:
        cnf.write("[ca]\ndefault_ca = local\n[local]\ndatabase = index.txt\nnew_certs_dir = .\n"
                  "serial = serial.txt\ndefault_md = sha256\npolicy = any\nunique_subject = no\n"
                  "[any]\ncommonName = supplied\n")
    open(os.path.join(folder, "index.txt"), "w").close()
    with open(os.path.join(folder, "serial.txt"), "w") as serial:
        serial.write("1000\n")
    for name, start, end in (("expired", "20200101000000Z", "20200201000000Z"),
                             ("future", "20990101000000Z", "20991231000000Z")):
        run("ca", "-batch", "-notext", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile", "ca.key",
            "-in", "server.csr", "-out", name + ".pem", "-startdate", start, "-enddate", end,
            "-extfile", "good.ext")


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        got = conn.recv(4096)
        if not got:
            return None
        data += got
    line = data.split(b"\r\n", 1)[0].decode("latin-1")
    parts = line.split(" ")
    return parts[1] if len(parts) > 1 else "/"


def count_sent(path, n):
    with LOCK:
        SENT[path] = SENT.get(path, 0) + n
        if SENT[path] >= len(BLOCK) and WROTE.get(path, -1) < 0:
            WROTE[path] = time.monotonic()


def seen_gone(path):
    with LOCK:
        GONE[path] = time.monotonic()


def wait_until_gone(conn, path):
    """Writes nothing more and waits (at most a minute) until the client closes the connection."""
    conn.settimeout(60)
    try:
        while conn.recv(4096):
            pass
    except socket.timeout:
        return
    except (OSError, ssl.SSLError):
        pass
    seen_gone(path)


def write_until_gone(conn, path, chunked):
    conn.settimeout(10)
    try:
        while True:
            piece = b"%x\r\n" % len(BLOCK) + BLOCK + b"\r\n" if chunked else BLOCK
            conn.sendall(piece)
            count_sent(path, len(BLOCK))
    except socket.timeout:
        pass  # the client stopped reading but kept the connection: not gone
    except (OSError, ssl.SSLError):
        seen_gone(path)


def head(status, fields):
    reason = {200: "OK", 500: "Internal Server Error"}[status]
    text = "HTTP/1.1 %d %s\r\n" % (status, reason) + "".join("%s: %s\r\n" % f for f in fields) + "\r\n"
    return text.encode("latin-1")


def serve(conn):
    path = read_request(conn)
    if path is None:
        return
    with LOCK:
        COUNT[path] = COUNT.get(path, 0) + 1
        SENT[path] = 0
        WROTE[path] = -1
        GONE[path] = -1
    if path == "/huge-error":
        conn.sendall(head(500, [("Content-Type", "text/plain"), ("Content-Length", str(200 * 1000 * 1000))]))
        write_until_gone(conn, path, False)
    elif path == "/endless-error":
        conn.sendall(head(500, [("Content-Type", "text/plain"), ("Transfer-Encoding", "chunked")]))
        write_until_gone(conn, path, True)
    elif path == "/stalled-error":
        conn.sendall(head(500, [("Content-Type", "text/plain"), ("Transfer-Encoding", "chunked")]) +
                     b"%x\r\n" % len(BLOCK) + BLOCK + b"\r\n")
        count_sent(path, len(BLOCK))
        wait_until_gone(conn, path)
    elif path == "/huge":
        conn.sendall(head(200, [("Content-Type", "application/json"), ("Content-Length", str(300 * 1000 * 1000))]))
        write_until_gone(conn, path, False)
    elif path == "/endless":
        conn.sendall(head(200, [("Content-Type", "application/json"), ("Transfer-Encoding", "chunked")]))
        write_until_gone(conn, path, True)
    elif path == "/drip":
        conn.sendall(head(200, [("Content-Type", "application/json"), ("Content-Length", "1000")]))
        try:
            for _ in range(1000):
                conn.sendall(b" ")
                count_sent(path, 1)
                time.sleep(0.2)
        except (OSError, ssl.SSLError):
            pass
    elif path == "/silent":
        time.sleep(60)
    elif path in ("/cut", "/reset"):
        conn.sendall(head(200, [("Content-Type", "application/json"), ("Content-Length", "1000")]) + b"[" * 100)
        count_sent(path, 100)
        time.sleep(0.1)
        if path == "/reset":
            # A reset rather than an orderly close.
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
    elif path == "/stream-cut":
        events = b'data: {"n":1}\n\ndata: {"n":2}\n\n'
        conn.sendall(head(200, [("Content-Type", "text/event-stream"), ("Connection", "close")]) + events)
        count_sent(path, len(events))
        time.sleep(0.1)
    else:
        body = b'{"ok":true}'
        conn.sendall(head(200, [("Content-Type", "application/json"), ("Content-Length", str(len(body)))]) + body)
        time.sleep(0.2)


def connection(raw, context):
    try:
        with context.wrap_socket(raw, server_side=True) as conn:
            serve(conn)
            # Closed without unwrap(): no close_notify goes out.
    except (OSError, ssl.SSLError):
        pass
    finally:
        raw.close()


def listen(context):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(64)

    def accept():
        while True:
            raw, _ = server.accept()
            threading.Thread(target=connection, args=(raw, context), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return server.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    folder = parser.parse_args().dir
    make_certificates(folder)
    ports = []
    for name in ("good", "expired", "future", "wrong", "unknown"):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(folder, name + ".pem"), os.path.join(folder, "server.key"))
        ports.append(listen(context))
    print("READY " + " ".join(str(p) for p in ports), flush=True)
    for line in sys.stdin:
        words = line.split()
        tables = {"sent": SENT, "count": COUNT, "wrote": WROTE, "gone": GONE}
        if len(words) == 2 and words[0] in tables:
            with LOCK:
                print(tables[words[0]].get(words[1], 0 if words[0] in ("sent", "count") else -1), flush=True)
        else:
            print("?", flush=True)


if __name__ == "__main__":
    main()
