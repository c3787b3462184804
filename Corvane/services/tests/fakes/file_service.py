#!/usr/bin/python3
"""Where hosted jobs put audio and fetch answers, for the transfer tests: listens on 127.0.0.1 and
prints its port.

PUT /put/NAME[?status=N]   keeps the body under NAME and answers N (default 200)
GET /files/NAME            what was put under NAME (404 when nothing was)
GET /status/N              an empty answer with status N
GET /big/N                 N bytes of "x"
GET /endless               bytes without end and without a length
GET /redirect?to=URL       a redirect to URL
GET /silent                never answers (the connection stays open)
"""
import http.server
import sys
import threading
import time
import urllib.parse

files = {}
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_PUT(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        length = int(self.headers.get("Content-Length", "0"))
        body = b""
        while len(body) < length:
            chunk = self.rfile.read(min(65536, length - len(body)))
            if not chunk:
                break
            body += chunk
        if url.path.startswith("/put/"):
            with lock:
                files[url.path[len("/put/"):]] = (body, self.headers.get("Content-Type", ""))
            self.answer(int(query.get("status", ["200"])[0]))
        else:
            self.answer(404)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        if url.path.startswith("/files/"):
            with lock:
                found = files.get(url.path[len("/files/"):])
            if found is None:
                self.answer(404)
            else:
                self.answer(200, found[0], [("X-Put-Type", found[1])])
        elif url.path.startswith("/status/"):
            self.answer(int(url.path[len("/status/"):]))
        elif url.path.startswith("/big/"):
            self.answer(200, b"x" * int(url.path[len("/big/"):]))
        elif url.path == "/endless":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            try:
                while True:
                    self.wfile.write(b"x" * 65536)
            except OSError:
                pass
        elif url.path == "/redirect":
            self.answer(302, headers=[("Location", query["to"][0])])
        elif url.path == "/silent":
            time.sleep(3600)
        else:
            self.answer(404)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
