#!/usr/bin/env python3
"""A stand-in for the Codex program: prints its JSON-lines events and calls tools through the bridge.
Words in the last line of the prompt: TOOL:<name> calls an application tool, CODEX_LIMIT meets the usage limit, HANG never ends,
RECONNECT retries its connection first as Codex 0.177 does (printing "error" events) and then answers, RECONNECT_ONLY
only retries and ends. Like the program npm installs, it starts with "#!/usr/bin/env"."""
import json
import os
import subprocess
import sys

from mcp import Mcp

args = sys.argv[1:]
log = os.environ.get("FAKE_LOG")


def note(obj):
    if log:
        with open(log, "a") as f:
            f.write(json.dumps(obj) + "\n")


note({"program": "codex", "args": args})
if args == ["--version"]:
    print("codex-cli 0.163.0")
    sys.exit(0)
if args == ["login", "status"]:
    print("Logged in using ChatGPT")
    sys.exit(0)
if args == ["debug", "models"]:
    print(json.dumps({"models": [
        {"slug": "gpt-late", "display_name": "Late", "visibility": "list"},
        {"slug": "gpt-best", "display_name": "Best", "visibility": "list", "priority": 1},
        {"slug": "hidden", "visibility": "hide", "priority": 0},
    ]}))
    sys.exit(0)

prompt = sys.stdin.read()
note({"program": "codex", "prompt": prompt})
asked = prompt.splitlines()[-1] if prompt else ""
overrides = [args[i + 1] for i, a in enumerate(args) if a == "-c"]
resumed = "resume" in args[:2]


def out(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


thread = args[-2] if resumed else "0b6f3c9e-1d2a-4c3b-8e4f-5a6b7c8d9e0f"
out({"type": "thread.started", "thread_id": thread})
out({"type": "item.completed", "item": {"type": "reasoning", "text": "thinking it over"}})
if "HANG" in asked:
    secs = os.environ.get("FAKE_SLEEP", "300")
    subprocess.Popen(["/bin/sleep", secs])
    while True:
        os.system("/bin/sleep " + secs)
# What Codex 0.177.3 printed while it could not reach its service.
RECONNECTS = [
    "Reconnecting... 2/5 (stream disconnected before completion: failed to lookup address information: Name does not resolve)",
    "Reconnecting... waiting for network (Connection failed: error sending request)",
]
if "RECONNECT" in asked:
    for message in RECONNECTS:
        out({"type": "error", "message": message})
if "RECONNECT_ONLY" in asked:
    sys.exit(1)
answers = []
if "TOOL:" in asked:
    command = json.loads(next(o for o in overrides if o.startswith("mcp_servers.ostrel.command=")).split("=", 1)[1])
    rest = next(o for o in overrides if o.startswith("mcp_servers.ostrel.args=")).split("=", 1)[1]
    mcp = Mcp([command, *json.loads(rest)])
    answers.append(mcp.call(asked.split("TOOL:")[1].split()[0], {}))
    mcp.close()
if "CODEX_LIMIT" in asked:
    out({"type": "error", "message": "You\u2019ve hit your usage limit. Try again later."})
    out({"type": "turn.failed", "error": {"message": "You\u2019ve hit your usage limit. Try again later."}})
    sys.exit(1)
text = "Codex says: " + (" | ".join(answers) if answers else prompt.splitlines()[-1])
out({"type": "item.completed", "item": {"type": "agent_message", "text": text}})
out({"type": "turn.completed", "usage": {"input_tokens": 3, "output_tokens": 2, "cached_input_tokens": 1}})
