#!/usr/bin/env python3
"""A stand-in for the hosted voice rebuild on 127.0.0.1, for tests.

Routes: POST /rebuild, POST /rebuild/{id}/start, GET /rebuild/{id}, POST /rebuild/{id}/cancel,
PUT /upload/{id} (the recording), GET /audio/{id} and GET /transcript/{id} (the results). The
rebuilt audio and its transcript (a speech-to-text answer) are the files given on the command line.

POST /control with a JSON object switches failures for the jobs that follow: "refuse" (ask not ok),
"refusal" (a text with it), "upload" (status of the upload, e.g. 403), "startState" (e.g. "done"),
"stuck" (never final), "failure" (the job ends "failed" with this reason), "audio" (status of the
audio download), "transcript" (status of the transcript download, e.g. 204), "noTranscript" (no
transcript address), "getsToDone" (polls before done), "hold" (seconds each poll answer waits).
GET /calls gives the number of calls per route and the bodies' sizes; POST /reset clears both.

  fake_rebuild.py --audio FILE --transcript FILE     (prints its port on the first line)
"""
import argparse
import json
import threading
import time
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

lock = threading.Lock()
state = {"switches": {}, "calls": {}, "jobs": {}, "uploaded": 0}


def count(name):
    with lock:
        state["calls"][name] = state["calls"].get(name, 0) + 1


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def send(self, status, payload=b"", kind="application/json"):
        if isinstance(payload, (dict, list)):
            payload = json.dumps(payload).encode()
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if payload:
            self.wfile.write(payload)

    def base(self):
        return "http://127.0.0.1:%d" % self.server.server_address[1]

    def job_answer(self, job_id):
        job = state["jobs"].get(job_id)
        if job is None:
            return None
        switches = state["switches"]
        answer = {"id": job_id, "state": job["state"]}
        if job["state"] == "done":
            answer["audioUrl"] = self.base() + "/audio/" + job_id
            if not switches.get("noTranscript"):
                answer["transcriptUrl"] = self.base() + "/transcript/" + job_id
        if job["state"] == "failed" and switches.get("failure"):
            answer["failure"] = switches["failure"]
        return answer

    def do_POST(self):
        parts = [p for p in self.path.split("/") if p]
        data = self.body()
        switches = state["switches"]
        if parts == ["control"]:
            with lock:
                state["switches"] = json.loads(data or b"{}")
            return self.send(200, {"ok": True})
        if parts == ["reset"]:
            with lock:
                state["calls"] = {}
                state["jobs"] = {}
                state["uploaded"] = 0
            return self.send(200, {"ok": True})
        if parts == ["rebuild"]:
            count("ask")
            asked = json.loads(data or b"{}")
            if switches.get("refuse"):
                answer = {"ok": False}
                if switches.get("refusal"):
                    answer["refusal"] = switches["refusal"]
                return self.send(200, answer)
            job_id = "rb-" + uuid.uuid4().hex[:10]
            with lock:
                state["jobs"][job_id] = {"state": "waiting", "gets": 0, "seconds": asked.get("seconds")}
            return self.send(200, {"ok": True, "id": job_id, "uploadUrl": self.base() + "/upload/" + job_id})
        if len(parts) == 3 and parts[0] == "rebuild" and parts[2] in ("start", "cancel"):
            count(parts[2])
            job = state["jobs"].get(parts[1])
            if job is None:
                return self.send(404, {"code": "not_found"})
            with lock:
                if parts[2] == "start":
                    job["state"] = switches.get("startState", "running")
                else:
                    job["state"] = "cancelled"
            return self.send(200, self.job_answer(parts[1]))
        self.send(404, {"code": "not_found"})

    def do_PUT(self):
        parts = [p for p in self.path.split("/") if p]
        data = self.body()
        count("upload")
        with lock:
            state["uploaded"] = len(data)
            state["uploadType"] = self.headers.get("Content-Type", "")
        status = int(state["switches"].get("upload", 200))
        if len(parts) != 2 or parts[0] != "upload" or parts[1] not in state["jobs"]:
            status = 404
        self.send(status, b"", "text/plain")

    def do_GET(self):
        parts = [p for p in self.path.split("/") if p]
        switches = state["switches"]
        if parts == ["calls"]:
            with lock:
                return self.send(200, {"calls": state["calls"], "uploaded": state["uploaded"],
                                       "uploadType": state.get("uploadType", "")})
        if len(parts) == 2 and parts[0] == "rebuild":
            count("get")
            job = state["jobs"].get(parts[1])
            if job is None:
                return self.send(404, {"code": "not_found"})
            if switches.get("hold"):
                time.sleep(float(switches["hold"]))
            with lock:
                job["gets"] += 1
                if job["state"] not in ("done", "failed", "cancelled") and not switches.get("stuck"):
                    if job["gets"] >= int(switches.get("getsToDone", 1)):
                        job["state"] = "failed" if switches.get("failure") else "done"
            return self.send(200, self.job_answer(parts[1]))
        if len(parts) == 2 and parts[0] == "audio":
            count("audio")
            status = int(switches.get("audio", 200))
            return self.send(status, self.server.audio if status == 200 else b"", "audio/wav")
        if len(parts) == 2 and parts[0] == "transcript":
            count("transcript")
            status = int(switches.get("transcript", 200))
            return self.send(status, self.server.transcript if status == 200 else b"")
        self.send(404, {"code": "not_found"})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--audio", required=True)
    parser.add_argument("--transcript", required=True)
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    with open(args.audio, "rb") as f:
        server.audio = f.read()
    with open(args.transcript, "rb") as f:
        server.transcript = f.read()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
