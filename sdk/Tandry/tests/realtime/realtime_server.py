#!/usr/bin/env python3
"""A fake realtime server on 127.0.0.1 for the SDK's tests and benchmarks (python3-websockets).

It speaks Phoenix frames (serialiser 2.0.0) over websockets with TLS from a throwaway authority
made in --dir (the openssl command line), prints "READY <port>" and is driven by JSON commands,
one a line, on standard input; each gets one JSON line back:

  {"cmd": "script", ...SCRIPT}   how to behave from now on (merged into the current script)
  {"cmd": "received"}            every connection (path, headers) and frame received so far
  {"cmd": "send", "frames": [[join_ref, ref, topic, event, payload], ...]}  to every connection
  {"cmd": "drop"}                drop every connection without a closing handshake
  {"cmd": "reset"}               forget what was received and the script

SCRIPT keys: "join": "ok" | "error" | "silent"; "join_response": object; "refuse": {topic: response}
(joins of those topics refused with that response); "heartbeat": bool (answer heartbeats, default
true); "push": "ok" | "error"; "broadcast_reply": [status, response] (the reply to pushed
broadcasts, default ["ok", {}]); "state": bool (keep a shared state per topic: a "state_snapshot"
after each accepted join and each "state_resync", and each "state_set" or "state_del" answered and
then streamed to the topic's members as a "state_diff"); "after_join": a list of actions run after each
accepted join: {"frame": [...]} ({topic} in texts becomes the topic), {"huge": bytes},
{"invalid_utf8": true}, {"binary": true}, {"flood": count, "size": bytes, "fast": bool (pre-encoded,
written in batches)}, {"ping": true} (a ping; "pongs" counts the answers), {"close": code} (a closing
handshake with that code), {"drop": true}. "closes" holds the code of each close a client sent
(null when its connection ended without one).
--raw accepts TCP connections and never answers. --canned ANSWER answers every upgrade over TLS with
a fixed 101 ("right"; "wrong_accept": a Sec-WebSocket-Accept of another key; "extension": an
extension nobody asked for), a pong and one broadcast of the event "early" to "realtime:lobby" in
the same write, then says nothing more. Closing standard input stops the server.
"""
import argparse
import asyncio
import base64
import hashlib
import json
import os
import socket
import ssl
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "backend"))
from tandry_backend import make_authority  # noqa: E402

import warnings  # noqa: E402

import websockets  # noqa: E402

# The server writes frames of its own and reads the opening request as websockets' first
# implementation lets it; websockets 14 and later (Debian 13's) keep that one as websockets.legacy,
# deprecated, and serve with a new one by default.
with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    from websockets.legacy.server import serve as serve_websockets  # noqa: E402

SCRIPT = {}
RECEIVED = {"connections": [], "frames": [], "pongs": 0, "closes": []}
CLIENTS = set()
LOOP = None
# The shared state of each topic: {"seq": n, "entries": {key: {"v": value, "life": text}}}, and
# the members of each topic as (connection, join reference).
STATES = {}
MEMBERS = {}


def state_of(topic):
    return STATES.setdefault(topic, {"seq": 0, "entries": {}})


async def send_snapshot(ws, topic, join_ref):
    state = state_of(topic)
    await ws.send(json.dumps([join_ref, None, topic, "state_snapshot",
                              {"seq": state["seq"], "entries": state["entries"]}]))


async def stream_diff(topic, diff):
    state = state_of(topic)
    diff = dict(diff, from_seq=state["seq"], seq=state["seq"] + 1)
    state["seq"] += 1
    for key, entry in diff.get("set", {}).items():
        state["entries"][key] = entry
    for key in diff.get("del", []):
        state["entries"].pop(key, None)
    for ws, join_ref in list(MEMBERS.get(topic, {}).items()):
        try:
            await ws.send(json.dumps([join_ref, None, topic, "state_diff", diff]))
        except websockets.ConnectionClosed:
            pass


def filled(value, topic):
    if isinstance(value, str):
        return value.replace("{topic}", topic)
    if isinstance(value, list):
        return [filled(v, topic) for v in value]
    if isinstance(value, dict):
        return {k: filled(v, topic) for k, v in value.items()}
    return value


