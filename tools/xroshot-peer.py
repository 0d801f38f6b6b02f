#!/usr/bin/env python3
"""Local message gateway peer: speaks the JSON protocol of docs/sms-gateway.md
over HTTPS, for the tests and for trying the message screen without an
account. Standard library only (plus the openssl command for --make-cert).

    python3 tools/xroshot-peer.py --make-cert /tmp/xpeer --port 8443

prints the Install.ini lines to use. The account "demo" / "demo" may send.
"""
import argparse
import html
import json
import secrets
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from localtls import make_cert, serve_tls

DEFAULT_SCENARIO = {
    # userid -> account
    "users": {
        "demo": {"password": "demo", "number": "0505000001", "name": "탐보상점",
                 "mobile": "01012345678", "state": 2, "pay": 23, "balance": 100000},
    },
    # "kind:batch" -> how many submits of that batch are refused (call code 3)
    "refuse": {},
    # "kind:batch" -> service result code reported for that batch (default 0)
    "results": {},
    # won charged per recipient
    "fee": 20,
    # the gateway's clock runs this far from the computer's (milliseconds)
    "clock_offset_ms": 0,
    # faults, "kind:batch" -> how many times: "late" (taken, answered after
    # late_ms), "drop" (taken, connection closed without an answer),
    # "error500" (taken, answered 500), "unauthorized" (401, not taken)
    "late": {}, "drop": {}, "error500": {}, "unauthorized": {},
    "late_ms": 1500,
    # results: how many look-ups answer late / are dropped / get 401, and
    # how long after the submit each recipient's result becomes final
    "results_late": 0, "results_drop": 0, "results_unauthorized": 0,
    "result_delay_ms": 0,
    # numbers whose delivery fails
    "fail_numbers": [],
    # how long results are kept (days)
    "retention_days": 7,
}

LOCK = threading.Lock()
STATE = {}


def reset(scenario):
    with LOCK:
        STATE.clear()
        STATE["scenario"] = scenario
        STATE["refused"] = {}
        STATE["sessions"] = {}
        STATE["submitted"] = []
        STATE["pending"] = []
        STATE["binds"] = []
        STATE["batches"] = {}   # request key -> accepted batch
        STATE["charged"] = []   # one number per recipient charged
        STATE["faults"] = {}


