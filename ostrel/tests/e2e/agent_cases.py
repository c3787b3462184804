"""End-to-end turns on fake Claude Code and Codex programs. Usage: agent_cases.py OSTREL_BIN CASE"""
import json
import os
import shutil
import subprocess
import sys
import time

from client import Engine, check

BIN = sys.argv[1]
HERE = os.path.dirname(os.path.abspath(__file__))
STUDIO_TOOL = {"name": "get_episode", "description": "Reads the open episode.", "schema": {"type": "object"}}


def engine(*programs, extra=None):
    import tempfile
    log = os.path.join(tempfile.mkdtemp(prefix="ostrel-log-"), "log.jsonl")
    e = Engine(BIN, {**(extra or {}), "FAKE_LOG": log, "FAKE_SLEEP": SLEEP})
    e.log = log
    e.folders.append(os.path.dirname(log))
    for program in programs:
        shutil.copy(os.path.join(HERE, "fake_" + program + ".py"), os.path.join(e.bin_dir, program))
        os.chmod(os.path.join(e.bin_dir, program), 0o755)
    shutil.copy(os.path.join(HERE, "mcp.py"), os.path.join(e.bin_dir, "mcp.py"))
    return e


def logged(e, program, key):
    if not os.path.exists(e.log):
        return []
    out = []
    for line in open(e.log):
        obj = json.loads(line)
        if obj["program"] == program and key in obj:
            out.append(obj[key])
    return out


def events(others):
    return [m["params"]["event"] for m in others if m.get("method") == "event"]


def record_lines(e, sid):
    path = os.path.join(e.env["XDG_DATA_HOME"], "ostrel", "sessions", sid + ".jsonl")
    return [json.loads(line) for line in open(path)]


def answer_tools(e, msg):
    if msg.get("method") == "tool":
        e.send({"jsonrpc": "2.0", "id": msg["id"], "result": {"text": "episode one: " + json.dumps(msg["params"]["input"])}})
    elif msg.get("method") == "approve":
        e.send({"jsonrpc": "2.0", "id": msg["id"], "result": {"allow": False}})


def case_claude_studio_tool():
    e = engine("claude")
    providers, _ = e.result("providers")
    check(providers[0] == {"detail": "Claude plan", "name": "claude-code", "ready": True, "subscription": True}, providers)
    state, _ = e.result("open", {"folder": e.work, "tools": [STUDIO_TOOL]})
    check(state["model"] == "claude-code", state)
    sid = state["session"]
    reply, others = e.result("send", {"session": sid, "text": "please TOOL:get_episode now"}, answer_tools)
    check(reply["text"] == 'Answer: episode one: {"which": "current"}' and not reply["failed"], reply)
    tool_requests = [m for m in others if m.get("method") == "tool"]
    check(len(tool_requests) == 1 and tool_requests[0]["id"].startswith("engine-")
          and tool_requests[0]["params"] == {"input": {"which": "current"}, "name": "get_episode", "session": sid},
          tool_requests)
    evs = events(others)
    kinds = [ev["type"] for ev in evs]
    check(kinds[0] == "started" and evs[0] == {"model": "default", "provider": "claude-code", "type": "started"}, evs)
    check("thinking" in kinds, kinds)
    tool = next(ev for ev in evs if ev["type"] == "tool")
    done = next(ev for ev in evs if ev["type"] == "tool_done")
    check(tool == {"id": "call-1", "input": {"which": "current"}, "name": "get_episode", "type": "tool"}, tool)
    check(done == {"denied": False, "failed": False, "id": "call-1", "output": 'episode one: {"which": "current"}',
                   "type": "tool_done"}, done)
    # Text printed before the call is announced before it.
    check(kinds.index("text") < kinds.index("tool"), kinds)
    turn = reply["turns"][0]
    check(turn["usage"] == {"cached": 4, "input": 15, "output": 7}, turn)
    check(turn["tools"] == [{"denied": False, "failed": False, "input": '{"which":"current"}', "name": "get_episode"}], turn)
    lines = record_lines(e, sid)
    check([l["type"] for l in lines] == ["session", "turn", "native"], lines)
    # The arguments the program was started with.
    args = logged(e, "claude", "args")[-1]
    check(args[0] == "-p" and args[1] == "--session-id" and args[2] == lines[2]["id"], args)
    check(args[3:10] == ["--output-format", "stream-json", "--verbose", "--include-partial-messages", "--tools", "",
                         "--strict-mcp-config"], args)
    config = json.loads(args[args.index("--mcp-config") + 1])
    check(config["mcpServers"]["ostrel"]["command"] == BIN and config["mcpServers"]["ostrel"]["args"][0] == "bridge", config)
    check(args[args.index("--permission-mode") + 1] == "dontAsk", args)
    # The next turn continues the program's own conversation.
    reply, _ = e.result("send", {"session": sid, "text": "again", "model": "claude-code/sonnet"}, answer_tools)
    args = logged(e, "claude", "args")[-1]
    check(args[1:3] == ["--resume", lines[2]["id"]] and args[-2:] == ["--model", "sonnet"], args)
    check(reply["model"] == "sonnet", reply)
    check(e.close() == 0, "exit")


