#!/usr/bin/env python3
"""A stand-in for the Claude Code program: prints its stream format and calls tools through the bridge.
What it does in a turn is chosen by words in the prompt: TOOL:<name> calls an application tool, HELPER calls the
helper tool, CLAUDE_LIMIT meets the plan limit, HANG starts a grandchild and never ends, LOST fails to resume as Claude Code 2.1
does (a failed result naming resume_target_not_found), LOST_QUIETLY as earlier versions did (standard error only).
Like the program npm installs, it starts with "#!/usr/bin/env", so it needs the search path after its own folder."""
import json
import os
import subprocess
import sys

from mcp import Mcp

args = sys.argv[1:]
log = os.environ.get("FAKE_LOG")
if log:
    with open(log, "a") as f:
        f.write(json.dumps({"program": "claude", "args": args}) + "\n")

if args == ["--version"]:
    print(os.environ.get("FAKE_CLAUDE_VERSION", "2.1.300 (Claude Code)"))
    sys.exit(0)
if args[:2] == ["auth", "status"]:
    print(json.dumps({"loggedIn": True, "authMethod": "claude.ai"}))
    sys.exit(0)

prompt = sys.stdin.read()
value = lambda flag: args[args.index(flag) + 1] if flag in args else None
session = value("--session-id") or value("--resume")
if log:
    with open(log, "a") as f:
        f.write(json.dumps({"program": "claude", "prompt": prompt, "system": value("--append-system-prompt")}) + "\n")


def out(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def say(text):
    out({"type": "stream_event", "event": {"type": "message_start"}})
    out({"type": "stream_event", "event": {"type": "content_block_delta", "delta": {"type": "text_delta", "text": text}}})


if "LOST_QUIETLY" in prompt and value("--resume"):
    sys.stderr.write("No conversation found with session ID: " + session + "\n")
    sys.exit(1)
if "LOST" in prompt and value("--resume"):
    # Byte for byte what Claude Code 2.1.349 printed for a --resume of an id it did not hold.
    lost = "No conversation found with session ID: " + session
    sys.stdout.write(json.dumps({
        "type": "result", "subtype": "error_during_execution", "duration_ms": 0, "duration_api_ms": 0,
        "is_error": True, "num_turns": 0, "stop_reason": None, "session_id": session, "total_cost_usd": 0,
        "usage": {"output_tokens_details": {"thinking_tokens": 0}, "input_tokens": 0, "cache_creation_input_tokens": 0,
                  "cache_read_input_tokens": 0, "output_tokens": 0,
                  "server_tool_use": {"web_search_requests": 0, "web_fetch_requests": 0}, "service_tier": "standard",
                  "cache_creation": {"ephemeral_1h_input_tokens": 0, "ephemeral_5m_input_tokens": 0},
                  "inference_geo": "", "iterations": [], "speed": "standard", "fallback_credit": None},
        "modelUsage": {}, "permission_denials": [], "uuid": "8ed8564f-dce4-4d74-890c-3e24dea24c1f", "errors": [lost],
        "startup_failure_reason": "resume_target_not_found", "result_index": 0}, separators=(",", ":")) + "\n")
    sys.stdout.flush()
    sys.stderr.write(lost)
    sys.exit(1)

out({"type": "system", "subtype": "init", "model": value("--model") or "claude-fake", "session_id": session})
out({"type": "stream_event", "event": {"type": "content_block_delta", "delta": {"type": "thinking_delta", "thinking": "hmm"}}})

if "HANG" in prompt:
    secs = os.environ.get("FAKE_SLEEP", "300")
    subprocess.Popen(["/bin/sleep", secs])
    say("waiting")
    while True:
        os.system("/bin/sleep " + secs)

answer = []
if "TOOL:" in prompt or "HELPER" in prompt:
    config = json.loads(value("--mcp-config"))["mcpServers"]["ostrel"]
    mcp = Mcp([config["command"], *config["args"]])
    say("Looking.")
    if "TOOL:" in prompt:
        name = prompt.split("TOOL:")[1].split()[0]
        answer.append(mcp.call(name, {"which": "current"}))
    if "HELPER" in prompt:
        answer.append(mcp.call("helper", {"task": "count the files"}))
    mcp.close()

if "CLAUDE_LIMIT" in prompt:
    out({"type": "rate_limit_event", "rate_limit_info": {"status": "rejected", "resetsAt": 1700000000,
                                                          "rateLimitType": "five_hour"}})
    out({"type": "result", "is_error": True, "result": ""})
    sys.exit(1)

text = "Answer: " + " | ".join(answer) if answer else "Answer: " + prompt.splitlines()[-1]
say(text)
out({"type": "result", "is_error": False, "result": text,
     "usage": {"input_tokens": 10, "cache_read_input_tokens": 4, "cache_creation_input_tokens": 1, "output_tokens": 7}})
