"""Serves scripted chat replies until it is killed. Usage: chat_server.py REPLIES_JSON
REPLIES_JSON is a list of [status, headers, body]; the first line printed is the service's url."""
import json
import sys
import threading

from fake_chat import Service

service = Service()
service.replies = [tuple(r) for r in json.loads(sys.argv[1])]
print(service.url, flush=True)
threading.Event().wait()