async def after_join(ws, topic, join_ref):
    for action in SCRIPT.get("after_join", []):
        if "frame" in action:
            frame = filled(action["frame"], topic)
            if frame[0] == "{join_ref}":
                frame[0] = join_ref
            await ws.send(json.dumps(frame))
        elif "huge" in action:
            await ws.send("x" * action["huge"])
        elif action.get("invalid_utf8"):
            await ws.write_frame(True, 0x1, b"[\"\xff\xfe\"]")
        elif action.get("binary"):
            await ws.send(b"\x00\x01binary")
        elif "flood" in action and action.get("fast"):
            # Every frame encoded before the first is written, then the whole stream written in large
            # slices, so that the reader alone is what limits.
            body = "y" * action.get("size", 100)
            frames = []
            for seq in range(action["flood"]):
                data = json.dumps([None, None, topic, "broadcast",
                                   {"event": "flood", "seq": seq, "payload": {"b": body}}]).encode()
                header = bytes([0x81, len(data)]) if len(data) < 126 else bytes([0x81, 126]) + len(data).to_bytes(2, "big")
                frames.append(header + data)
            stream = b"".join(frames)
            del frames
            for start in range(0, len(stream), 1 << 20):
                ws.transport.write(stream[start:start + (1 << 20)])
                await ws.drain()
        elif "flood" in action:
            body = "y" * action.get("size", 100)
            for seq in range(action["flood"]):
                await ws.send(json.dumps([None, None, topic, "broadcast",
                                          {"event": "flood", "seq": seq, "payload": {"b": body}}]))
        elif action.get("ping"):
            try:
                await asyncio.wait_for(await ws.ping(b"there?"), 10)
                RECEIVED["pongs"] += 1
            except (asyncio.TimeoutError, websockets.ConnectionClosed):
                pass
        elif "close" in action:
            await ws.close(action["close"], "going away")
        elif action.get("drop"):
            ws.transport.abort()


async def handler(ws, path=None):
    CLIENTS.add(ws)
    RECEIVED["connections"].append({"path": path or getattr(ws, "path", ""),
                                    "headers": {k.lower(): v for k, v in ws.request_headers.raw_items()}})
    try:
        async for message in ws:
            if isinstance(message, bytes):
                continue
            RECEIVED["frames"].append(message)
            try:
                join_ref, ref, topic, event, payload = json.loads(message)
            except (ValueError, TypeError):
                continue
            if topic == "phoenix" and event == "heartbeat":
                if SCRIPT.get("heartbeat", True):
                    await ws.send(json.dumps([None, ref, "phoenix", "phx_reply", {"status": "ok", "response": {}}]))
            elif event == "phx_join":
                mode = SCRIPT.get("join", "ok")
                if mode == "silent":
                    continue
                status = "ok" if mode == "ok" else "error"
                response = SCRIPT.get("join_response", {} if mode == "ok" else {"reason": "forbidden"})
                if topic in SCRIPT.get("refuse", {}):
                    status, response = "error", SCRIPT["refuse"][topic]
                await ws.send(json.dumps([join_ref, ref, topic, "phx_reply", {"status": status, "response": response}]))
                if status == "ok":
                    MEMBERS.setdefault(topic, {})[ws] = join_ref
                    if SCRIPT.get("state"):
                        await send_snapshot(ws, topic, join_ref)
                    asyncio.ensure_future(after_join(ws, topic, join_ref))
            elif event.startswith("state_") and SCRIPT.get("state"):
                await ws.send(json.dumps([join_ref, ref, topic, "phx_reply", {"status": "ok", "response": {}}]))
                if event == "state_set":
                    await stream_diff(topic, {"set": {payload["key"]: {"v": payload.get("value"),
                                                                      "life": payload.get("life")}}})
                elif event == "state_del":
                    await stream_diff(topic, {"del": [payload["key"]]})
                elif event == "state_resync":
                    await send_snapshot(ws, topic, join_ref)
            elif event in ("phx_leave", "access_token"):
                if event == "phx_leave":
                    MEMBERS.get(topic, {}).pop(ws, None)
                await ws.send(json.dumps([join_ref, ref, topic, "phx_reply", {"status": "ok", "response": {}}]))
            elif event == "broadcast":
                status, response = SCRIPT.get("broadcast_reply", ["ok", {}])
                await ws.send(json.dumps([join_ref, ref, topic, "phx_reply", {"status": status, "response": response}]))
            else:
                status = SCRIPT.get("push", "ok")
                response = {"echo": payload} if status == "ok" else {"reason": "forbidden"}
                await ws.send(json.dumps([join_ref, ref, topic, "phx_reply", {"status": status, "response": response}]))
    except websockets.ConnectionClosed:
        pass
    finally:
        try:
            await ws.wait_closed()
        except Exception:  # noqa: BLE001 (the connection's end is all that matters here)
            pass
        RECEIVED["closes"].append(ws.close_rcvd.code if ws.close_rcvd else None)
        CLIENTS.discard(ws)
        for members in MEMBERS.values():
            members.pop(ws, None)


