#!/usr/bin/python3
"""A local SMTP server for the mail tests, built on aiosmtpd.

STARTTLS (or TLS from the first byte) and AUTH LOGIN/PLAIN only inside TLS,
as a shop's provider runs it. Scripted by a JSON file named on the command
line:

  cert, key           the server's certificate and key (PEM)
  user, password      the one account; anything else gets 535
  implicit_tls        TLS from the first byte instead of STARTTLS
  max_sessions        connections beyond this get "421" at the greeting
  rcpt_replies        {address: [reply, ...]}: the first RCPTs of that address
                      get these replies in turn, later ones are accepted
  data_replies        {address: [reply, ...]}: the same for the end of the mail
  rcpt_hold_after     RCPTs after this many wait until "release"
  data_hold_after     answers to the end of a mail after this many wait until
                      "release" (the mail is taken then)
  ack_delay_ms        every answer to the end of a mail comes this late
  maildir             every mail taken is written there as <n>.eml

Events go to stdout, one JSON object a line; "release" on stdin frees what
waits. The first line is {"ev": "ready", "port": N}.
"""
import asyncio
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def emit(**event):
    sys.stdout.write(json.dumps(event) + "\n")
    sys.stdout.flush()


class State:
    def __init__(self, cfg):
        self.cfg = cfg
        self.open = 0
        self.rcpts = 0
        self.ends = 0
        self.taken = 0
        self.release = asyncio.Event()
        self.rcpt_replies = {k: list(v) for k, v in cfg.get("rcpt_replies", {}).items()}
        self.data_replies = {k: list(v) for k, v in cfg.get("data_replies", {}).items()}


class Handler:
    def __init__(self, state):
        self.state = state

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        st = self.state
        st.rcpts += 1
        emit(ev="rcpt", to=address)
        queue = st.rcpt_replies.get(address)
        if queue:
            reply = queue.pop(0)
            emit(ev="rcpt_reply", to=address, reply=reply)
            return reply
        hold = st.cfg.get("rcpt_hold_after", -1)
        if hold >= 0 and st.rcpts > hold and not st.release.is_set():
            emit(ev="rcpt_held", to=address)
            await st.release.wait()
        envelope.rcpt_tos.append(address)
        return "250 2.1.5 OK"

    async def handle_DATA(self, server, session, envelope):
        st = self.state
        st.ends += 1
        to = envelope.rcpt_tos[0] if envelope.rcpt_tos else ""
        queue = st.data_replies.get(to)
        if queue:
            reply = queue.pop(0)
            emit(ev="data_reply", to=to, reply=reply)
            return reply
        hold = st.cfg.get("data_hold_after", -1)
        if hold >= 0 and st.ends > hold and not st.release.is_set():
            emit(ev="data_held", to=to)
            await st.release.wait()
        delay = st.cfg.get("ack_delay_ms", 0)
        if delay:
            await asyncio.sleep(delay / 1000.0)
        st.taken += 1
        path = ""
        if st.cfg.get("maildir"):
            path = os.path.join(st.cfg["maildir"], "%d.eml" % st.taken)
            with open(path, "wb") as f:
                f.write(envelope.original_content)
        emit(ev="taken", to=envelope.rcpt_tos, mail_from=envelope.mail_from, file=path,
             tls=session.ssl is not None or bool(st.cfg.get("implicit_tls")))
        return "250 2.0.0 OK queued"


class Server(SMTP):
    """Counts its sessions and answers 421 beyond the limit."""

    def __init__(self, state, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.state = state
        self.counted = False

    async def _handle_client(self):
        st = self.state
        st.open += 1
        self.counted = True
        emit(ev="open", open=st.open)
        limit = st.cfg.get("max_sessions", 0)
        if limit and st.open > limit:
            emit(ev="greet421", open=st.open)
            await self.push("421 4.7.0 Too many connections from your host, try again later")
            self.transport.close()
            return
        await super()._handle_client()

    def connection_lost(self, error):
        if self.counted:
            self.counted = False
            self.state.open -= 1
            emit(ev="close", open=self.state.open)
        super().connection_lost(error)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        cfg = json.load(f)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cfg["cert"], cfg["key"])
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    state = State(cfg)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode("utf-8", "replace") == cfg.get("user")
              and auth_data.password.decode("utf-8", "replace") == cfg.get("password"))
        emit(ev="auth", ok=ok, mechanism=mechanism, tls=session.ssl is not None or implicit)
        return AuthResult(success=ok, handled=False)  # False: the server answers 535 itself

    implicit = bool(cfg.get("implicit_tls"))

    def factory():
        return Server(state, Handler(state), hostname="mail.test", loop=loop,
                      tls_context=None if implicit else context,
                      require_starttls=not implicit, auth_required=True,
                      auth_require_tls=not implicit, authenticator=authenticator,
                      timeout=120)

    server = loop.run_until_complete(
        loop.create_server(factory, "127.0.0.1", 0, ssl=context if implicit else None))
    emit(ev="ready", port=server.sockets[0].getsockname()[1])

    def on_stdin():
        line = sys.stdin.readline()
        if not line:
            loop.stop()
        elif line.strip() == "release":
            state.release.set()
            emit(ev="released")

    loop.add_reader(sys.stdin.fileno(), on_stdin)
    loop.run_forever()


if __name__ == "__main__":
    main()
