"""A test FTP server on 127.0.0.1 for the update check's tests.

ftp_server.py ROOT USER PASSWORD   serves ROOT to that one user
ftp_server.py --silent             accepts connections and never answers

Prints the port it listens on as its first line, then serves until it is killed.
"""
import socket
import sys


def silent():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)  # kept open, never answered


def serve(root, user, password):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    handler.auth_failed_timeout = 0  # a refused login answers at once
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    import logging

    logging.disable(logging.CRITICAL)
    if sys.argv[1:] == ["--silent"]:
        silent()
    else:
        serve(*sys.argv[1:4])
