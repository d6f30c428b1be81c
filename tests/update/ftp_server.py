"""A test FTP server on 127.0.0.1 for the update check's tests.

ftp_server.py ROOT USER PASSWORD   serves ROOT to that one user
ftp_server.py --silent             accepts connections and never answers
ftp_server.py --trickle SIZE       logs anyone in, says every file has SIZE bytes and sends
                                   a byte at a time, a few bytes a second, without end
ftp_server.py --flood SIZE         the same, sending bytes as fast as they are taken

Prints the port it listens on as its first line, then serves until it is killed.
"""
import socket
import sys
import threading
import time


def silent():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)  # kept open, never answered


def endless(mode, size):
    listener = socket.create_server(("127.0.0.1", 0))
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=session, args=(connection, mode, size), daemon=True).start()


def session(connection, mode, size):
    """One client's control connection: the few commands a download sends."""

    def reply(text):
        connection.sendall((text + "\r\n").encode())

    passive = None
    reply("220 ready")
    for line in connection.makefile("rb"):
        command, _, _ = line.decode("latin-1").strip().partition(" ")
        command = command.upper()
        if command in ("EPSV", "PASV"):
            passive = socket.create_server(("127.0.0.1", 0))
            port = passive.getsockname()[1]
            if command == "EPSV":
                reply(f"229 Entering Extended Passive Mode (|||{port}|)")
            else:
                reply(f"227 Entering Passive Mode (127,0,0,1,{port // 256},{port % 256})")
        elif command == "RETR" and passive is not None:
            data, _ = passive.accept()
            reply("150 Sending")
            try:
                while True:
                    if mode == "--trickle":
                        data.sendall(b"0")
                        time.sleep(0.25)
                    else:
                        data.sendall(b"0" * 65536)
            except OSError:
                pass  # the client gave up
            data.close()
            connection.close()
            return
        elif command == "QUIT":
            reply("221 Goodbye")
            break
        else:
            reply(
                {
                    "USER": "331 Password required",
                    "PASS": "230 Logged in",
                    "PWD": '257 "/"',
                    "CWD": "250 Folder entered",
                    "TYPE": "200 Type set",
                    "SIZE": f"213 {size}",
                    "REST": "350 Restarting at 0",
                }.get(command, "502 Not implemented")
            )
    connection.close()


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
    elif sys.argv[1] in ("--trickle", "--flood"):
        endless(sys.argv[1], int(sys.argv[2]))
    else:
        serve(*sys.argv[1:4])
