#!/usr/bin/env python3
"""Checks a DPoP proof as a server would, with the cryptography package: the ES256 signature over
the JWK in its header, compact JSON with sorted keys, and the expected claims.

usage: verify_dpop.py PROOF METHOD HTU [ACCESS_TOKEN] [NONCE]; prints "ok" or the first problem."""
import base64
import hashlib
import json
import sys

from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import encode_dss_signature


def b64(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def main():
    proof, method, htu = sys.argv[1:4]
    token = sys.argv[4] if len(sys.argv) > 4 and sys.argv[4] else None
    nonce = sys.argv[5] if len(sys.argv) > 5 and sys.argv[5] else None
    head64, claims64, signature64 = proof.split(".")
    head_text, claims_text = b64(head64), b64(claims64)
    head, claims = json.loads(head_text), json.loads(claims_text)
    for name, text, value in (("header", head_text, head), ("claims", claims_text, claims)):
        if text.decode() != json.dumps(value, sort_keys=True, separators=(",", ":"), ensure_ascii=False):
            return name + " is not compact JSON with sorted keys"
    if head.get("typ") != "dpop+jwt" or head.get("alg") != "ES256":
        return "header names the wrong type or algorithm"
    jwk = head["jwk"]
    if jwk.get("kty") != "EC" or jwk.get("crv") != "P-256" or set(jwk) != {"kty", "crv", "x", "y"}:
        return "the JWK is not a P-256 public key"
    public = ec.EllipticCurvePublicNumbers(int.from_bytes(b64(jwk["x"]), "big"), int.from_bytes(b64(jwk["y"]), "big"),
                                           ec.SECP256R1()).public_key()
    raw = b64(signature64)
    if len(raw) != 64:
        return "the signature is not 64 raw bytes"
    der = encode_dss_signature(int.from_bytes(raw[:32], "big"), int.from_bytes(raw[32:], "big"))
    try:
        public.verify(der, (head64 + "." + claims64).encode(), ec.ECDSA(hashes.SHA256()))
    except InvalidSignature:
        return "the signature does not verify"
    expected = {"htm", "htu", "iat", "jti"}
    if claims.get("htm") != method or claims.get("htu") != htu:
        return "htm or htu differ: %s %s" % (claims.get("htm"), claims.get("htu"))
    if not isinstance(claims.get("iat"), int):
        return "iat is not an integer"
    if token:
        expected.add("ath")
        ath = base64.urlsafe_b64encode(hashlib.sha256(token.encode()).digest()).decode().rstrip("=")
        if claims.get("ath") != ath:
            return "ath is not the token's hash"
    if nonce:
        expected.add("nonce")
        if claims.get("nonce") != nonce:
            return "nonce differs"
    if set(claims) != expected:
        return "claims are %s" % sorted(claims)
    return "ok"


if __name__ == "__main__":
    print(main())
