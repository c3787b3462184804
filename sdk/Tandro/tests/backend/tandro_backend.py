#!/usr/bin/env python3
"""The SDK's scripted HTTPS test backend with two computed answers for sealed fields.

It runs Tandry's tandry_backend.py and adds these answer kinds (python3-cryptography):

  "keylist": {"signing_key": b64url Ed25519 private key (32 bytes), "project": id,
              "keys": [{"kid": ..., "key": b64url}], "issued_at": text, "nonce": text (else the
              request's own), "v": JSON number text (default 1)}
      answers the request with {"payload", "signature", "signer"}, signed with the signing key;
  "transit": {"private_key": b64url X25519 private key, "info_b64": b64url of the call's info,
              "open": [concrete pointers], "seal": {concrete pointer under /response: JSON value}}
      opens the request key of the "Tandry-Encryption" header (HPKE base mode, X25519,
      HKDF-SHA256, AES-128-GCM), opens each listed place of the request body (the opened JSON texts
      are recorded with the request under "opened", the kid under "kid"), and seals each listed
      value into the answer's body under the request key.
"""
import base64
import hashlib
import hmac
import json
import os
import sys
from urllib.parse import parse_qs, urlsplit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Tandry", "tests", "backend"))
import tandry_backend  # noqa: E402

from cryptography.hazmat.primitives import serialization  # noqa: E402
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey  # noqa: E402
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey  # noqa: E402
from cryptography.hazmat.primitives.ciphers.aead import AESGCM  # noqa: E402


def b64url(data):
    return base64.urlsafe_b64encode(data).decode("ascii").rstrip("=")


def unb64url(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def raw_public(public):
    return public.public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)


def extract(salt, ikm):
    return hmac.new(salt or bytes(32), ikm, hashlib.sha256).digest()


def expand(prk, info, length):
    out, block, counter = b"", b"", 1
    while len(out) < length:
        block = hmac.new(prk, block + info + bytes([counter]), hashlib.sha256).digest()
        out += block
        counter += 1
    return out[:length]


KEM = b"KEM\x00\x20"
SUITE = b"HPKE\x00\x20\x00\x01\x00\x01"


def labeled_extract(suite, salt, label, ikm):
    return extract(salt, b"HPKE-v1" + suite + label + ikm)


def labeled_expand(suite, prk, label, info, length):
    return expand(prk, length.to_bytes(2, "big") + b"HPKE-v1" + suite + label + info, length)


def hpke_open(private, enc, info, ciphertext):
    dh = private.exchange(X25519PublicKey.from_public_bytes(enc))
    kem_context = enc + raw_public(private.public_key())
    shared = labeled_expand(KEM, labeled_extract(KEM, b"", b"eae_prk", dh), b"shared_secret", kem_context, 32)
    context = b"\x00" + labeled_extract(SUITE, b"", b"psk_id_hash", b"") + labeled_extract(SUITE, b"", b"info_hash", info)
    secret = labeled_extract(SUITE, shared, b"secret", b"")
    key = labeled_expand(SUITE, secret, b"key", context, 16)
    nonce = labeled_expand(SUITE, secret, b"base_nonce", context, 12)
    return AESGCM(key).decrypt(nonce, ciphertext, b"")


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False).encode("utf-8")


def at_pointer(value, pointer):
    parts = pointer.split("/")[2:]
    parent, last = None, None
    for part in parts:
        parent, last = value, (int(part) if isinstance(value, list) else part.replace("~1", "/").replace("~0", "~"))
        value = value[last]
    return parent, last, value


def keylist_answer(answer, request):
    spec = answer["keylist"]
    query = parse_qs(urlsplit(request["target"]).query)
    payload = '{"v":%s,"project":%s,"issued_at":%s,"keys":%s,"nonce":%s}' % (
        spec.get("v", "1"), json.dumps(spec["project"]), json.dumps(spec.get("issued_at", "2026-01-01T00:00:00Z")),
        json.dumps(spec["keys"]), json.dumps(spec.get("nonce", query.get("nonce", [""])[0])))
    signing = Ed25519PrivateKey.from_private_bytes(unb64url(spec["signing_key"]))
    body = {"payload": b64url(payload.encode("utf-8")), "signature": b64url(signing.sign(payload.encode("utf-8"))),
            "signer": b64url(raw_public(signing.public_key()))}
    return dict(answer, body=json.dumps(body), headers=[["Content-Type", "application/json"]])


def transit_answer(answer, request):
    spec = answer["transit"]
    headers = {name.lower(): value for name, value in request["headers"]}
    _, kid, enc, sealed_key = headers["tandry-encryption"].split(".")
    private = X25519PrivateKey.from_private_bytes(unb64url(spec["private_key"]))
    key = hpke_open(private, unb64url(enc), unb64url(spec["info_b64"]), unb64url(sealed_key))
    body = json.loads(base64.b64decode(request["body_b64"]) or b"null")
    opened = {}
    for pointer in spec.get("open", []):
        _, _, text = at_pointer({"body": body}, "/x" + pointer)
        raw = unb64url(text[len("tdt1."):])
        opened[pointer] = AESGCM(key).decrypt(raw[:12], raw[12:], b"tdt1\x00" + pointer.encode("utf-8")).decode("utf-8")
    request["opened"], request["kid"] = opened, kid
    answer_body = json.loads(answer.get("body", "null"))
    for pointer, value in spec.get("seal", {}).items():
        nonce = os.urandom(12)
        sealed = "tdt1." + b64url(nonce + AESGCM(key).encrypt(nonce, compact(value), b"tdt1\x00" + pointer.encode("utf-8")))
        if pointer == "/response":
            answer_body = sealed
        else:
            parent, last, _ = at_pointer({"response": answer_body}, "/x" + pointer)
            parent[last] = sealed
    return dict(answer, body=json.dumps(answer_body))


plain_take_answer = tandry_backend.take_answer


def take_answer(method, path):
    answer = plain_take_answer(method, path)
    if "keylist" not in answer and "transit" not in answer:
        return answer
    with tandry_backend.LOCK:
        request = tandry_backend.REQUESTS[-1]
    try:
        return keylist_answer(answer, request) if "keylist" in answer else transit_answer(answer, request)
    except Exception as failure:  # the test sees why in the answer
        return {"status": 599, "body": json.dumps({"error": "backend_failed", "error_description": repr(failure)})}


tandry_backend.take_answer = take_answer

if __name__ == "__main__":
    tandry_backend.main()
