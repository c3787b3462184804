#!/usr/bin/python3
"""A local OpenAI-compatible model server for the local model's tests: listens on 127.0.0.1 and
prints its port. GET /v1/models lists one model; under /loading/ every request answers 503 as
a server still loading its model does; /moved/v1/models redirects to the list, which must not
be followed."""
import http.server
import json
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path.startswith("/loading/"):
            self.answer(503, b'{"error":{"message":"Loading model","code":503}}')
        elif self.path == "/moved/v1/models":
            self.answer(302, headers=[("Location", "/v1/models")])
        elif self.path == "/v1/models":
            body = json.dumps({"object": "list", "data": [{"id": "qwen2.5-7b", "object": "model"}]}).encode()
            self.answer(200, body, [("Content-Type", "application/json")])
        else:
            self.answer(404, b'{"error":"not found"}')


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
