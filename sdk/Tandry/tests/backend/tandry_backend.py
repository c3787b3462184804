#!/usr/bin/env python3
"""A scripted HTTPS backend on 127.0.0.1 for the SDK's tests and benchmarks (standard library only).

It makes a throwaway certificate authority and a server certificate in --dir with the openssl
command line, listens on a free port (or on --port) and prints "READY <port>" on standard output. It is then driven
by JSON commands, one a line, on standard input; each gets one JSON line back:

  {"cmd": "answer", "answers": [ANSWER, ...]}  queue answers; each request takes the first whose
                                               "method"/"path" (optional) match it
  {"cmd": "requests"}                          every request recorded so far
  {"cmd": "reset"}                             forget answers and requests
  {"cmd": "target"}                            port of a second listener and how many connections
                                               it has had (to show a redirect was not followed)
  {"cmd": "generated"}                         how many bytes of generated bodies have been written
                                               (to show a reader that stopped holds the writer back)

ANSWER: {"status": 200, "headers": [[name, value], ...] or {name: value}, "body": text | "body_b64": base64,
         "chunks": [{"data": text | "b64": base64, "delay_ms": n}, ...]   written one by one,
         "generate": {"line": text, "total": bytes, "length": bool}       a long generated body (with a
                                                                          Content-Length when "length"),
         "chunked": bool, "close": bool, "drop": bool (close without answering), "delay_ms": n,
         "hangup": bool (close the connection after answering, without saying so),
         "sticky": bool (the answer stays for every later request),
         "echo_choices": {"source": text, "region": object}   the body is the request's JSON "choices",
                                                              each with that source, and the region}
Closing standard input stops the server.
"""
import argparse
import base64
import http.server
import json
import os
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time

LOCK = threading.Lock()
ANSWERS = []
GENERATED = [0]
REQUESTS = []
TARGET_CONNECTIONS = [0]


def make_authority(folder, names):
    def run(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True, cwd=folder)

    run("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
        "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Tandry Test Authority",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
        "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=" + names[0])
    alt = ",".join(("IP:" if n.replace(".", "").isdigit() else "DNS:") + n for n in names)
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" + alt + "\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


def take_answer(method, path):
    with LOCK:
        for i, answer in enumerate(ANSWERS):
            bare = path.split("?")[0]
            if answer.get("method", method) == method and answer.get("path", bare) == bare:
                if not answer.get("sticky"):
                    del ANSWERS[i]
                return answer
    return {"status": 404, "headers": [["Content-Type", "application/json"]],
            "body": json.dumps({"error": "no_script", "error_description": "no answer is scripted for " + path})}


def data_of(part):
    if "b64" in part:
        return base64.b64decode(part["b64"])
    if "body_b64" in part:
        return base64.b64decode(part["body_b64"])
    return part.get("data", part.get("body", "")).encode("utf-8")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        # Each write goes out at once: a head and its body in two writes would otherwise wait for
        # the client's delayed acknowledgement, about 40 ms a call on a kept-alive connection.
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.request.do_handshake()
        super().setup()

    def log_message(self, *args):
        pass

    def handle_one(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        with LOCK:
            REQUESTS.append({"method": self.command, "target": self.path,
                             "headers": [[k, v] for k, v in self.headers.items()],
                             "body_b64": base64.b64encode(body).decode("ascii")})
        answer = take_answer(self.command, self.path)
        if "echo_choices" in answer:
            echo = answer["echo_choices"]
            try:
                choices = json.loads(body or b"{}").get("choices", [])
            except ValueError:
                choices = []
            answer = dict(answer, body=json.dumps({
                "choices": [dict(choice, source=echo.get("source", "app")) for choice in choices],
                "region": echo.get("region", {"jurisdiction": "other"})}))
        if answer.get("delay_ms"):
            time.sleep(answer["delay_ms"] / 1000)
        if answer.get("drop"):
            self.close_connection = True
            try:
                self.request.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        self.send_response_only(answer.get("status", 200))
        names = set()
        headers = answer.get("headers", [])
        for name, value in headers.items() if isinstance(headers, dict) else headers:
            self.send_header(name, value)
            names.add(name.lower())
        chunked = answer.get("chunked", False)
        close = answer.get("close", False)
        # A generated body may tell its length, as a download from a file does.
        told = "generate" in answer and answer["generate"].get("length", False)
        if "generate" in answer or "chunks" in answer:
            if not chunked and not close and not told:
                chunked = True
        if told:
            self.send_header("Content-Length", str(answer["generate"]["total"]))
        elif chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif "generate" not in answer and "chunks" not in answer:
            self.send_header("Content-Length", str(len(data_of(answer))))
        if close:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.flush()

        def write(data):
            if not data:
                return
            if chunked:
                self.wfile.write(b"%x\r\n" % len(data) + data + b"\r\n")
            else:
                self.wfile.write(data)
            self.wfile.flush()

        if "generate" in answer:
            line = answer["generate"]["line"].encode("utf-8")
            total = answer["generate"]["total"]
            block = line * max(1, 65536 // max(1, len(line)))
            sent = 0
            while sent < total:
                piece = block[: total - sent]
                write(piece)
                sent += len(piece)
                with LOCK:
                    GENERATED[0] += len(piece)
        elif "chunks" in answer:
            for part in answer["chunks"]:
                if part.get("delay_ms"):
                    time.sleep(part["delay_ms"] / 1000)
                write(data_of(part))
        else:
            write(data_of(answer))
        if chunked:
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        if answer.get("hangup"):
            self.close_connection = True

    def do_GET(self):
        self.handle_one()

    do_POST = do_PUT = do_PATCH = do_DELETE = do_HEAD = do_GET


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128

    def handle_error(self, request, client_address):
        if os.environ.get("TANDRY_BACKEND_DEBUG"):
            import traceback
            traceback.print_exc()


class TargetHandler(socketserver.BaseRequestHandler):
    def handle(self):
        with LOCK:
            TARGET_CONNECTIONS[0] += 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--name", action="append", default=None)
    parser.add_argument("--port", type=int, default=0)
    options = parser.parse_args()
    make_authority(options.dir, options.name or ["localhost", "127.0.0.1"])

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(options.dir, "server.pem"), os.path.join(options.dir, "server.key"))
    server = Server(("127.0.0.1", options.port), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, daemon=True).start()

    target = socketserver.ThreadingTCPServer(("127.0.0.1", 0), TargetHandler)
    target.daemon_threads = True
    threading.Thread(target=target.serve_forever, daemon=True).start()

    print("READY", server.server_address[1], flush=True)
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        command = json.loads(line)
        reply = {"ok": True}
        with LOCK:
            if command["cmd"] == "answer":
                ANSWERS.extend(command["answers"])
            elif command["cmd"] == "requests":
                reply["requests"] = list(REQUESTS)
            elif command["cmd"] == "reset":
                ANSWERS.clear()
                REQUESTS.clear()
            elif command["cmd"] == "generated":
                reply["bytes"] = GENERATED[0]
            elif command["cmd"] == "target":
                reply["port"] = target.server_address[1]
                reply["connections"] = TARGET_CONNECTIONS[0]
        print(json.dumps(reply), flush=True)
    os._exit(0)


if __name__ == "__main__":
    main()