def case_approval_is_asked_and_refused():
    e = engine("claude")
    state, _ = e.result("open", {"folder": e.work, "model": "claude-code", "confirm": True})
    sid = state["session"]
    reply, others = e.result("send", {"session": sid, "text": "TOOL:write"}, answer_tools)
    asks = [m for m in others if m.get("method") == "approve"]
    check(len(asks) == 1 and asks[0]["params"] == {
        "ask": {"id": "call-1", "input": {"which": "current"}, "tool": "write",
                "why": "This session asks before each command and each change."}, "session": sid}, asks)
    done = next(ev for ev in events(others) if ev["type"] == "tool_done")
    check(done["denied"] and done["failed"] and done["output"] == "The person did not allow this. Do not try it another "
          "way; say what you wanted to do and why.", done)
    check(reply["turns"][0]["tools"][0]["denied"], reply)
    check(not os.listdir(e.work), os.listdir(e.work))
    check(e.close() == 0, "exit")


def case_limit_switches_to_codex():
    e = engine("claude", "codex")
    state, _ = e.result("open", {"folder": e.work, "model": "claude-code/opus", "fallback": ["codex"]})
    sid = state["session"]
    reply, others = e.result("send", {"session": sid, "text": "CLAUDE_LIMIT here"}, answer_tools)
    evs = events(others)
    kinds = [ev["type"] for ev in evs if ev["type"] in ("started", "limit", "switched")]
    check(kinds == ["started", "limit", "switched", "started"], kinds)
    limit = next(ev for ev in evs if ev["type"] == "limit")
    check(limit == {"message": "Your Claude plan is at its 5-hour limit.", "model": "opus", "provider": "claude-code",
                    "resetsAt": 1700000000, "type": "limit"}, limit)
    check(next(ev for ev in evs if ev["type"] == "switched") == {"from": "claude-code/opus", "to": "codex", "type": "switched"}, evs)
    check(len(reply["turns"]) == 2 and reply["turns"][1]["continues"] and reply["provider"] == "codex", reply)
    check(reply["model"] == "gpt-best", reply)
    prompt = logged(e, "codex", "prompt")[-1]
    check("This conversation is already under way" in prompt and "stopped at its plan's limit" in prompt, prompt)
    lines = record_lines(e, sid)
    check([l["type"] for l in lines] == ["session", "turn", "native", "at", "turn", "native"], lines)
    state, _ = e.result("session", {"session": sid})
    check(state["model"] == "codex" and len(state["turns"]) == 2, state)
    check(e.close() == 0, "exit")


