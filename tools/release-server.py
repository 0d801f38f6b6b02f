#!/usr/bin/env python3
"""A static HTTPS server for a layout made by scripts/publish-release.sh, for
trying the downloads on this computer (and for the download tests).
Standard library only (plus the openssl command for --make-cert).

    python3 tools/release-server.py --root /tmp/layout --make-cert /tmp/tls --port 8443

prints the [Download] lines for Install.ini (Server and CaFile).
"""
import argparse
import functools
import sys
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

from localtls import make_cert, serve_tls


class Handler(SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        sys.stderr.write("release-server: " + (fmt % args) + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--port", type=int, default=8443)
    ap.add_argument("--port-file")
    ap.add_argument("--cert"), ap.add_argument("--key")
    ap.add_argument("--make-cert", metavar="DIR", help="make a CA and a server certificate in DIR")
    ap.add_argument("--exit-with-parent", action="store_true")
    a = ap.parse_args()
    if a.make_cert:
        a.cert, a.key, ca = make_cert(a.make_cert, "Tamvo local release CA")
    elif not (a.cert and a.key):
        sys.exit("--cert and --key, or --make-cert DIR, are needed (HTTPS only)")
    server = ThreadingHTTPServer(("127.0.0.1", a.port), functools.partial(Handler, directory=a.root))

    def announce(port):
        if a.make_cert:
            print("[Download]\nServer=https://127.0.0.1:%d\nCaFile=%s" % (port, ca), flush=True)
    serve_tls(server, a.cert, a.key, a.port_file, a.exit_with_parent, announce)


if __name__ == "__main__":
    main()
