#!/usr/bin/env python3
"""Loopback HTTP server for transfer tests.

GET serves the files of the directory given as the only argument. PUT stores the request body
as <name>.received in that directory and answers "received <bytes> sha256=<hex>".
Prints "blob-server listening port=<port>" once it accepts connections.
"""
import hashlib
import http.server
import os
import sys

ROOT = sys.argv[1]


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # answers "Expect: 100-continue" of large uploads

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=ROOT, **kwargs)

    def do_PUT(self):
        length = int(self.headers.get("Content-Length", "0"))
        name = os.path.basename(self.path) + ".received"
        digest = hashlib.sha256()
        left = length
        with open(os.path.join(ROOT, name), "wb") as out:
            while left > 0:
                chunk = self.rfile.read(min(left, 1 << 20))
                if not chunk:
                    break
                out.write(chunk)
                digest.update(chunk)
                left -= len(chunk)
        body = f"received {length - left} sha256={digest.hexdigest()}\n".encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(f"blob-server listening port={server.server_address[1]}", flush=True)
server.serve_forever()