def case_codex_thread_and_limit():
    e = engine("codex")
    models, _ = e.result("models")
    check([m["id"] for m in models] == ["codex/gpt-best", "codex/gpt-late"], models)
    state, _ = e.result("open", {"folder": e.work, "model": "codex", "tools": [STUDIO_TOOL]})
    sid = state["session"]
    reply, others = e.result("send", {"session": sid, "text": "TOOL:get_episode"}, answer_tools)
    check(reply["text"] == "Codex says: episode one: {}" and not reply["failed"], reply)
    check(reply["turns"][0]["usage"] == {"cached": 1, "input": 3, "output": 2}, reply)
    check(any(ev == {"text": "thinking it over\n", "type": "thinking"} for ev in events(others)), events(others))
    args = logged(e, "codex", "args")[-1]
    check(args[:6] == ["exec", "--json", "--skip-git-repo-check", "--ignore-user-config", "--ignore-rules", "--disable"], args)
    check(args[-3:] == ["-m", "gpt-best", "-"], args)
    overrides = [args[i + 1] for i, a in enumerate(args) if a == "-c"]
    check(len(overrides) == 13 and overrides[0] == 'approval_policy="never"', overrides)
    lines = record_lines(e, sid)
    check(lines[-1] == {"type": "native", "provider": "codex", "id": "0b6f3c9e-1d2a-4c3b-8e4f-5a6b7c8d9e0f", "through": 1}, lines)
    reply, _ = e.result("send", {"session": sid, "text": "CODEX_LIMIT please"}, answer_tools)
    args = logged(e, "codex", "args")[-1]
    check(args[:2] == ["exec", "resume"] and args[-2:] == ["0b6f3c9e-1d2a-4c3b-8e4f-5a6b7c8d9e0f", "-"], args)
    check(reply["failed"] and reply["limit"] == {"message": "You\u2019ve hit your usage limit. Try again later."}, reply)
    check(reply["text"] == "You\u2019ve hit your usage limit. Try again later.", reply)
    check(e.close() == 0, "exit")


def case_helpers_report():
    e = engine("claude", "codex")
    state, _ = e.result("open", {"folder": e.work, "model": "claude-code", "helpers": ["codex/gpt-late"]})
    sid = state["session"]
    reply, others = e.result("send", {"session": sid, "text": "HELPER please"}, answer_tools)
    evs = events(others)
    helper = [ev for ev in evs if ev["type"] in ("helper", "helper_done")]
    check(helper == [{"id": "helper-1", "model": "codex/gpt-late", "task": "count the files", "type": "helper"},
                     {"failed": False, "id": "helper-1", "report": "Codex says: count the files", "type": "helper_done"}],
          helper)
    check(reply["text"] == "Answer: Codex says: count the files", reply)
    use = reply["turns"][0]["tools"][0]
    check(use["name"] == "helper" and use["helper"] == {"model": "codex/gpt-late", "report": "Codex says: count the files"}, use)
    prompt = logged(e, "codex", "prompt")[-1]
    check(prompt == "count the files", prompt)
    check(not any(ev["type"] == "text" and ev["text"] == "Codex says: count the files" for ev in evs), evs)
    check(e.close() == 0, "exit")


def case_lost_conversation_starts_again():
    # As Claude Code 2.1 answers (a failed result event), and as earlier versions did (standard error alone).
    for word in ("LOST", "LOST_QUIETLY"):
        e = engine("claude")
        state, _ = e.result("open", {"folder": e.work, "model": "claude-code"})
        sid = state["session"]
        e.result("send", {"session": sid, "text": "first"})
        reply, _ = e.result("send", {"session": sid, "text": word + " it"})
        check(not reply["failed"], (word, reply))
        prompt = logged(e, "claude", "prompt")[-1]
        check(prompt.startswith("This conversation is already under way") and prompt.endswith("The person asks:\n" + word + " it"),
              (word, prompt))
        lines = record_lines(e, sid)
        natives = [l["id"] for l in lines if l["type"] == "native"]
        check(len(natives) == 2 and natives[0] != natives[1], (word, natives))
        # The fresh conversation is the one resumed next.
        e.result("send", {"session": sid, "text": "and on"})
        args = logged(e, "claude", "args")[-1]
        check(args[1:3] == ["--resume", natives[1]], (word, args))
        check(e.close() == 0, "exit")


