#!/usr/bin/python3
"""A stand-in for the model services of Claude Code and Codex, for running the real programs in
tests: listens on 127.0.0.1 and prints its port.

POST /v1/messages speaks Anthropic's Messages API (streamed as server-sent events when asked);
POST /v1/responses speaks OpenAI's Responses API and POST /v1/chat/completions its chat API (both
streamed). Each answers the same way: while the request offers a tool whose name ends in
"rename_episode" and holds no tool result yet, it asks for that tool with the title "Night
trains" (where the tools are reached only through a script runner, as Codex's newer models reach
them, it hands the runner a script that calls the tool); once a tool's result came back it says "Renamed it."; a request without the tool (the
programs' own side requests) is answered "Hello.". GET answers an empty model list.
Every request line and body is appended as one JSON line to the file named by $FAKE_LOG."""
import http.server
import json
import os
import sys

TITLE = {"title": "Night trains"}


def tool_names(value):
    """Every "name" of a tool in the request's tool list, at any depth (tools may be grouped)."""
    if isinstance(value, dict):
        names = [value["name"]] if isinstance(value.get("name"), str) else []
        for inner in value.values():
            names += tool_names(inner)
        return names
    if isinstance(value, list):
        return [name for inner in value for name in tool_names(inner)]
    return []


def answered(request):
    """Whether a tool's result is among the request's messages (in any of the three APIs)."""
    text = json.dumps(request.get("messages", request.get("input", [])))
    return any(kind in text for kind in ('"tool_result"', '"function_call_output"', '"custom_tool_call_output"',
                                         '"role": "tool"'))


def wanted(request):
    """The rename tool to ask for, or None to answer in words."""
    if answered(request):
        return None
    return next((name for name in tool_names(request.get("tools", [])) if name.endswith("rename_episode")), None)


def code_mode(request):
    """The script that calls the rename tool when the request offers tools only through a script
    runner ("exec", with MCP tools on its `tools` object, as Codex does for its newer models), or None."""
    if answered(request):
        return None
    offered = json.dumps(request.get("input", []))
    if "exec" not in tool_names(request.get("input", [])) or "mcp__ostrel" not in offered:
        return None
    return ("const done = await tools.mcp__ostrel__rename_episode(" + json.dumps(TITLE) + ");\n"
            "text(done);\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def log(self, body):
        path = os.environ.get("FAKE_LOG")
        if path:
            with open(path, "a") as f:
                f.write(json.dumps({"request": f"{self.command} {self.path}", "body": body}) + "\n")

    def answer(self, status, value):
        body = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def events(self, events, named=True):
        body = b"".join(((f"event: {e['type']}\n" if named else "") + "data: " + json.dumps(e) + "\n\n").encode()
                        for e in events)
        if not named:
            body += b"data: [DONE]\n\n"
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.log(None)
        self.answer(200, {"object": "list", "data": [], "models": []})

    def do_HEAD(self):
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        try:
            request = json.loads(self.rfile.read(length) or b"{}")
        except ValueError:
            request = {}
        self.log(request)
        path = self.path.split("?")[0]
        if path.endswith("/messages"):
            self.anthropic(request)
        elif path.endswith("/messages/count_tokens"):
            self.answer(200, {"input_tokens": 10})
        elif path.endswith("/responses"):
            self.openai_responses(request)
        elif path.endswith("/chat/completions"):
            self.chat(request)
        else:
            self.answer(404, {"error": {"type": "not_found_error", "message": "not found"}})

    def anthropic(self, request):
        tool = wanted(request)
        usage = {"input_tokens": 10, "output_tokens": 5}
        block = ({"type": "tool_use", "id": "toolu_01", "name": tool, "input": TITLE} if tool
                 else {"type": "text", "text": "Renamed it." if answered(request) else "Hello."})
        stop = "tool_use" if tool else "end_turn"
        message = {"id": "msg_01", "type": "message", "role": "assistant", "model": request.get("model", "fake"),
                   "content": [block], "stop_reason": stop, "stop_sequence": None, "usage": usage}
        if not request.get("stream"):
            self.answer(200, message)
            return
        if tool:
            start = {"type": "tool_use", "id": "toolu_01", "name": tool, "input": {}}
            delta = {"type": "input_json_delta", "partial_json": json.dumps(TITLE)}
        else:
            start = {"type": "text", "text": ""}
            delta = {"type": "text_delta", "text": block["text"]}
        self.events([
            {"type": "message_start", "message": dict(message, content=[], stop_reason=None,
                                                      usage={"input_tokens": 10, "output_tokens": 1})},
            {"type": "content_block_start", "index": 0, "content_block": start},
            {"type": "content_block_delta", "index": 0, "delta": delta},
            {"type": "content_block_stop", "index": 0},
            {"type": "message_delta", "delta": {"stop_reason": stop, "stop_sequence": None},
             "usage": {"output_tokens": 5}},
            {"type": "message_stop"},
        ])

    def openai_responses(self, request):
        tool, script = wanted(request), code_mode(request)
        if script:
            item = {"type": "custom_tool_call", "id": "ctc_01", "call_id": "call_01", "name": "exec",
                    "input": script, "status": "completed"}
            middle = []
        elif tool:
            item = {"type": "function_call", "id": "fc_01", "call_id": "call_01", "name": tool,
                    "arguments": json.dumps(TITLE), "status": "completed"}
            middle = []
        else:
            text = "Renamed it." if answered(request) else "Hello."
            item = {"type": "message", "id": "msg_01", "role": "assistant", "status": "completed",
                    "content": [{"type": "output_text", "text": text, "annotations": []}]}
            middle = [{"type": "response.output_text.delta", "item_id": "msg_01", "output_index": 0,
                       "content_index": 0, "delta": text}]
        response = {"id": "resp_01", "object": "response", "status": "in_progress", "output": [],
                    "model": request.get("model", "fake")}
        usage = {"input_tokens": 10, "input_tokens_details": {"cached_tokens": 0}, "output_tokens": 5,
                 "output_tokens_details": {"reasoning_tokens": 0}, "total_tokens": 15}
        self.events([
            {"type": "response.created", "response": response},
            {"type": "response.output_item.added", "output_index": 0, "item": dict(item, status="in_progress")},
            *middle,
            {"type": "response.output_item.done", "output_index": 0, "item": item},
            {"type": "response.completed", "response": dict(response, status="completed", output=[item], usage=usage)},
        ])

    def chat(self, request):
        tool = wanted(request)
        if tool:
            delta = {"role": "assistant", "tool_calls": [{"index": 0, "id": "call_01", "type": "function",
                                                          "function": {"name": tool, "arguments": json.dumps(TITLE)}}]}
            finish = "tool_calls"
        else:
            delta = {"role": "assistant", "content": "Renamed it." if answered(request) else "Hello."}
            finish = "stop"
        chunk = {"id": "c1", "object": "chat.completion.chunk", "model": request.get("model", "fake")}
        self.events([dict(chunk, choices=[{"index": 0, "delta": delta}]),
                     dict(chunk, choices=[{"index": 0, "delta": {}, "finish_reason": finish}])], named=False)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
