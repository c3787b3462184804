"""End-to-end turns on a fake chat-completions service. Usage: api_cases.py OSTREL_BIN CASE"""
import json
import os
import sys
import time

from client import Engine, check
from fake_chat import Service, sse

BIN = sys.argv[1]
STUDIO_TOOL = {"name": "get_episode", "description": "Reads the open episode.", "schema": {"type": "object"}}
STREAM = {"content-type": "text/event-stream"}


def delta(**d):
    return {"choices": [{"index": 0, "delta": d}]}


def setup(service, tools=()):
    e = Engine(BIN)
    e.result("start", {"providers": {"local": {"url": service.url + "/", "key": "k"}}})
    state, _ = e.result("open", {"folder": e.work, "model": "local/m", "tools": list(tools)})
    return e, state["session"]


def answer_tools(e, msg):
    if msg.get("method") == "tool":
        e.send({"jsonrpc": "2.0", "id": msg["id"], "result": {"text": "episode one"}})


def events(others):
    return [m["params"]["event"] for m in others if m.get("method") == "event"]


def case_tool_call_deltas_merge():
    service = Service()
    service.replies = [
        (200, STREAM, sse([
            delta(content="Let me look."),
            delta(reasoning="thinking"),
            delta(tool_calls=[{"index": 0, "id": "c1", "function": {"name": "get_", "arguments": "{\"wh"}}]),
            delta(tool_calls=[{"index": 0, "function": {"name": "episode", "arguments": "ich\":1}"}}]),
            delta(tool_calls=[{"index": 1, "function": {"name": "get_episode", "arguments": "[1]"}}]),
            {"choices": [{"index": 0, "delta": {}, "finish_reason": "tool_calls"}]},
            {"choices": [], "usage": {"prompt_tokens": 10, "completion_tokens": 4, "prompt_tokens_details": {"cached_tokens": 2}}},
        ])),
        (200, STREAM, sse([delta(content="It is episode one."), {"choices": [{"delta": {}, "finish_reason": "stop"}],
                                                                 "usage": {"prompt_tokens": 20, "completion_tokens": 5}}])),
    ]
    e, sid = setup(service, [STUDIO_TOOL])
    reply, others = e.result("send", {"session": sid, "text": "which episode?"}, answer_tools)
    check(reply["text"] == "\n\nIt is episode one." and not reply["failed"], reply)
    turn = reply["turns"][0]
    check(turn["usage"] == {"cached": 2, "input": 30, "output": 9}, turn)
    check(turn["model"] == "m" and turn["provider"] == "local", turn)
    check([t["name"] for t in turn["tools"]] == ["get_episode", "get_episode"], turn)
    check(turn["tools"][0]["input"] == '{"which":1}' and not turn["tools"][0]["failed"], turn)
    check(turn["tools"][1]["failed"] and turn["tools"][1]["input"] == '[1]', turn)
    evs = events(others)
    check({"text": "thinking", "type": "thinking"} in evs, evs)
    first, second = service.chat_requests()
    check(first["headers"]["authorization"] == "Bearer k" and first["headers"]["accept"] == "text/event-stream", first)
    body = first["body"]
    check(body["model"] == "m" and body["stream"] is True and body["stream_options"] == {"include_usage": True}, body)
    check([m["role"] for m in body["messages"]] == ["system", "user"], body)
    check(body["messages"][0]["content"].startswith("You are ostrel, a coding agent."), body)
    check("get_episode" in [t["function"]["name"] for t in body["tools"]], body)
    msgs = second["body"]["messages"]
    check([m["role"] for m in msgs] == ["system", "user", "assistant", "tool", "tool"], msgs)
    check(msgs[2]["tool_calls"] == [
        {"function": {"arguments": "{\"which\":1}", "name": "get_episode"}, "id": "c1", "type": "function"},
        {"function": {"arguments": "[1]", "name": "get_episode"}, "id": "call_1", "type": "function"}], msgs[2])
    check(msgs[3] == {"role": "tool", "tool_call_id": "c1", "content": "episode one"}, msgs[3])
    check(msgs[4]["content"] == "The arguments were not a JSON object.", msgs[4])
    # The next turn rebuilds the earlier one from the record.
    service.replies = [(200, STREAM, sse([delta(content="ok"), {"choices": [{"delta": {}, "finish_reason": "stop"}]}]))]
    e.result("send", {"session": sid, "text": "thanks"}, answer_tools)
    msgs = service.chat_requests()[-1]["body"]["messages"]
    check(msgs[2]["content"].startswith("[In that turn I used: get_episode {\"which\":1}; get_episode [1] (failed)]\n"), msgs)
    check(msgs[-1] == {"role": "user", "content": "thanks"}, msgs)
    check(e.close() == 0, "exit")
    service.close()


