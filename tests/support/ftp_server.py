#!/usr/bin/python3
"""A loopback FTP server for the tests (Debian's python3-pyftpdlib and python3-openssl).

Usage: ftp_server.py ROOT USER PASSWORD LOG [CERT KEY]

Serves ROOT to one user on 127.0.0.1, on a port of the system's choosing, which it prints as
"PORT <n>" on a line of its own once it listens. With CERT and KEY it speaks explicit FTPS and
requires TLS on the control and the data connections; without them it is a plain FTP server
that knows nothing of TLS. Every command it receives goes to LOG at INFO level as "<- " and the
command (the argument of PASS masked), beside pyftpdlib's own INFO lines (CWD, logins, uploads).

With FTP_STALL_AFTER=n in its environment the server stops answering once n files have been
uploaded: it keeps the connection open and reads every further command without a reply, as a
server that hangs does.

With FTP_LOGIN_FOLDER=/path (a folder below ROOT) the user is put in that folder at login, as
hosting accounts often are: relative paths and PWD are then below it.
"""
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


STALL_AFTER = int(os.environ.get('FTP_STALL_AFTER', '0'))
LOGIN_FOLDER = os.environ.get('FTP_LOGIN_FOLDER', '')
stored = [0]


class CommandLog:
    def pre_process_command(self, line, cmd, arg):
        logging.getLogger('pyftpdlib').info('<- %s', 'PASS ******' if cmd == 'PASS' else line)
        if STALL_AFTER and stored[0] >= STALL_AFTER:
            return
        super().pre_process_command(line, cmd, arg)

    def on_file_received(self, file):
        stored[0] += 1

    def on_login(self, username):
        if LOGIN_FOLDER:
            self.fs.cwd = LOGIN_FOLDER


class PlainHandler(CommandLog, FTPHandler):
    pass


class ProtectedDataHandler(TLS_DTPHandler):
    # The data connection must be read while its handshake runs, or the handshake of a
    # protected transfer never completes (pyftpdlib 1.5.7 with libcurl 7.88).
    def readable(self):
        return self._ssl_accepting or super().readable()


class ProtectedHandler(CommandLog, TLS_FTPHandler):
    dtp_handler = ProtectedDataHandler
    tls_control_required = True
    tls_data_required = True


def main():
    if len(sys.argv) not in (5, 7):
        sys.exit(__doc__)
    root, user, password, log = sys.argv[1:5]
    logging.basicConfig(filename=log, level=logging.INFO, format='%(message)s')
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm='elradfmwMT')
    if len(sys.argv) == 7:
        handler = ProtectedHandler
        handler.certfile = sys.argv[5]
        handler.keyfile = sys.argv[6]
    else:
        handler = PlainHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    server = FTPServer(('127.0.0.1', 0), handler)
    print('PORT %d' % server.socket.getsockname()[1], flush=True)
    # The test holds the other end of stdin: when it ends, even by a crash, so does the server,
    # which would otherwise hold the test's output open.
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    server.serve_forever()


if __name__ == '__main__':
    main()
