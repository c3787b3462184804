#!/usr/bin/python3
"""A local OpenAI-compatible model server for the local model's tests: listens on 127.0.0.1 and
prints its port. GET /v1/models lists one model; under /loading/ every request answers 503 as
a server still loading its model does; /moved/v1/models redirects to the list, which must not
be followed.

POST /v1/chat/completions streams an answer chosen by words in the last user message: TOOL asks
for the tool rename_episode (its arguments in two pieces) and, once the tool's answer is the last
message, says so; REVISE streams "Hel", "lo" and then the whole message "Hi there"; LONG answers
that the context is exceeded, as llama.cpp does; SLOW streams a word every tenth of a second
until the client goes (at most a minute); anything else streams "Hello" and " world".
Every request body is appended as one line to the file named by $FAKE_LOG when that is set."""
import http.server
import json
import os
import sys
import time


def chunk(delta=None, message=None):
    choice = {"index": 0}
    if delta is not None:
        choice["delta"] = delta
    if message is not None:
        choice["message"] = message
    return {"id": "c1", "object": "chat.completion.chunk", "choices": [choice]}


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

    def stream(self, chunks, pause=0):
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            for c in chunks:
                self.wfile.write(b"data: " + json.dumps(c).encode() + b"\n\n")
                self.wfile.flush()
                time.sleep(pause)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
            return
        self.wfile.write(b"data: [DONE]\n\n")
        self.wfile.flush()
        self.close_connection = True

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        log = os.environ.get("FAKE_LOG")
        if log:
            with open(log, "ab") as f:
                f.write(body + b"\n")
        if self.path.startswith("/loading/"):
            self.answer(503, b'{"error":{"message":"Loading model","code":503}}')
            return
        if self.path != "/v1/chat/completions":
            self.answer(404, b'{"error":"not found"}')
            return
        request = json.loads(body)
        messages = request["messages"]
        asked = next(m["content"] for m in reversed(messages) if m["role"] == "user")
        if messages[-1]["role"] == "tool":
            self.stream([chunk({"content": "Renamed it: "}), chunk({"content": messages[-1]["content"]})])
        elif "TOOL" in asked:
            call = lambda args, first: {"index": 0, **({"id": "call_1", "type": "function"} if first else {}),
                                        "function": {**({"name": "rename_episode"} if first else {}),
                                                     "arguments": args}}
            self.stream([chunk({"role": "assistant", "tool_calls": [call('{"title": ', True)]}),
                         chunk({"tool_calls": [call('"Night trains"}', False)]})])
        elif "REVISE" in asked:
            self.stream([chunk({"content": "Hel"}), chunk({"content": "lo"}),
                         chunk(message={"role": "assistant", "content": "Hi there"})])
        elif "SLOW" in asked:
            self.stream([chunk({"role": "assistant", "content": "Listening"})] +
                        [chunk({"content": " and listening"}) for _ in range(600)], pause=0.1)
        elif "LONG" in asked:
            self.answer(400, json.dumps({"error": {"code": 400, "type": "exceed_context_size_error",
                                                   "message": "the request exceeds the available context size"}})
                        .encode(), [("Content-Type", "application/json")])
        else:
            self.stream([chunk({"role": "assistant", "content": "Hello"}), chunk({"content": " world"})])


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
