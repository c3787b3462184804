#!/usr/bin/env python3
"""The debug console's redaction rules in Python (json and re), the reference of RedactionBench:
redacts each corpus file a number of times and prints its MB/s.
Usage: redaction_reference.py CORPUS_DIR ROUNDS"""
import json, re, sys, time, unicodedata, urllib.parse

MARK = "***"
SENSITIVE_QUERY = {"access_token", "api_key", "apikey", "code", "id_token", "password", "refresh_token", "sig",
    "signature", "token", "x-amz-credential", "x-amz-security-token", "x-amz-signature", "key", "auth", "jwt", "se",
    "sp", "sv", "st", "skoid", "sktid", "skt", "ske", "sks", "skv"}
KEYS = ["access_token", "accessToken", "refresh_token", "refreshToken", "id_token", "idToken", "password",
    "newPassword", "currentPassword", "secret", "client_secret", "clientSecret", "apikey", "api_key", "apiKey",
    "authorization", "token", "private_key", "privateKey", "credential", "credentials", "code", "mfa_token", "otp",
    "device_token", "passwd", "auth", "cookie", "session", "jwt", "bearer", "code_verifier", "code_challenge", "nonce",
    "qr_code", "otp_url", "recovery_codes", "backup_codes", "device_code", "auth_code", "authorization_code",
    "verification_code", "password_confirm", "password_confirmation", "new_password_confirmation", "secret_key",
    "access_key", "signing_key", "subscription_key", "appcheck", "phone", "phone_number", "mobile", "mobile_number",
    "msisdn", "tel", "telephone"]
def normalized(key): return key.lower().replace("_", "").replace("-", "")
NORMAL_KEYS = {normalized(k) for k in KEYS}
LAST_WORDS = {"token", "tokens", "secret", "secrets", "password", "passwords", "passwd", "passcode", "passphrase",
    "otp", "totp", "recovery", "verifier", "signature", "credential", "credentials", "cookie", "cookies", "jwt",
    "bearer", "phone", "msisdn"}

def key_words(key):
    words, word, last = [], "", None
    for c in key:
        if not c.isalnum():
            if word: words.append(word.lower()); word = ""; last = None
            continue
        if c.isupper() and last == "lower":
            words.append(word.lower()); word = ""
        word += c
        last = "lower" if (c.isdigit() or c.islower()) else "other"
    if word: words.append(word.lower())
    return words

def is_sensitive_key(key):
    n = normalized(key)
    if n in NORMAL_KEYS or "apikey" in n or "appcheck" in n or "subscriptionkey" in n: return True
    words = key_words(key)
    return bool(words) and words[-1] in LAST_WORDS

JWT = re.compile(r"eyJ[A-Za-z0-9_\-]{8,}(?:\.[A-Za-z0-9_\-]*){0,2}")
OTP = re.compile(r"otpauth://[^\s\"'<>]+")
PAY = re.compile(r"(?<![A-Za-z0-9])(?:sk|rk)_(?:live|test)_[A-Za-z0-9]{8,}")
SDK = re.compile(r"(?<![A-Za-z0-9])td_[a-z0-9]+_s[A-Za-z0-9]{8,}")
SECRETS = [JWT, OTP, PAY, SDK]
BSECRETS = [re.compile(p.pattern.encode("latin-1")) for p in SECRETS]
EMAIL = re.compile(r"(?<![A-Za-z0-9._%+\-])[A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}")
ACCOUNT = re.compile(r"(?<![^\W_])(?<!_)[A-Z]{2}[0-9]{2}(?: ?[A-Z0-9]){11,30}(?![^\W])")
PHONE = re.compile(r"(?<![^\W])(?<![.+\-])(?:\+|%2[Bb])?\(?\d[\d \-()]*\d(?![^\W])")
DATE = re.compile(r"^(19|20)\d\d-\d\d-\d\d")

def may_hold_secret(t): return "eyJ" in t or "otpauth:" in t or "sk_" in t or "rk_" in t or "td_" in t

def secrets(t):
    if not may_hold_secret(t): return t
    for p in SECRETS: t = p.sub(MARK, t)
    return t

def mod97(s):
    s = s.replace(" ", "")
    if not s: return False
    s = s[4:] + s[:4]
    r = 0
    for c in s:
        for d in (str(ord(c) - 55) if c.isalpha() else c): r = (r * 10 + int(d)) % 97
    return r == 1

