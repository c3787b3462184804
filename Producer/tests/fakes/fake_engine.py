#!/usr/bin/python3
"""A stand-in for the agent engine: logs every line it reads, byte for byte, to $FAKE_ENGINE_LOG and
answers requests as the plan in $FAKE_ENGINE_PLAN (a JSON file) says.

The plan maps a method to a list of actions, used one per request in order (the last one repeats);
a method without one is answered with an empty result. An action may hold:
  "emit":   messages to write first (objects are written compact, texts as they are, with "{session}"
            standing for the request's session); "chunks": raw texts written with a pause between;
  "await":  ids of engine requests whose answers are read before going on;
  "release": answer every deferred request with its "later" result first;
  "result" / "error": the answer; "defer": keep the request unanswered (its "later" answers it on a
            release); "silent": never answer; "exit": end with that status instead of answering.
"close" ends the program unless the plan's "close" says {"linger": seconds} (signals ignored)."""
import json
import os
import signal
import sys
import time

log_path = os.environ.get("FAKE_ENGINE_LOG")
plan = {}
if os.environ.get("FAKE_ENGINE_PLAN"):
    with open(os.environ["FAKE_ENGINE_PLAN"]) as f:
        plan = json.load(f)
used = {}
deferred = []
stdin = sys.stdin.buffer
out = sys.stdout.buffer


def log(raw):
    if log_path:
        with open(log_path, "ab") as f:
            f.write(raw)


def write(text):
    out.write(text.encode() if isinstance(text, str) else text)
    out.flush()


def compact(obj):
    return json.dumps(obj, separators=(",", ":"), ensure_ascii=False)


def read_line():
    raw = stdin.readline()
    if not raw:
        sys.exit(0)
    log(raw)
    return raw


def answer(rid, action):
    message = {"jsonrpc": "2.0", "id": rid}
    for key in ("error", "result"):
        if key in action:
            message[key] = action[key]
    write(compact(message) + "\n")


def act(message):
    method = message.get("method")
    rid = message.get("id")
    params = message.get("params") or {}
    session = params.get("session", "") if isinstance(params, dict) else ""
    actions = plan.get(method) or [{"result": {}}]
    n = used.get(method, 0)
    used[method] = n + 1
    action = actions[min(n, len(actions) - 1)]
    if action.get("release"):
        for later_id, later in deferred:
            answer(later_id, later)
        deferred.clear()
    for item in action.get("emit", []):
        text = item if isinstance(item, str) else compact(item)
        write(text.replace("{session}", session) + "\n")
    for chunk in action.get("chunks", []):
        write(chunk.replace("{session}", session))
        time.sleep(0.05)
    waiting = set(action.get("await", []))
    while waiting:
        reply = json.loads(read_line())
        waiting.discard(reply.get("id"))
    if "exit" in action:
        sys.exit(action["exit"])
    if action.get("silent"):
        return
    if action.get("defer"):
        deferred.append((rid, {"result": action.get("later", {})}))
        return
    answer(rid, action)


while True:
    raw = read_line()
    try:
        message = json.loads(raw)
    except ValueError:
        continue
    if message.get("method") == "close" and "id" not in message:
        linger = (plan.get("close") or {}).get("linger")
        if linger:
            signal.signal(signal.SIGTERM, signal.SIG_IGN)
            time.sleep(linger)
        sys.exit(0)
    if "method" in message:
        act(message)
