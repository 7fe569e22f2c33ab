#!/usr/bin/env python3
"""A loopback web server for the update checker's tests.

    UpdateTestServer.py <folder> [--lifetime SECONDS]

Serves <folder> on 127.0.0.1 at a free port, which it prints on its first
line of output. Besides plain files:
  /moved/<path>  answers 301 with a Location (QGTUpd must not follow it)
  /slow/<path>   sends the first 4 KB at once, then 1 KB every 50 ms
  /unsized/<path> sends the file without announcing its length
  /endless/<any> sends zeros without a length until the client gives up
Every request's path is printed on a line of its own, so a test can tell
what was fetched. It stops by itself after --lifetime seconds (default 120) or when its
standard input closes (the test has ended), whichever comes first.
"""

import argparse
import functools
import http.server
import os
import sys
import threading
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        print(self.path, flush=True)
        if self.path.startswith("/moved/"):
            self.send_response(301)
            self.send_header("Location", self.path[len("/moved"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path.startswith("/slow/"):
            self.send_slowly(self.path[len("/slow"):])
            return
        if self.path.startswith("/unsized/"):
            self.send_unsized(self.path[len("/unsized"):])
            return
        if self.path.startswith("/endless/"):
            self.send_endlessly()
            return
        super().do_GET()

    def send_unsized(self, path):
        file = self.translate_path(path)
        if not os.path.isfile(file):
            self.send_error(404)
            return
        with open(file, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.end_headers()  # no length: the body ends when the connection closes
        try:
            for start in range(0, len(data), 16384):
                self.wfile.write(data[start:start + 16384])
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True

    def send_endlessly(self):
        self.send_response(200)
        self.end_headers()
        block = bytes(65536)
        try:
            for _ in range(1024):  # 64 MB at most, should nobody stop it
                self.wfile.write(block)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client stopped it, as it should
        self.close_connection = True

    def send_slowly(self, path):
        file = self.translate_path(path)
        if not os.path.isfile(file):
            self.send_error(404)
            return
        with open(file, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        try:
            self.wfile.write(data[:4096])
            self.wfile.flush()
            for start in range(4096, len(data), 1024):
                time.sleep(0.05)
                self.wfile.write(data[start:start + 1024])
                self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client gave up, as the test intends


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--lifetime", type=float, default=120)
    args = parser.parse_args()

    handler = functools.partial(Handler, directory=args.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)

    def stop_when_stdin_closes():
        sys.stdin.read()
        server.shutdown()

    threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    threading.Timer(args.lifetime, server.shutdown).start()
    server.serve_forever()
    os._exit(0)


if __name__ == "__main__":
    main()
