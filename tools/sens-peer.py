#!/usr/bin/env python3
"""Local peer of NAVER Cloud SENS, SMS API v2, written from its published
reference, as strict as the service (stricter where the service would cut a
too-long text: that is refused here). Standard library only, plus the
openssl command for --make-cert.

    python3 tools/sens-peer.py --make-cert /tmp/sens --port 8444 \
        --service-id ncp:sms:kr:1:tamvo --access-key AK --secret-key SK

Checks what the service checks:
  - x-ncp-apigw-timestamp: milliseconds since 1970 UTC, at most 5 minutes
    from the peer's clock (401 otherwise);
  - x-ncp-iam-access-key: a known key (401);
  - x-ncp-apigw-signature-v2: base64(HMAC-SHA256(secret,
    "METHOD URL\\ntimestamp\\naccessKey")), URL the path and query (401);
  - POST /sms/v2/services/{serviceId}/messages: JSON body with type SMS|LMS
    (|MMS), contentType COMM|AD, countryCode, from (a registered number),
    content (SMS 90 bytes, LMS 2000 bytes of EUC-KR; characters outside
    EUC-KR refused), subject 40 bytes (LMS only), messages 1..100 with
    digits-only "to", reserveTime "yyyy-MM-dd HH:mm"; answers 202 with
    requestId, requestTime, statusCode "202", statusName "success";
  - GET .../messages?requestId= or ?requestStartTime=&requestEndTime=
    (at most 30 days apart): the messages of the request(s);
  - GET .../messages/{messageId}: the message with status READY|PROCESSING|
    COMPLETED, statusCode "0" (success) or another, statusName
    success|fail, statusMessage.

Test control (no signature; the real service has none of this):
  POST /_scenario  {"drop_submit": n, "drop_before": n, "error_submit": n,
                    "late_submit_ms": ms, "result_delay_ms": ms,
                    "fail_numbers": [...], "unauthorized": n}
  GET  /_state     every request received and what was charged.
"""
import argparse
import base64
import datetime
import hashlib
import hmac
import json
import re
import threading
import time
import urllib.parse
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from localtls import make_cert, serve_tls

LOCK = threading.Lock()
CONFIG = {}
STATE = {}
SKEW_MS = 5 * 60 * 1000


def reset(scenario):
    with LOCK:
        STATE.clear()
        STATE.update(scenario=dict(scenario), requests={}, messages={}, order=[], received=[], charged=[])
        STATE["counts"] = {}


def take(name):
    """True while the scenario still asks for this fault (counts down)."""
    n = int(STATE["scenario"].get(name, 0))
    done = STATE["counts"].get(name, 0)
    if done < n:
        STATE["counts"][name] = done + 1
        return True
    return False


def euckr_len(text):
    """Bytes in EUC-KR (KS X 1001). Python's codec writes a syllable outside
    KS X 1001 (똠, 햏 ...) as an 8-byte make-up sequence; the service has no
    such syllables, so they are refused as outside EUC-KR."""
    n = 0
    for ch in text:
        b = ch.encode("euc-kr")
        if len(b) > 2:
            raise UnicodeEncodeError("euc-kr", ch, 0, 1, "outside KS X 1001")
        n += len(b)
    return n


def signature(secret, method, url, timestamp, access_key):
    message = "%s %s\n%s\n%s" % (method, url, timestamp, access_key)
    return base64.b64encode(hmac.new(secret.encode(), message.encode(), hashlib.sha256).digest()).decode()


