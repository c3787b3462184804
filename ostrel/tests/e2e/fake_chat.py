"""A fake OpenAI-compatible chat-completions service on 127.0.0.1, for the engine's tests."""
import json
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def sse(chunks, done=True):
    body = "".join("data: " + json.dumps(c) + "\n\n" for c in chunks)
    if done:
        body += "data: [DONE]\n\n"
    return body


class Service:
    """Answers each POST /v1/chat/completions with the next scripted reply: (status, headers, body)."""

    def __init__(self):
        self.replies = []
        self.requests = []
        self.times = []
        self.models = {"data": []}
        self.lock = threading.Lock()
        service = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def reply(self, status, headers, body):
                data = body.encode() if isinstance(body, str) else body
                self.send_response(status)
                for k, v in headers.items():
                    self.send_header(k, v)
                self.send_header("content-length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def do_GET(self):
                with service.lock:
                    service.requests.append({"path": self.path, "headers": dict(self.headers)})
                if self.path == "/v1/models":
                    self.reply(200, {"content-type": "application/json"}, json.dumps(service.models))
                else:
                    self.reply(404, {}, "no")

            def do_POST(self):
                length = int(self.headers.get("content-length", 0))
                body = json.loads(self.rfile.read(length))
                with service.lock:
                    service.requests.append({"path": self.path, "headers": dict(self.headers), "body": body})
                    service.times.append(time.monotonic())
                    reply = service.replies.pop(0) if service.replies else (500, {}, "no more replies")
                if callable(reply):
                    reply = reply(body)
                status, headers, payload = reply
                self.reply(status, headers, payload)

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d/v1" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def chat_requests(self):
        return [r for r in self.requests if r["path"] == "/v1/chat/completions"]

    def close(self):
        self.server.shutdown()