def case_codex_reconnecting_is_not_a_failure():
    e = engine("codex")
    state, _ = e.result("open", {"folder": e.work, "model": "codex"})
    sid = state["session"]
    reply, others = e.result("send", {"session": sid, "text": "RECONNECT then answer"})
    check(not reply["failed"] and reply["text"] == "Codex says: RECONNECT then answer", reply)
    notices = [ev["text"] for ev in events(others) if ev["type"] == "notice"]
    check(len(notices) == 2 and all(n.startswith("Reconnecting... ") for n in notices), notices)
    # A run that never gets through fails with the last of its reconnect notices.
    reply, _ = e.result("send", {"session": sid, "text": "RECONNECT_ONLY"})
    check(reply["failed"] and reply["text"] == "Codex stopped: Reconnecting... waiting for network "
          "(Connection failed: error sending request)", reply)
    check(e.close() == 0, "exit")


def case_script_programs_find_their_interpreter():
    # The fakes start with "#!/usr/bin/env python3" as npm's programs start with "#!/usr/bin/env node";
    # python3 lives in the engine's PATH, not in OSTREL_CLI_PATH's folder.
    e = engine("claude", "codex")
    providers, _ = e.result("providers")
    ready = {p["name"]: (p["ready"], p.get("detail")) for p in providers}
    check(ready["claude-code"] == (True, "Claude plan") and ready["codex"] == (True, "ChatGPT plan"), providers)
    check(e.close() == 0, "exit")


SLEEP = str(3000 + os.getpid() % 5000)


def marked():
    """The processes of this test's fakes that sleep (the fake itself and the grandchild it left)."""
    out = subprocess.run(["ps", "-eo", "pid,args"], capture_output=True, text=True).stdout
    return [l for l in out.splitlines() if l.split()[1:] == ["/bin/sleep", SLEEP]]


def case_stop_kills_the_group():
    for program, model in (("claude", "claude-code"), ("codex", "codex")):
        before = marked()
        e = engine(program)
        state, _ = e.result("open", {"folder": e.work, "model": model})
        sid = state["session"]
        e.next_id += 1
        send_id = e.next_id
        e.send({"jsonrpc": "2.0", "id": send_id, "method": "send", "params": {"session": sid, "text": "HANG"}})
        deadline = time.monotonic() + 30
        while len(marked()) < len(before) + 2 and time.monotonic() < deadline:
            time.sleep(0.05)
        check(len(marked()) >= len(before) + 2, "the fake did not start")
        e.send({"jsonrpc": "2.0", "id": "s", "method": "stop", "params": {"session": sid}})
        reply = None
        while reply is None:
            msg = e.message(30)
            check(msg is not None, "no reply after stop")
            if msg.get("id") == send_id:
                reply = msg["result"]
        check(reply["stopped"] and reply["failed"], reply)
        deadline = time.monotonic() + 15
        while len(marked()) > len(before) and time.monotonic() < deadline:
            time.sleep(0.05)
        check(len(marked()) == len(before), f"left behind: {marked()}")
        check(e.close() == 0, "exit")


def case_close_during_a_turn_leaves_no_orphan():
    before = marked()
    e = engine("claude")
    state, _ = e.result("open", {"folder": e.work, "model": "claude-code"})
    e.send({"jsonrpc": "2.0", "id": 1, "method": "send", "params": {"session": state["session"], "text": "HANG"}})
    deadline = time.monotonic() + 30
    while len(marked()) < len(before) + 2 and time.monotonic() < deadline:
        time.sleep(0.05)
    check(e.close() == 0, "exit")
    deadline = time.monotonic() + 15
    while len(marked()) > len(before) and time.monotonic() < deadline:
        time.sleep(0.05)
    check(len(marked()) == len(before), f"left behind: {marked()}")


if __name__ == "__main__":
    globals()["case_" + sys.argv[2]]()
    print("ok")
