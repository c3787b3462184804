#!/usr/bin/env python3
"""The reference for the realtime decode benchmark: a Python websockets client that joins the same
channel of the fake realtime server and reads and json.loads the same stream.
   realtime_reference.py PORT CA_FILE COUNT"""
import asyncio
import json
import ssl
import sys
import time

import websockets


async def main(port, ca, count):
    tls = ssl.create_default_context(cafile=ca)
    url = "wss://localhost:%d/realtime/v1/websocket?vsn=2.0.0" % port
    async with websockets.connect(url, ssl=tls, max_size=None, compression=None, ping_interval=None,
                                  extra_headers={"x-api-key": "pk_bench"}) as ws:
        await ws.send(json.dumps(["1", "1", "realtime:bench", "phx_join", {"config": {"broadcast": {"self": False}}}]))
        heard = 0
        first = cpu_first = 0
        async for message in ws:
            frame = json.loads(message)
            if frame[3] != "broadcast" or frame[4].get("event") != "flood":
                continue
            if heard == 0:
                first, cpu_first = time.monotonic(), time.process_time()
            heard += 1
            if heard == count:
                seconds = time.monotonic() - first
                cpu = time.process_time() - cpu_first
                print("python frames_per_second %.0f cpu_us_per_frame %.2f" % ((count - 1) / seconds, cpu * 1e6 / count))
                return


asyncio.run(main(int(sys.argv[1]), sys.argv[2], int(sys.argv[3])))
