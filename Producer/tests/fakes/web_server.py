#!/usr/bin/python3
"""A local https server for the web tool tests: makes its own authority and certificate (for the
names news.example, search.example and inward.example) in the folder given, listens on 127.0.0.1
and prints its port. Pages: /html/ (a DuckDuckGo results page of 12), /page, /empty, /big
(300,000 bytes), /long (20,000 characters), /missing (404), and redirects /to-private,
/to-inward and /to-page."""
import http.server
import os
import ssl
import subprocess
import sys

folder = sys.argv[1]


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True, cwd=folder)


openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
        "-subj", "/CN=Producer test authority", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign")
openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=news.example")
with open(os.path.join(folder, "names.cnf"), "w") as f:
    f.write("subjectAltName=DNS:news.example,DNS:search.example,DNS:inward.example\n")
openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "names.cnf")


def results_page():
    items = []
    for i in range(1, 13):
        href = f"//duckduckgo.com/l/?uddg=https%3A%2F%2Fexample.org%2F{i}%3Fa%3D1%26b%3D2&amp;rut=abc" if i == 1 \
            else f"https://example.org/{i}?x=1&amp;y=2"
        title = "<b></b> " if i == 3 else f"Result <b>{i}</b> &amp; more"
        items.append(f'<div class="result"><h2><a rel="nofollow" class="result__a" href="{href}">{title}</a></h2>\n'
                     f'<a class="result__snippet" href="{href}">Snippet &lt;{i}&gt; &amp;nbsp;done</a></div>')
    return ("<html><body>\n" + "\n".join(items) + "\n</body></html>").encode()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, status, body=b"", headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?")[0]
        port = self.server.server_address[1]
        if path == "/html/":
            agent = self.headers.get("User-Agent", "")
            self.send(200 if "Corvane/1.0" in agent else 403, results_page())
        elif path == "/page":
            self.send(200, b"<html><head><style>p{}</style><script>var x = '<p>';</script></head>"
                           b"<body><h1>Episode&nbsp;12</h1>\n<p>Fish &amp; chips</p><svg><text>no</text></svg></body></html>")
        elif path == "/agent":
            self.send(200, self.headers.get("User-Agent", "").encode())
        elif path == "/empty":
            self.send(200, b"<script>only()</script>")
        elif path == "/big":
            self.send(200, b"a" * 262143 + "\u00e9".encode() + b"b" * (300000 - 262145))
        elif path == "/long":
            self.send(200, ("\u00fc" * 20000).encode())
        elif path == "/missing":
            self.send(404, b"gone")
        elif path == "/to-private":
            self.send(302, headers=[("Location", "https://10.0.0.5/")])
        elif path == "/to-inward":
            self.send(302, headers=[("Location", f"https://inward.example:{port}/page")])
        elif path == "/to-page":
            self.send(301, headers=[("Location", "/page")])
        else:
            self.send(404)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
