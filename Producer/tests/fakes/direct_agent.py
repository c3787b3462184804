#!/usr/bin/python3
"""A stand-in for the Claude Code and Codex programs run directly by the application (installed as
"claude" or "codex"): logs how it was started to $FAKE_LOG, calls the studio tool "mark" on the
loopback MCP server it was pointed at, and prints its answer in that program's output format.
A prompt holding FAIL:<text> ends the turn failed with that text."""
import json
import os
import stat
import sys
import urllib.request

args = sys.argv[1:]
program = os.path.basename(sys.argv[0])
prompt = sys.stdin.read()
value = lambda flag: args[args.index(flag) + 1] if flag in args else None
seen = {"program": program, "args": args, "prompt": prompt,
        "token": os.environ.get("CORVANE_TOOLS_TOKEN")}

if program == "claude":
    config_path = value("--mcp-config")
    with open(config_path, "rb") as f:
        seen["config"] = f.read().decode()
    seen["mode"] = oct(stat.S_IMODE(os.stat(config_path).st_mode))
    server = json.loads(seen["config"])["mcpServers"]["studio"]
    url, authorization = server["url"], server["headers"]["Authorization"]
else:
    settings = dict(args[i + 1].split("=", 1) for i, a in enumerate(args) if a == "-c")
    url = json.loads(settings["mcp_servers.studio.url"])
    authorization = "Bearer " + os.environ[json.loads(settings["mcp_servers.studio.bearer_token_env_var"])]
with open(os.environ["FAKE_LOG"], "a") as f:
    f.write(json.dumps(seen) + "\n")


def mcp(method, params, id=1):
    body = json.dumps({"jsonrpc": "2.0", "id": id, "method": method, "params": params}).encode()
    request = urllib.request.Request(url, data=body, method="POST",
                                     headers={"Authorization": authorization, "Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as reply:
        return json.loads(reply.read())


mcp("initialize", {"protocolVersion": "2025-06-18"})
called = mcp("tools/call", {"name": "mark", "arguments": {"at": "1:00"}}, 2)["result"]["content"][0]["text"]
failure = prompt.split("FAIL:", 1)[1].strip() if "FAIL:" in prompt else None


def out(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


if program == "claude":
    session = value("--session-id") or value("--resume")
    out({"type": "system", "subtype": "init", "session_id": session})
    out({"type": "stream_event", "event": {"type": "content_block_start",
                                           "content_block": {"type": "tool_use", "name": "mcp__studio__mark"}}})
    out({"type": "stream_event", "parent_tool_use_id": "toolu_1",
         "event": {"type": "content_block_delta", "delta": {"type": "text_delta", "text": "inside a tool"}}})
    out({"type": "stream_event", "event": {"type": "content_block_start", "content_block": {"type": "text"}}})
    out({"type": "stream_event", "event": {"type": "content_block_delta",
                                           "delta": {"type": "text_delta", "text": "Answer: " + called}}})
    if failure:
        out({"type": "result", "is_error": True, "result": failure})
    else:
        out({"type": "result", "is_error": False, "result": "Answer: " + called})
else:
    thread = args[args.index("resume") + 1] if "resume" in args else "thread-1"
    out({"type": "thread.started", "thread_id": thread})
    out({"type": "item.started", "item": {"type": "mcp_tool_call", "tool": "mark"}})
    out({"type": "item.completed", "item": {"type": "agent_message", "text": "Answer: " + called}})
    if failure:
        out({"type": "turn.failed", "error": {"message": failure}})
    else:
        out({"type": "turn.completed"})
