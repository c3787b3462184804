#!/usr/bin/env python3
"""Writes the redaction benchmark's corpus: about 1 MB each of JSON, UTF-8 log text and other bytes,
with secrets and personal data strewn in. Usage: redaction_corpus.py FOLDER"""
import json, random, sys

random.seed(1219)
folder = sys.argv[1]
jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U"
words = ["episode", "mix", "take", "voice", "the", "studio", "loudness", "chapter", "cover", "clip", "ok"]
def sentence(): return " ".join(random.choice(words) for _ in range(random.randint(3, 12)))
def user(i):
    return {"id": f"u_{i:08d}", "email": f"ann{i}@example.com", "name": sentence(), "password": "hunter2",
            "phone": "+44 20 7946 0958", "created": "2024-05-01T12:30:00Z", "count": random.randint(0, 10**9),
            "score": random.random(), "tags": [random.choice(words) for _ in range(5)],
            "links": {"self": f"https://api.example.com/v1/users/{i}", "avatar": "https://cdn.example.com/a/b.png"},
            "note": sentence() + (" token " + jwt if i % 10 == 0 else ""), "active": i % 3 == 0}
items, size = [], 0
while size < 1_000_000:
    items.append(user(len(items)))
    size += len(json.dumps(items[-1]))
document = json.dumps({"users": items[:-1], "next": None})
open(f"{folder}/json.body", "w").write(document)
lines, size = [], 0
while size < 1_000_000:
    line = f"2024-05-01 12:{len(lines) % 60:02d}:00 info {sentence()} id={len(lines)} user=ann{len(lines)}@example.com"
    if len(lines) % 7 == 0: line += f" access_token={jwt}&state=x"
    lines.append(line)
    size += len(line) + 1
open(f"{folder}/text.body", "w").write("\n".join(lines))
blob = bytearray(random.getrandbits(8) for _ in range(1_000_000))
for at in range(0, len(blob) - 200, 50_000): blob[at:at + len(jwt)] = jwt.encode()
blob[0] = 0xFF
open(f"{folder}/bytes.body", "wb").write(bytes(blob))
