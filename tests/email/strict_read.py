#!/usr/bin/python3
"""Reads mails the way a strict receiver does and prints what it got.

For each file named: the charset the text part declares, the Subject and the
text body, each decoded with the charset it declares and errors="strict"
(a byte that is not valid in the declared charset is an error, not a "?").
One JSON object a line, ASCII only: {"charset", "subject", "body"} or
{"error"}.
"""
import email
import email.header
import email.policy
import json
import sys


def read(path):
    with open(path, "rb") as f:
        msg = email.message_from_bytes(f.read(), policy=email.policy.compat32)
    if msg.defects:
        raise ValueError("defects: %r" % msg.defects)
    subject = ""
    for chunk, charset in email.header.decode_header(msg["Subject"]):
        if isinstance(chunk, str):
            subject += chunk
        else:
            subject += chunk.decode(charset or "ascii", "strict")
    part = next(p for p in msg.walk() if p.get_content_maintype() == "text")
    if part.defects:
        raise ValueError("defects: %r" % part.defects)
    charset = part.get_content_charset()
    if not charset:
        raise ValueError("no charset declared")
    body = part.get_payload(decode=True).decode(charset, "strict")
    return {"charset": charset, "subject": subject, "body": body}


for path in sys.argv[1:]:
    try:
        out = read(path)
    except Exception as e:  # reported, the test fails on it
        out = {"error": "%s: %s" % (type(e).__name__, e)}
    sys.stdout.write(json.dumps(out, ensure_ascii=True) + "\n")