def command(line):
    request = json.loads(line)
    cmd = request.get("cmd")
    if cmd == "script":
        SCRIPT.update({k: v for k, v in request.items() if k != "cmd"})
    elif cmd == "received":
        return {"ok": True, **RECEIVED}
    elif cmd == "send":
        for ws in list(CLIENTS):
            for frame in request["frames"]:
                asyncio.run_coroutine_threadsafe(ws.send(json.dumps(frame)), LOOP)
    elif cmd == "drop":
        for ws in list(CLIENTS):
            LOOP.call_soon_threadsafe(ws.transport.abort)
    elif cmd == "reset":
        SCRIPT.clear()
        STATES.clear()
        RECEIVED["connections"].clear()
        RECEIVED["frames"].clear()
        RECEIVED["closes"].clear()
        RECEIVED["pongs"] = 0
    return {"ok": True}


def read_commands():
    for line in sys.stdin:
        if line.strip():
            reply = command(line)
            sys.stdout.write(json.dumps(reply) + "\n")
            sys.stdout.flush()
    LOOP.call_soon_threadsafe(LOOP.stop)


async def canned(reader, writer, answer, held):
    held.append(writer)
    try:
        head = await reader.readuntil(b"\r\n\r\n")
    except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, ConnectionError):
        return
    key = b""
    for line in head.split(b"\r\n"):
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"sec-websocket-key":
            key = value.strip()
    if answer == "wrong_accept":
        key = base64.b64encode(b"another key 1234")
    accept = base64.b64encode(hashlib.sha1(key + b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest())
    lines = [b"HTTP/1.1 101 Switching Protocols", b"Upgrade: websocket", b"Connection: Upgrade",
             b"Sec-WebSocket-Accept: " + accept]
    if answer == "extension":
        lines.append(b"Sec-WebSocket-Extensions: permessage-deflate")
    early = json.dumps([None, None, "realtime:lobby", "broadcast", {"event": "early", "payload": {}}]).encode()
    writer.write(b"\r\n".join(lines) + b"\r\n\r\n" + b"\x8a\x00" + bytes([0x81, len(early)]) + early)
    await writer.drain()


async def serve(args, tls):
    if args.canned:
        held = []
        server = await asyncio.start_server(lambda r, w: canned(r, w, args.canned, held), "127.0.0.1", args.port,
                                            ssl=tls)
    elif args.raw:
        held = []

        async def silent(reader, writer):
            held.append(writer)

        server = await asyncio.start_server(silent, "127.0.0.1", args.port)
    else:
        server = await serve_websockets(handler, "127.0.0.1", args.port, ssl=tls, max_size=None,
                                        compression=None, ping_interval=None)
    port = server.sockets[0].getsockname()[1]
    sys.stdout.write("READY %d\n" % port)
    sys.stdout.flush()
    return server


def main():
    global LOOP
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--names", default="localhost,127.0.0.1")
    parser.add_argument("--raw", action="store_true")
    parser.add_argument("--canned", choices=["right", "wrong_accept", "extension"])
    parser.add_argument("--plain", action="store_true")
    args = parser.parse_args()
    make_authority(args.dir, args.names.split(","))
    tls = None
    if not args.plain:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(os.path.join(args.dir, "server.pem"), os.path.join(args.dir, "server.key"))
    LOOP = asyncio.new_event_loop()
    asyncio.set_event_loop(LOOP)
    LOOP.run_until_complete(serve(args, tls))
    threading.Thread(target=read_commands, daemon=True).start()
    LOOP.run_forever()


if __name__ == "__main__":
    main()
