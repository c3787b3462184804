#!/usr/bin/env python3
"""One address in front of the scripted test backend and the fake realtime server, as the studio's
client document has one address for both: each TLS connection is read up to the end of its first
request head and carried on to the realtime server when it asks for a websocket upgrade, else to
the backend (upstream connections are TLS on 127.0.0.1, their authorities not checked). Prints
"READY <port>"; closing standard input stops it.

  hosted_front.py --port PORT --cert FOLDER --backend PORT --realtime PORT
"""
import argparse
import asyncio
import os
import ssl
import sys
import threading


async def pipe(reader, writer):
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            writer.write(data)
            await writer.drain()
    except (ConnectionError, asyncio.IncompleteReadError, ssl.SSLError):
        pass
    finally:
        try:
            writer.close()
        except Exception:  # noqa: BLE001 - already gone
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--backend", type=int, required=True)
    parser.add_argument("--realtime", type=int, required=True)
    args = parser.parse_args()
    served = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    served.load_cert_chain(os.path.join(args.cert, "server.pem"), os.path.join(args.cert, "server.key"))
    upstream = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    upstream.check_hostname = False
    upstream.verify_mode = ssl.CERT_NONE

    async def front(reader, writer):
        try:
            head = await reader.readuntil(b"\r\n\r\n")
        except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, ConnectionError, ssl.SSLError):
            writer.close()
            return
        port = args.realtime if b"upgrade: websocket" in head.lower() else args.backend
        try:
            up_reader, up_writer = await asyncio.open_connection("127.0.0.1", port, ssl=upstream)
        except OSError:
            writer.close()
            return
        up_writer.write(head)
        await asyncio.gather(pipe(reader, up_writer), pipe(up_reader, writer))

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(asyncio.start_server(front, "127.0.0.1", args.port, ssl=served))
    sys.stdout.write("READY %d\n" % server.sockets[0].getsockname()[1])
    sys.stdout.flush()

    def watch():
        sys.stdin.read()
        loop.call_soon_threadsafe(loop.stop)
    threading.Thread(target=watch, daemon=True).start()
    loop.run_forever()


if __name__ == "__main__":
    main()
