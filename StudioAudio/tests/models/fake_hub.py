#!/usr/bin/python3
"""A local stand-in for the Hugging Face hub for the model download tests: serves the files of the
folder given as every repository's main branch, on 127.0.0.1, and prints its port.
  GET /api/models/<owner>/<repo>/tree/main     the listing: path, size, oid (git blob id), lfs.oid (SHA-256)
  GET /<owner>/<repo>/resolve/main/<file>      a redirect to /store/<file> naming the commit
  GET /store/<file>                            the file, with byte ranges
  GET /api/models/<owner>/<repo>/revision/main the branch's record, naming the commit
Options: --slow BYTES MS (send in pieces of BYTES every MS milliseconds), --cut-once BYTES (the first
request of model.safetensors ends after that many bytes), --stall-once BYTES (the first request of
model.safetensors sends that many bytes and then nothing for a minute), --wrong-sha (the listing's SHA-256 of
model.safetensors is another file's), --no-commit (the redirect names no commit, as some hubs do, so the
branch's record is asked), --html-once (the first request of model.safetensors is answered 200 with a
page of HTML), --refuse-range-once (the first range request of model.safetensors is answered 416),
--short NAME (that file is served, whole and with its length, shorter than the listing says), --gated
(every file is answered 401, as for a model kept for accounts that accepted its terms), --log FILE (one
line per file request: path and Range)."""
import argparse
import hashlib
import http.server
import json
import os
import socket
import sys
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("folder")
parser.add_argument("--slow", nargs=2, type=int)
parser.add_argument("--cut-once", type=int)
parser.add_argument("--stall-once", type=int)
parser.add_argument("--wrong-sha", action="store_true")
parser.add_argument("--no-commit", action="store_true")
parser.add_argument("--html-once", action="store_true")
parser.add_argument("--refuse-range-once", action="store_true")
parser.add_argument("--short")
parser.add_argument("--gated", action="store_true")
parser.add_argument("--log")
options = parser.parse_args()
lock = threading.Lock()
cut_done = [False]
html_done = [False]
range_done = [False]
PAGE = b"<!DOCTYPE html><html><head><title>Hub</title></head><body>" + b"Please wait. " * 320 + b"</body></html>"
COMMIT = "0123456789abcdef0123456789abcdef01234567"


def listing():
    entries = []
    for name in sorted(os.listdir(options.folder)):
        with open(os.path.join(options.folder, name), "rb") as f:
            data = f.read()
        entry = {"type": "file", "path": name, "size": len(data),
                 "oid": hashlib.sha1(b"blob %d\0" % len(data) + data).hexdigest()}
        if name.endswith(".safetensors"):
            sha = hashlib.sha256(b"another file" if options.wrong_sha else data).hexdigest()
            entry["lfs"] = {"oid": sha, "size": len(data), "pointerSize": 134}
        entries.append(entry)
    return json.dumps(entries).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, status, body=b"", headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        parts = self.path.split("/")
        if len(parts) == 7 and parts[1] == "api" and parts[2] == "models" and parts[5:] == ["tree", "main"]:
            return self.send(200, listing(), [("Content-Type", "application/json")])
        if len(parts) == 6 and parts[3:5] == ["resolve", "main"] and options.gated:
            return self.send(401, b'{"error":"Access to model is restricted. You must have access to it."}',
                             [("Content-Type", "application/json")])
        if len(parts) == 6 and parts[3:5] == ["resolve", "main"]:
            commit = [] if options.no_commit else [("X-Repo-Commit", COMMIT)]
            return self.send(302, b"", [("Location", "/store/" + parts[5])] + commit)
        if len(parts) == 7 and parts[1] == "api" and parts[2] == "models" and parts[5:] == ["revision", "main"]:
            return self.send(200, json.dumps({"sha": COMMIT}).encode(), [("Content-Type", "application/json")])
        if len(parts) == 3 and parts[1] == "store":
            return self.serve(parts[2])
        self.send(404, b"Repository not found")

    def serve(self, name):
        path = os.path.join(options.folder, name)
        if "/" in name or not os.path.isfile(path):
            return self.send(404, b"Entry not found")
        with open(path, "rb") as f:
            data = f.read()
        if name == options.short:
            data = data[:len(data) * 2 // 3]
        given = self.headers.get("Range")
        if options.log:
            with lock, open(options.log, "a") as log:
                log.write("%s %s\n" % (name, given or "-"))
        if name == "model.safetensors":
            with lock:
                html, html_done[0] = options.html_once and not html_done[0], html_done[0] or options.html_once
                refuse = options.refuse_range_once and given is not None and not range_done[0]
                range_done[0] = range_done[0] or refuse
            if html:
                return self.send(200, PAGE, [("Content-Type", "text/html")])
            if refuse:
                return self.send(416, b"", [("Content-Range", "bytes */%d" % len(data))])
        start = 0
        if given and given.startswith("bytes=") and given.endswith("-"):
            start = int(given[6:-1])
            if start >= len(data):
                return self.send(416)
        body = data[start:]
        self.send_response(206 if start else 200)
        self.send_header("Content-Length", str(len(body)))
        if start:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
        self.end_headers()
        limit = len(body)
        stall = False
        with lock:
            once = options.cut_once if options.cut_once is not None else options.stall_once
            if once is not None and name == "model.safetensors" and not cut_done[0]:
                cut_done[0] = True
                limit = once
                stall = options.stall_once is not None
        piece, pause = options.slow if options.slow else (1 << 20, 0)
        sent = 0
        try:
            while sent < limit:
                self.wfile.write(body[sent:min(limit, sent + piece)])
                self.wfile.flush()
                sent = min(limit, sent + piece)
                if pause:
                    time.sleep(pause / 1000)
        except (BrokenPipeError, ConnectionResetError):
            return
        if stall:
            time.sleep(60)
            return
        if limit < len(body):
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