def now_text():
    return datetime.datetime.now().strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def reply(self, status, body):
        data = json.dumps(body, ensure_ascii=False).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def error(self, status, code, message, details=""):
        return self.reply(status, {"error": {"errorCode": code, "message": message, "details": details}})

    def body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""

    def drop(self):
        # The connection ends without an answer: the client cannot tell
        # whether the request was taken.
        self.close_connection = True
        try:
            self.connection.shutdown(2)
        except OSError:
            pass

    def authorized(self, method):
        ts = self.headers.get("x-ncp-apigw-timestamp", "")
        key = self.headers.get("x-ncp-iam-access-key", "")
        sig = self.headers.get("x-ncp-apigw-signature-v2", "")
        if not ts.isdigit():
            self.error(401, "200", "Authentication Failed", "Invalid timestamp.")
            return False
        if abs(int(ts) - int(time.time() * 1000)) > SKEW_MS:
            self.error(401, "200", "Authentication Failed", "Timestamp is out of range.")
            return False
        if key != CONFIG["access_key"]:
            self.error(401, "200", "Authentication Failed", "Invalid access key.")
            return False
        want = signature(CONFIG["secret_key"], method, self.path, ts, key)
        if not hmac.compare_digest(want, sig):
            self.error(401, "200", "Authentication Failed", "Signature mismatch.")
            return False
        with LOCK:
            if take("unauthorized"):
                self.error(401, "200", "Authentication Failed", "Scenario: refused.")
                return False
        return True

    def service_path(self):
        path = urllib.parse.urlsplit(self.path).path
        prefix = "/sms/v2/services/%s/messages" % urllib.parse.quote(CONFIG["service_id"], safe=":")
        if path == prefix:
            return ""
        if path.startswith(prefix + "/"):
            return urllib.parse.unquote(path[len(prefix) + 1:])
        return None

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/_state":
            with LOCK:
                return self.reply(200, {"received": STATE["received"], "charged": STATE["charged"],
                                        "requests": list(STATE["requests"].values())})
        rest = self.service_path()
        if rest is None:
            return self.error(404, "404", "Not Found")
        if not self.authorized("GET"):
            return
        q = urllib.parse.parse_qs(url.query)
        with LOCK:
            if rest:
                m = STATE["messages"].get(rest)
                if m is None:
                    return self.error(404, "404", "Not Found", "no such message")
                return self.reply(200, {"statusCode": "200", "statusName": "success", "messages": [self.result(m)]})
            if "requestId" in q:
                req = STATE["requests"].get(q["requestId"][0])
                if req is None:
                    return self.error(404, "404", "Not Found", "no such request")
                msgs = [STATE["messages"][i] for i in req["messageIds"]]
                return self.reply(200, {"requestId": req["requestId"], "statusCode": "200", "statusName": "success",
                                        "messages": [self.listed(m) for m in msgs]})
            if "requestStartTime" in q and "requestEndTime" in q:
                try:
                    start = datetime.datetime.strptime(q["requestStartTime"][0], "%Y-%m-%d %H:%M:%S")
                    end = datetime.datetime.strptime(q["requestEndTime"][0], "%Y-%m-%d %H:%M:%S")
                except ValueError:
                    return self.error(400, "400", "Bad Request", "requestStartTime/requestEndTime format")
                if end < start or end - start > datetime.timedelta(days=30):
                    return self.error(400, "400", "Bad Request", "period over 30 days")
                msgs = [m for i in STATE["order"] for m in (STATE["messages"][x] for x in STATE["requests"][i]["messageIds"])
                        if start <= m["at"] <= end]
                return self.reply(200, {"statusCode": "200", "statusName": "success",
                                        "messages": [self.listed(m) for m in msgs]})
        return self.error(400, "400", "Bad Request", "requestId or a request period is required")

    @staticmethod
    def listed(m):
        return {k: m[k] for k in ("requestId", "messageId", "requestTime", "contentType", "countryCode", "from", "to")}

    @staticmethod
    def result(m):
        r = dict(Handler.listed(m))
        r.update(type=m["type"], subject=m["subject"], content=m["content"])
        ready = time.time() * 1000 >= m["resultAt"]
        if not ready:
            r.update(status="PROCESSING")
            return r
        failed = m["to"] in STATE["scenario"].get("fail_numbers", [])
        r.update(status="COMPLETED", statusCode="3018" if failed else "0", statusName="fail" if failed else "success",
                 statusMessage="전송 실패" if failed else "성공", completeTime=m["requestTime"][:19].replace("T", " "),
                 telcoCode="SKT")
        return r

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        raw = self.body()
        if url.path == "/_scenario":
            reset(json.loads(raw.decode("utf-8") or "{}"))
            return self.reply(200, {})
        if self.service_path() != "":
            return self.error(404, "404", "Not Found")
        if not self.authorized("POST"):
            return
        if not self.headers.get("Content-Type", "").startswith("application/json"):
            return self.error(400, "400", "Bad Request", "Content-Type must be application/json")
        try:
            req = json.loads(raw.decode("utf-8"))
        except ValueError:
            return self.error(400, "400", "Bad Request", "body is not JSON")
        problem = self.check(req)
        with LOCK:
            STATE["received"].append({"body": req, "refused": problem or ""})
            if problem:
                return self.error(400, "400", "Bad Request", problem)
            if take("drop_before"):
                return self.drop()
            if take("error_submit"):
                return self.error(500, "500", "Internal Server Error")
            request_id = "RSSA-%d-%s" % (int(time.time() * 1000), uuid.uuid4().hex[:10])
            at = datetime.datetime.now()
            delay = int(STATE["scenario"].get("result_delay_ms", 0))
            ids = []
            for m in req["messages"]:
                mid = str(uuid.uuid4())
                ids.append(mid)
                STATE["messages"][mid] = {
                    "requestId": request_id, "messageId": mid, "requestTime": now_text(), "at": at.replace(microsecond=0),
                    "contentType": req.get("contentType", "COMM"), "countryCode": req.get("countryCode", "82"),
                    "from": req["from"], "to": m["to"], "type": req["type"], "subject": m.get("subject", req.get("subject", "")),
                    "content": m.get("content", req["content"]), "resultAt": time.time() * 1000 + delay}
                STATE["charged"].append(m["to"])
            STATE["requests"][request_id] = {"requestId": request_id, "messageIds": ids, "type": req["type"],
                                             "contentType": req.get("contentType", "COMM")}
            STATE["order"].append(request_id)
            dropping = take("drop_submit")
            late = int(STATE["scenario"].get("late_submit_ms", 0))
        if dropping:
            return self.drop()
        if late:
            time.sleep(late / 1000.0)
        self.reply(202, {"requestId": request_id, "requestTime": now_text(), "statusCode": "202",
                         "statusName": "success"})

    @staticmethod
    def check(req):
        t = req.get("type")
        if t not in ("SMS", "LMS", "MMS"):
            return "type must be SMS, LMS or MMS"
        if req.get("contentType", "COMM") not in ("COMM", "AD"):
            return "contentType must be COMM or AD"
        if not re.fullmatch(r"\d{1,4}", str(req.get("countryCode", "82"))):
            return "countryCode"
        frm = req.get("from")
        if not isinstance(frm, str) or frm not in CONFIG["from_numbers"]:
            return "from: not a registered calling number"
        content = req.get("content")
        if not isinstance(content, str) or not content:
            return "content is required"
        msgs = req.get("messages")
        if not isinstance(msgs, list) or not 1 <= len(msgs) <= 100:
            return "messages: 1 to 100"
        texts = [content] + [m.get("content") for m in msgs if isinstance(m, dict) and m.get("content")]
        subjects = [req.get("subject")] + [m.get("subject") for m in msgs if isinstance(m, dict)]
        for text in texts:
            try:
                n = euckr_len(text)
            except UnicodeEncodeError:
                return "content: a character outside EUC-KR"
            if n > (90 if t == "SMS" else 2000):
                return "content: over %d bytes" % (90 if t == "SMS" else 2000)
        for s in subjects:
            if s:
                if t == "SMS":
                    return "subject: LMS and MMS only"
                try:
                    if euckr_len(s) > 40:
                        return "subject: over 40 bytes"
                except UnicodeEncodeError:
                    return "subject: a character outside EUC-KR"
        for m in msgs:
            if not isinstance(m, dict) or not re.fullmatch(r"\d+", str(m.get("to", ""))):
                return "messages.to: digits only"
        rt = req.get("reserveTime")
        if rt is not None:
            try:
                datetime.datetime.strptime(rt, "%Y-%m-%d %H:%M")
            except (TypeError, ValueError):
                return "reserveTime: yyyy-MM-dd HH:mm"
        return None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--port", type=int, default=8444, help="0 picks a free port")
    ap.add_argument("--port-file", help="write the port here once listening")
    ap.add_argument("--make-cert", metavar="DIR", required=True, help="make a CA and a server certificate in DIR")
    ap.add_argument("--service-id", default="ncp:sms:kr:100000000001:tamvo")
    ap.add_argument("--access-key", required=True)
    ap.add_argument("--secret-key", required=True)
    ap.add_argument("--from-number", action="append", default=[], help="a registered calling number (repeatable)")
    ap.add_argument("--exit-with-parent", action="store_true")
    a = ap.parse_args()
    CONFIG.update(service_id=a.service_id, access_key=a.access_key, secret_key=a.secret_key,
                  from_numbers=set(a.from_number or ["0212345678"]))
    reset({})
    cert, key, ca = make_cert(a.make_cert, "Tamvo local SENS CA")
    server = ThreadingHTTPServer(("127.0.0.1", a.port), Handler)
    serve_tls(server, cert, key, a.port_file, a.exit_with_parent,
              lambda port: print("[Sens]\nBaseAddress=https://127.0.0.1:%d\nCaFile=%s" % (port, ca), flush=True))


if __name__ == "__main__":
    main()