def luhn(d):
    total = 0
    for i, c in enumerate(reversed(d)):
        x = int(c)
        if i % 2:
            x *= 2
            if x > 9: x -= 9
        total += x
    return total % 10 == 0

def phone_or_card(m):
    s = "".join(str(unicodedata.decimal(c)) if unicodedata.decimal(c, None) is not None else c for c in m)
    intl = False
    if s.startswith("+"): s, intl = s[1:], True
    elif s[:3].lower() == "%2b": s, intl = s[3:], True
    runs = re.findall(r"[0-9]+", s); d = "".join(runs); n = len(d); g = len(runs)
    if 13 <= n <= 19 and luhn(d):
        if g > 1 or (n in (15, 16) and d[0] in "3456"): return True
    if intl: return 8 <= n <= 15
    if g == 1:
        if d.startswith("00"): return 11 <= n <= 15 and d[2] != "0"
        return 10 <= n <= 12 and d.startswith("0")
    if n < 16: return 10 <= n <= 15 and not DATE.match(s)
    return all(len(r) >= 2 for r in runs)

def personal(t):
    if "@" in t: t = EMAIL.sub(MARK, t)
    t = ACCOUNT.sub(lambda m: MARK if mod97(m.group(0)) else m.group(0), t)
    return PHONE.sub(lambda m: MARK if phone_or_card(m.group(0)) else m.group(0), t)

def query(t):
    if "=" not in t: return t
    out, changed = [], False
    for seg in t.split("&"):
        k, eq, v = seg.partition("=")
        if eq and k and not any(c in k for c in " \"{<\n"):
            try: dk = urllib.parse.unquote(k, errors="strict")
            except UnicodeDecodeError: dk = k
            if is_sensitive_key(dk) or dk.lower() in SENSITIVE_QUERY:
                if v != MARK: changed = True
                out.append(k + "=" + MARK); continue
        out.append(seg)
    return "&".join(out) if changed else t

QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')
def quoted(t):
    if '"' not in t: return t
    out, i, n, changed = [], 0, len(t), False
    while i < n:
        q = t.find('"', i)
        if q < 0: out.append(t[i:]); break
        out.append(t[i:q])
        m = QUOTED.match(t, q)
        if not m: out.append('"'); i = q + 1; continue
        j = m.end()
        while j < n and t[j] in " \t\r\n": j += 1
        if j < n and t[j] == ":":
            j += 1
            while j < n and t[j] in " \t\r\n": j += 1
            if j < n and t[j] == '"' and is_sensitive_key(m.group(1)):
                changed = True
                out.append(t[q:j + 1] + MARK + '"')
                v = QUOTED.match(t, j)
                if not v: return "".join(out)
                i = v.end(); continue
        out.append(m.group(0)); i = m.end()
    return "".join(out) if changed else t

def text(t): return personal(secrets(quoted(query(t))))

def walk(v):
    if isinstance(v, str): return personal(secrets(v))
    if isinstance(v, list): return [walk(e) for e in v]
    if isinstance(v, dict):
        pair = v.get("key") if isinstance(v.get("key"), str) and "value" in v else None
        sensitive_pair = pair is not None and is_sensitive_key(pair)
        return {k: (MARK if is_sensitive_key(k) or (k == "value" and sensitive_pair) else walk(e)) for k, e in v.items()}
    return v

def binary(b):
    if not may_hold_secret(b.decode("latin-1")): return b
    out = bytearray(b)
    for p in BSECRETS:
        for m in p.finditer(b): out[m.start():m.end()] = b"*" * (m.end() - m.start())
    return bytes(out)

def body(b):
    if not b: return b
    if len(b) <= 1000000:
        try: return json.dumps(walk(json.loads(b)), sort_keys=True, separators=(",", ":"), ensure_ascii=False).encode()
        except (ValueError, RecursionError): pass
    try: t = b.decode("utf-8")
    except UnicodeDecodeError: return binary(b)
    r = text(t)
    return b if r == t else r.encode()

if __name__ == "__main__":
    folder, rounds = sys.argv[1], int(sys.argv[2])
    for name in ("json", "text", "bytes"):
        data = open(f"{folder}/{name}.body", "rb").read()
        start = time.perf_counter()
        for _ in range(rounds): body(data)
        seconds = time.perf_counter() - start
        print(f"python {name} {len(data) * rounds / seconds / 1e6:.1f} MB/s")
