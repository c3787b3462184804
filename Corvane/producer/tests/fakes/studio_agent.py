#!/usr/bin/env python3
"""A stand-in for Claude Code and Codex (installed as "claude" or "codex") run by the agent engine:
it calls studio tools through the engine's bridge and prints that program's output format.
Words in the prompt choose what it does: CHANGE calls remove_marks and then rename_episode, RENAME
calls rename_episode alone, a research request reads the research and every note it lists, sets
the board and offers an idea (with NOSET in the topic it stops before setting the board), a request to call propose_clips offers three ranked moments, SLOW (or any prompt while $FAKE_SLOW is set) writes a word every tenth of a second until it is stopped, BOLD
answers with words between double asterisks, anything else is answered in one line.
$FAKE_PAUSE seconds (none unless set) pass before the moments are offered, so a screen can be seen
while the turn runs. Every tool answer is appended to $FAKE_LOG when that is set, and every prompt, as a JSON line, to
$FAKE_PROMPTS."""
import json
import os
import sys
import time

from mcp import Mcp

program = os.path.basename(sys.argv[0])
args = sys.argv[1:]
if args in (["--version"],):
    print("2.1.300 (Claude Code)" if program == "claude" else "codex-cli 0.163.0")
    sys.exit(0)
if args[:2] in (["auth", "status"], ["login", "status"]):
    print(json.dumps({"loggedIn": True}))
    sys.exit(0)

prompt = sys.stdin.read()
if os.environ.get("FAKE_PROMPTS"):
    with open(os.environ["FAKE_PROMPTS"], "a") as prompts:
        prompts.write(json.dumps(prompt) + "\n")
value = lambda flag: args[args.index(flag) + 1] if flag in args else None


def out(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def say(text):
    if program == "claude":
        out({"type": "stream_event", "event": {"type": "content_block_delta",
                                               "delta": {"type": "text_delta", "text": text}}})
    else:
        out({"type": "item.completed", "item": {"type": "agent_message", "text": text}})


def bridge():
    if program == "claude":
        config = json.loads(value("--mcp-config"))["mcpServers"]["ostrel"]
        return Mcp([config["command"], *config["args"]])
    overrides = [args[i + 1] for i, a in enumerate(args) if a == "-c"]
    command = json.loads(next(o for o in overrides if o.startswith("mcp_servers.ostrel.command=")).split("=", 1)[1])
    rest = next(o for o in overrides if o.startswith("mcp_servers.ostrel.args=")).split("=", 1)[1]
    return Mcp([command, *json.loads(rest)])


if program == "claude":
    session = value("--session-id") or value("--resume")
    out({"type": "system", "subtype": "init", "model": "claude-fake", "session_id": session})
else:
    out({"type": "thread.started", "thread_id": "0b6f3c9e-1d2a-4c3b-8e4f-5a6b7c8d9e0f"})

if "SLOW" in prompt or os.environ.get("FAKE_SLOW"):
    say("Listening")
    while True:
        time.sleep(0.1)
        say(" and listening")

def finish():
    if program == "claude":
        out({"type": "result", "is_error": False, "result": "done",
             "usage": {"input_tokens": 1, "output_tokens": 1}})
    else:
        out({"type": "turn.completed", "usage": {"input_tokens": 1, "output_tokens": 1}})
    sys.exit(0)


answers = []


def keep():
    log = os.environ.get("FAKE_LOG")
    if log:
        with open(log, "a") as f:
            f.write(json.dumps(answers) + "\n")


if "CHANGE" in prompt or "RENAME" in prompt:
    mcp = bridge()
    if "CHANGE" in prompt:
        answers.append(mcp.call("remove_marks", {"kinds": ["filler"]}))
    answers.append(mcp.call("rename_episode", {"title": "Night trains"}))
    mcp.close()
    keep()
    say("Took out the fillers and renamed it." if "CHANGE" in prompt else "Renamed it.")
elif "BOLD" in prompt:
    say("It is **bold** as written.")
elif "Research this for the episode" in prompt:
    mcp = bridge()
    answers.append(mcp.call("read_research", {}))
    # Every note the research lists ("The person's notes: 1. a; 2. b").
    listed = [line for line in answers[0].splitlines() if line.startswith("The person's notes: ")]
    count = len(listed[0].split("; ")) if listed else 1
    for number in range(1, count + 1):
        answers.append(mcp.call("read_note", {"note": number}))
    if "NOSET" in prompt:
        mcp.close()
        keep()
        say("I could not finish.")
        finish()
    answers.append(mcp.call("set_research", {
        "angle": "Dreams replay the day", "why": "Two sources agree.", "read": 4,
        "findings": [{"title": "Sleep replays memories", "outlet": "Lab", "year": 2021, "kind": "paper",
                      "quote": "Replay during sleep.", "url": "https://example.com/sleep"},
                     {"title": "The host's own notes", "kind": "note", "note": 1}],
        "questions": [{"title": "Why at night?", "detail": "[1]"}]}))
    answers.append(mcp.call("offer_ideas", {"ideas": ["Night trains"]}))
    mcp.close()
    keep()
    say("Dreams replay the day, say two sources.")
elif "call propose_clips" in prompt:
    time.sleep(float(os.environ.get("FAKE_PAUSE", "0")))
    mcp = bridge()
    answers.append(mcp.call("propose_clips", {"clips": [
        {"from": "0:01", "to": "0:05", "title": "The night news", "score": 91},
        {"from": "0:06", "to": "0:10", "title": "Radio from parts", "score": 84},
        {"from": "0:11", "to": "0:15", "title": "Everyone listened", "score": 77}]}))
    mcp.close()
    keep()
    say("Ranked three moments; the first has the strongest opening line.")
else:
    say("Answer: " + prompt.splitlines()[-1])

finish()
