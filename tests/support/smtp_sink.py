#!/usr/bin/python3
"""A loopback SMTP server for the tests (Debian's python3-aiosmtpd).

Usage: smtp_sink.py FOLDER USER PASSWORD REFUSED PORT [CERT KEY]

Listens on 127.0.0.1:PORT and prints "PORT <n>" on a line of its own once it answers; it ends
when its standard input closes. With
CERT and KEY it offers STARTTLS and requires it before any command and before the login; without
them it knows nothing of TLS. The login of USER with PASSWORD is the only one taken. REFUSED
holds the recipients, separated by ",", that are refused with 550.

Every message taken is saved in FOLDER as <n>.eml, with <n>.json beside it: the envelope and
the message as Python's email package reads it (decoded subject, and each leaf part with its
type, charset, disposition, Content-ID, file name, transfer encoding, decoded text for text
parts and the decoded bytes in base64). FOLDER/log.txt gets one line per EHLO, login, refused
recipient and message.
"""
import base64
import json
import logging
import os
import ssl
import sys
from email import policy
from email.parser import BytesParser

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Sink:
    def __init__(self, folder, refused):
        self.folder = folder
        self.refused = {r.strip().lower() for r in refused.split(',') if r.strip()}
        self.count = 0

    def log(self, line):
        with open(os.path.join(self.folder, 'log.txt'), 'a', encoding='utf-8') as f:
            f.write(line + '\n')

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        self.log('EHLO ' + hostname)
        session.host_name = hostname
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            self.log('REFUSED ' + address)
            return '550 5.1.1 Mailbox unavailable'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        stem = os.path.join(self.folder, str(self.count))
        with open(stem + '.eml', 'wb') as f:
            f.write(envelope.content)
        message = BytesParser(policy=policy.default).parsebytes(envelope.content)
        parts = []
        for part in message.walk():
            if part.is_multipart():
                continue
            data = part.get_payload(decode=True) or b''
            entry = {
                'type': part.get_content_type(),
                'charset': part.get_content_charset(),
                'disposition': part.get_content_disposition(),
                'contentId': part.get('Content-ID'),
                'filename': part.get_filename(),
                'encoding': part.get('Content-Transfer-Encoding'),
                'base64': base64.b64encode(data).decode('ascii'),
            }
            if part.get_content_maintype() == 'text':
                entry['text'] = data.decode(part.get_content_charset() or 'ascii')
            parts.append(entry)
        summary = {
            'mailFrom': envelope.mail_from,
            'recipients': envelope.rcpt_tos,
            'from': str(message.get('From', '')),
            'to': str(message.get('To', '')),
            'subject': str(message.get('Subject', '')),
            'date': str(message.get('Date', '')),
            'messageId': str(message.get('Message-ID', '')),
            'type': message.get_content_type(),
            'parts': parts,
        }
        with open(stem + '.json', 'w', encoding='utf-8') as f:
            json.dump(summary, f, ensure_ascii=False, indent=1)
        self.log('MESSAGE %d %s' % (self.count, ','.join(envelope.rcpt_tos)))
        return '250 Message accepted'


def main():
    if len(sys.argv) not in (6, 8):
        sys.exit(__doc__)
    folder, user, password, refused, port = sys.argv[1:6]
    sink = Sink(folder, refused)
    # aiosmtpd warns on every login that it touches its own deprecated field.
    logging.getLogger('mail.log').setLevel(logging.ERROR)

    def authenticator(server, session, envelope, mechanism, auth_data):
        good = (isinstance(auth_data, LoginPassword)
                and auth_data.login == user.encode() and auth_data.password == password.encode())
        sink.log('AUTH ' + ('ok' if good else 'refused'))
        if good:
            return AuthResult(success=True)
        # handled=False makes the server answer 535; without it aiosmtpd 1.4.3 answers nothing.
        return AuthResult(success=False, handled=False)

    options = {'authenticator': authenticator}
    if len(sys.argv) == 8:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(sys.argv[6], sys.argv[7])
        options.update(tls_context=context, require_starttls=True, auth_require_tls=True)
    else:
        options.update(auth_require_tls=False)
    controller = Controller(sink, hostname='127.0.0.1', port=int(port), **options)
    controller.start()
    print('PORT %d' % controller.port, flush=True)
    # The test holds the other end of stdin: when it ends, even by a crash, so does the server.
    sys.stdin.read()
    controller.stop()


if __name__ == '__main__':
    main()
