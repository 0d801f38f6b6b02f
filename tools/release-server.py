#!/usr/bin/env python3
"""A static HTTPS server for a layout made by scripts/publish-release.sh, for
trying the downloads on this computer (and for the download tests).
Standard library only (plus the openssl command for --make-cert).

    python3 tools/release-server.py --root /tmp/layout --make-cert /tmp/tls --port 8443

prints the [Download] lines for Install.ini (Server and CaFile).
"""
import argparse
import functools
import os
import ssl
import subprocess
import sys
import threading
import time
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer


def make_cert(folder):
    os.makedirs(folder, exist_ok=True)
    ca_key, ca = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, cert = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run = lambda *a: subprocess.run(["openssl", *a], check=True, capture_output=True)
    run("req", "-x509", *ec, "-keyout", ca_key, "-out", ca, "-days", "30", "-subj", "/CN=Tamvo local release CA",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *ec, "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out", cert,
        "-days", "30", "-extfile", ext)
    return cert, key, ca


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
        a.cert, a.key, ca = make_cert(a.make_cert)
    elif not (a.cert and a.key):
        sys.exit("--cert and --key, or --make-cert DIR, are needed (HTTPS only)")
    server = ThreadingHTTPServer(("127.0.0.1", a.port), functools.partial(Handler, directory=a.root))
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(a.cert, a.key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    port = server.server_address[1]
    if a.make_cert:
        print("[Download]\nServer=https://127.0.0.1:%d\nCaFile=%s" % (port, ca), flush=True)
    if a.port_file:
        tmp = a.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(str(port))
        os.replace(tmp, a.port_file)
    if a.exit_with_parent:
        parent = os.getppid()

        def watch():
            while os.getppid() == parent:
                time.sleep(0.5)
            os._exit(0)
        threading.Thread(target=watch, daemon=True).start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