def fault(name, key=None):
    """True while the scenario still asks for this fault (counts down)."""
    sc = STATE["scenario"]
    want = int(sc[name].get(key, 0)) if key is not None else int(sc.get(name, 0))
    tag = "%s/%s" % (name, key)
    done = STATE["faults"].get(tag, 0)
    if done < want:
        STATE["faults"][tag] = done + 1
        return True
    return False


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def reply(self, status, body, ctype="application/json; charset=utf-8"):
        data = body if isinstance(body, bytes) else json.dumps(body, ensure_ascii=False).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def body(self):
        n = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(n) if n else b""
        return raw

    def session_user(self):
        auth = self.headers.get("Authorization", "")
        token = auth[7:] if auth.startswith("Bearer ") else ""
        return STATE["sessions"].get(token)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/_submitted":
            with LOCK:
                return self.reply(200, {"submitted": STATE["submitted"], "binds": STATE["binds"],
                                        "charged": STATE["charged"]})
        if url.path.startswith("/monocom/htm/"):
            fields = urllib.parse.parse_qs(url.query)
            rows = "".join("<li>%s = %s</li>" % (html.escape(k), html.escape(", ".join(v))) for k, v in fields.items())
            page = "<html><head><meta charset='utf-8'><title>크로샷</title></head><body><h1>%s</h1><ul>%s</ul></body></html>" % (
                html.escape(url.path), rows)
            return self.reply(200, page.encode("utf-8"), "text/html; charset=utf-8")
        self.reply(404, {"error": "not found"})

    def do_POST(self):
        path = urllib.parse.urlsplit(self.path).path
        raw = self.body()
        try:
            req = json.loads(raw.decode("utf-8")) if raw else {}
        except ValueError:
            return self.reply(400, {"error": "bad json"})
        if path == "/_scenario":
            scenario = dict(DEFAULT_SCENARIO)
            scenario.update(req)
            reset(scenario)
            return self.reply(200, {})
        name = path[len("/api/"):] if path.startswith("/api/") else ""
        with LOCK:
            sc = STATE["scenario"]
            if name == "bind":
                STATE["binds"].append({"userid": req.get("userid"), "domain": req.get("domain")})
                user = sc["users"].get(req.get("userid", ""))
                if user is None:
                    return self.reply(200, {"code": 16})
                if user["password"] != req.get("password"):
                    return self.reply(200, {"code": 17})
                token = secrets.token_hex(16)
                STATE["sessions"][token] = req["userid"]
                return self.reply(200, {"code": 0, "session": token, "now": int(time.time() * 1000) + int(sc["clock_offset_ms"])})
            userid = self.session_user()
            key = "%d:%d" % (req.get("kind", 0), req.get("batch", 0)) if name == "submit" else None
            if name == "submit" and fault("unauthorized", key):
                STATE["sessions"] = {}
                userid = None
            if name == "results" and fault("results_unauthorized"):
                userid = None
            if userid is None:
                if name == "submit":
                    STATE["submitted"].append(dict(req, refused=True, duplicate=False, unauthorized=True))
                return self.reply(401, {"error": "not bound"})
            user = sc["users"][userid]
            if name == "user_info":
                return self.reply(200, {"code": 0, "number": user["number"], "name": user["name"],
                                        "mobile": user["mobile"]})
            if name == "money_status":
                values = [0] * 12
                values[0], values[1], values[3] = user["state"], user["pay"], user["balance"]
                return self.reply(200, {"code": 0, "values": values})
            if name == "submit":
                rkey = req.get("request_key") or ""
                STATE["submitted"].append(dict(req, refused=False, duplicate=rkey in STATE["batches"]))
                if rkey in STATE["batches"]:
                    # Already taken under this key: the same answer, no second charge.
                    return self.reply(200, {"call": 1})
                done = STATE["refused"].get(key, 0)
                if done < int(sc["refuse"].get(key, 0)):
                    STATE["refused"][key] = done + 1
                    STATE["submitted"][-1]["refused"] = True
                    return self.reply(200, {"call": 3})
                entries = [e for e in req.get("recipients", "").split(";") if e]
                count = int(req.get("count", 0))
                if count != len(entries) or not rkey:
                    return self.reply(200, {"call": 8})
                code = int(sc["results"].get(key, 0))
                numbers = [e.rsplit(":", 1)[-1] for e in entries]
                STATE["batches"][rkey] = {"code": code, "numbers": numbers,
                                          "final_at": time.time() * 1000 + int(sc["result_delay_ms"])}
                if code == 0:
                    STATE["charged"].extend(numbers)
                late, drop, err = fault("late", key), fault("drop", key), fault("error500", key)
            elif name == "results":
                out = {}
                now = time.time() * 1000
                for rkey in req.get("request_keys", []):
                    b = STATE["batches"].get(rkey)
                    if b is None:
                        out[rkey] = {"known": False}
                        continue
                    rows = []
                    for n in b["numbers"]:
                        if now < b["final_at"]:
                            rows.append({"number": n, "state": "pending"})
                        else:
                            bad = b["code"] != 0 or n in sc["fail_numbers"]
                            rows.append({"number": n, "state": "failed" if bad else "delivered",
                                         "code": b["code"] if b["code"] else (6 if bad else 0),
                                         "fee": 0 if bad else int(sc["fee"])})
                    out[rkey] = {"known": True, "recipients": rows}
                late, drop, err = fault("results_late"), fault("results_drop"), False
                answer = {"results": out, "retention_days": int(sc["retention_days"])}
            elif name == "unbind":
                STATE["sessions"] = {t: u for t, u in STATE["sessions"].items() if u != userid}
                return self.reply(200, {})
            else:
                return self.reply(404, {"error": "unknown call"})
            late_ms = int(sc["late_ms"])
        # Outside the lock: a slow answer holds up no other request.
        if drop:
            self.close_connection = True
            try:
                self.connection.shutdown(2)
            except OSError:
                pass
            return
        if err:
            return self.reply(500, {"error": "internal"})
        if late:
            time.sleep(late_ms / 1000.0)
        return self.reply(200, {"call": 1} if name == "submit" else answer)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--port", type=int, default=8443, help="0 picks a free port")
    ap.add_argument("--port-file", help="write the port here once listening")
    ap.add_argument("--cert"), ap.add_argument("--key")
    ap.add_argument("--make-cert", metavar="DIR", help="make a CA and a server certificate in DIR")
    ap.add_argument("--scenario", help="JSON file replacing parts of the default scenario")
    ap.add_argument("--exit-with-parent", action="store_true", help="stop when the starting process ends")
    a = ap.parse_args()
    scenario = dict(DEFAULT_SCENARIO)
    if a.scenario:
        with open(a.scenario, encoding="utf-8") as f:
            scenario.update(json.load(f))
    reset(scenario)
    if a.make_cert:
        a.cert, a.key, ca = make_cert(a.make_cert, "Tamvo local gateway CA")
    elif not (a.cert and a.key):
        sys.exit("--cert and --key, or --make-cert DIR, are needed (HTTPS only)")
    server = ThreadingHTTPServer(("127.0.0.1", a.port), Handler)

    def announce(port):
        if a.make_cert:
            print("[Xroshot]\nBaseAddress=https://127.0.0.1:%d\nDomain=xroshot.local\nServiceCode=100000000001\n"
                  "PartnerCode=10000001\nCaFile=%s" % (port, ca), flush=True)
    serve_tls(server, a.cert, a.key, a.port_file, a.exit_with_parent, announce)


if __name__ == "__main__":
    main()