def case_retries_honour_retry_after():
    service = Service()
    ok = (200, STREAM, sse([delta(content="fine"), {"choices": [{"delta": {}, "finish_reason": "stop"}]}]))
    service.replies = [(429, {"retry-after": "1"}, json.dumps({"error": {"message": "slow down"}})),
                       (503, {"retry-after": " +0 "}, "busy"), ok]
    e, sid = setup(service)
    reply, _ = e.result("send", {"session": sid, "text": "hi"})
    check(reply["text"] == "fine" and not reply["failed"], reply)
    t = service.times
    check(len(t) == 3 and t[1] - t[0] >= 0.95 and t[2] - t[1] < 0.9, t)
    # Three rate limits end as a limit with the service's words.
    service.replies = [(429, {"retry-after": "0"}, json.dumps({"error": {"message": "slow down"}}))] * 3
    reply, _ = e.result("send", {"session": sid, "text": "again"})
    check(reply["failed"] and reply["limit"] == {"message": "local answered 429: slow down"}, reply)
    # A refused key, out of credit and a status that is no retry answer at once.
    for status, body, text, limit in ((401, "nope", "local refused the key it was given (401): nope", False),
                                      (402, json.dumps({"message": "top up"}), "local is out of credit: top up", True),
                                      (404, json.dumps({"detail": "gone"}), "local answered 404: gone", False)):
        before = len(service.chat_requests())
        service.replies = [(status, {}, body)]
        reply, _ = e.result("send", {"session": sid, "text": "once"})
        check(reply["text"] == text and reply["failed"] and ("limit" in reply) == limit, reply)
        check(len(service.chat_requests()) == before + 1, "retried")
    check(e.close() == 0, "exit")
    service.close()


def case_stop_ends_a_wait():
    service = Service()
    service.replies = [(429, {"retry-after": "30"}, "wait")]
    e, sid = setup(service)
    e.send({"jsonrpc": "2.0", "id": "send", "method": "send", "params": {"session": sid, "text": "hi"}})
    deadline = time.monotonic() + 30
    while not service.chat_requests() and time.monotonic() < deadline:
        time.sleep(0.01)
    time.sleep(0.2)
    e.send({"jsonrpc": "2.0", "id": "stop", "method": "stop", "params": {"session": sid}})
    asked = time.monotonic()
    reply = None
    while reply is None:
        msg = e.message(30)
        check(msg is not None, "no reply")
        if msg.get("id") == "send":
            reply = msg["result"]
    elapsed = time.monotonic() - asked
    check(reply["stopped"] and reply["failed"], reply)
    check(elapsed < 3.0, f"the stop took {elapsed:.3f} s")
    check(len(service.chat_requests()) == 1, "asked again")
    check(e.close() == 0, "exit")
    service.close()


def case_redirects_are_not_followed():
    service = Service()
    service.replies = [(307, {"location": service.url + "/elsewhere"}, "")]
    e, sid = setup(service)
    reply, _ = e.result("send", {"session": sid, "text": "hi"})
    check(reply["failed"] and reply["text"] == "local answered 307: ", reply)
    check(all(r["path"] != "/v1/elsewhere" for r in service.requests), service.requests)
    check(e.close() == 0, "exit")
    service.close()


def case_stream_breaks_and_models():
    service = Service()
    service.models = {"data": [{"id": "good", "name": "Good"}, {"id": "with space"}, {"id": "-dash"},
                               {"id": "vendor/model"}, {"name": "no id"}, "text"]}
    service.replies = [(200, STREAM, sse([delta(content="half")], done=False)),
                       (200, STREAM, sse([{"error": None}]))]
    e, sid = setup(service)
    models, _ = e.result("models")
    local = [m for m in models if m["provider"] == "local"]
    check(local == [{"id": "local/good", "model": "good", "name": "Good", "provider": "local"},
                    {"id": "local/vendor/model", "model": "vendor/model", "name": "vendor/model", "provider": "local"}],
          local)
    check(service.requests[0]["headers"]["authorization"] == "Bearer k", service.requests[0])
    reply, _ = e.result("send", {"session": sid, "text": "hi"})
    check(reply["text"] == "half\n\nlocal's answer broke off before its end", reply)
    reply, _ = e.result("send", {"session": sid, "text": "hi"})
    check(reply["text"] == "local stopped answering: null", reply)
    reply, _ = e.result("send", {"session": sid, "text": "hi", "model": "local"})
    check(reply["failed"] and reply["text"] == "local needs a model: write it as local/model", reply)
    check(e.close() == 0, "exit")
    service.close()


def case_old_tool_results_make_room():
    service = Service()
    calls = lambda n, base: sse([delta(tool_calls=[{"index": i, "id": "c%d" % (base + i), "function": {
        "name": "get_episode", "arguments": "{}"}} for i in range(n)]),
        {"choices": [{"delta": {}, "finish_reason": "tool_calls"}]}])
    service.replies = [(200, STREAM, calls(3, 0)), (200, STREAM, calls(3, 3)), (200, STREAM, calls(1, 6))]
    e = Engine(BIN)
    e.result("start", {"providers": {"local": {"url": service.url, "context": 1500}}})
    state, _ = e.result("open", {"folder": e.work, "model": "local/m", "tools": [STUDIO_TOOL]})

    def long_answers(e, msg):
        if msg.get("method") == "tool":
            e.send({"jsonrpc": "2.0", "id": msg["id"], "result": {"text": "\u00e9" * 700}})

    reply, others = e.result("send", {"session": state["session"], "text": "go"}, long_answers)
    notices = [ev for ev in events(others) if ev["type"] == "notice"]
    check(notices and notices[0]["text"] == "Older tool results were dropped to make room in the model's window.", notices)
    # The second request went out whole (fewer than seven messages before it); the third never did.
    check(len(service.chat_requests()) == 2, service.chat_requests())
    check(all(len(m["content"]) == 700 for m in service.chat_requests()[1]["body"]["messages"] if m["role"] == "tool"), "cut early")
    check(reply["failed"] and reply["text"].startswith("The conversation no longer fits this model's window"), reply)
    check(e.close() == 0, "exit")
    service.close()


if __name__ == "__main__":
    globals()["case_" + sys.argv[2]]()
    print("ok")
