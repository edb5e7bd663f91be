"""A real SMTP server on 127.0.0.1 for the e-mail tests (aiosmtpd), with Python's own MIME parser
reading what arrives.

Prints "PORT <n>" once it listens, then one JSON line per accepted message and a line
"AUTH <mechanism>" for every AUTH command it is given; ends when its standard input closes. Options: --user NAME:PASSWORD accepts AUTH with exactly these
credentials; --reject ADDRESS answers 550 to that recipient; --tls FOLDER writes a fresh
self-signed certificate for 127.0.0.1 as FOLDER/cert.pem and offers STARTTLS with it, taking
no mail before it.
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import logging
import os
import ssl
import subprocess
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult


def describe(message):
    parts = []
    for part in message.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        # A text part read in the charset it is labelled with, as a mail reader shows it.
        text = None
        if part.get_content_maintype() == "text":
            try:
                text = payload.decode(part.get_content_charset() or "us-ascii")
            except (LookupError, UnicodeDecodeError):
                pass
        parts.append({
            "content_type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "content_id": part.get("Content-ID"),
            "disposition": part.get_content_disposition(),
            "filename": part.get_filename(),
            "payload": base64.b64encode(payload).decode("ascii"),
            "text": text,
        })
    return {
        "headers": {k: str(v) for k, v in message.items()},
        "type": message.get_content_type(),
        "start": message.get_param("start"),
        "root_type": message.get_param("type"),
        "defects": [type(d).__name__ for d in message.defects],
        "parts": parts,
    }


class RecordingSMTP(SMTP):
    # Whatever the outcome, an AUTH command means a secret went out on this connection.
    async def smtp_AUTH(self, arg):
        print("AUTH", (arg or "").split(" ")[0].upper(), flush=True)
        return await super().smtp_AUTH(arg)


class Handler:
    def __init__(self, reject):
        self.reject = reject

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address == self.reject:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.content, policy=email.policy.compat32)
        record = describe(message)
        record["mail_from"] = envelope.mail_from
        record["rcpt_tos"] = envelope.rcpt_tos
        login = getattr(session, "auth_data", None)
        record["login"] = login.login.decode("latin-1") if login is not None and hasattr(login, "login") else None
        print(json.dumps(record), flush=True)
        return "250 Message accepted for delivery"


def main():
    # Without --tls AUTH is still offered in clear, so a client that would send its secret
    # there is caught; say nothing about it.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    parser = argparse.ArgumentParser()
    parser.add_argument("--user")
    parser.add_argument("--reject")
    parser.add_argument("--tls")
    args = parser.parse_args()

    credentials = None
    if args.user:
        name, _, password = args.user.partition(":")
        credentials = (name.encode("latin-1"), password.encode("latin-1"))

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = credentials is not None and (auth_data.login, auth_data.password) == credentials
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    context = None
    if args.tls:
        cert, key = os.path.join(args.tls, "cert.pem"), os.path.join(args.tls, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)

    handler = Handler(args.reject)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def factory():
        return RecordingSMTP(handler, hostname="velumo-test", authenticator=authenticator if credentials else None,
                    auth_require_tls=False, tls_context=context, require_starttls=context is not None)

    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    print("PORT", server.sockets[0].getsockname()[1], flush=True)
    loop.add_reader(sys.stdin.fileno(), lambda: loop.stop() if not sys.stdin.buffer.read1(4096) else None)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
