#!/usr/bin/env python3
"""Sends a running `preview` requests that never end (a header line, a list of headers, a request
line, a chunked body, a declared length) and prints, after each, how much of it the preview read
before it answered or closed, and the preview's resident memory then and at its peak (VmRSS and
VmHWM of /proc/PID/status): bench/memory/preview_floods.py BUILD [MEBIBYTES]. MEBIBYTES (256) is
what each flood offers; a preview that reads it all holds it."""

import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time


def memory(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields["VmRSS"], fields["VmHWM"]


def flood(port, head, more, most):
    """Sends head, then more over and over up to most bytes, while the server reads."""
    client = socket.create_connection(("127.0.0.1", port))
    client.sendall(head.encode())
    client.setblocking(False)
    more = more.encode()
    sent, answer = 0, b""
    deadline = time.time() + 120
    while time.time() < deadline:
        readable, writable, _ = select.select([client], [client] if sent < most else [], [], 1)
        if not readable and not writable:
            break
        if readable:
            try:
                data = client.recv(16384)
            except BlockingIOError:
                data = None
            except ConnectionResetError:
                break
            if data == b"":
                break
            if data:
                answer += data
                continue
        if writable:
            try:
                sent += client.send(more)
            except BlockingIOError:
                pass
            except (BrokenPipeError, ConnectionResetError):
                break
    client.close()
    return sent, answer.split(b"\r\n", 1)[0].decode(errors="replace") or "(no answer)"


def main():
    build = sys.argv[1]
    most = int(sys.argv[2] if len(sys.argv) > 2 else 256) << 20
    work = tempfile.mkdtemp(prefix="preview-floods-")
    root = os.path.join(work, "containers")
    source = os.path.join(os.path.dirname(__file__), "../../examples/scenarios/at-work")
    shutil.copytree(source, root)
    preview = subprocess.Popen(
        [os.path.join(build, "bin/toval-widgets"), "--containers", root, "preview", "--port", "0"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        port = int(preview.stdout.readline().decode().strip().rstrip("/").rsplit(":", 1)[1])
        host = f"Host: 127.0.0.1:{port}\r\n"
        change = "POST /api/store HTTP/1.1\r\n" + host + "Content-Type: application/json\r\n"
        floods = [
            ("an endless header line", "GET / HTTP/1.1\r\n" + host + "X-Long: ", "a" * 65536),
            ("an endless list of headers", "GET / HTTP/1.1\r\n" + host, "X-Again: and again\r\n"),
            ("an endless request line", "GET /", "a" * 65536),
            ("an endless chunked body", change + "Transfer-Encoding: chunked\r\n\r\n",
             "1000\r\n" + "x" * 4096 + "\r\n"),
            ("a declared length of 200 MB", change + "Content-Length: 200000000\r\n\r\n",
             "x" * 65536),
        ]
        rss, peak = memory(preview.pid)
        print(f"started: resident {rss}, peak {peak}")
        for label, head, more in floods:
            sent, answer = flood(port, head, more, most)
            if preview.poll() is not None:
                print(f"{label}: the preview ended ({preview.returncode})")
                return
            rss, peak = memory(preview.pid)
            print(f"{label}: {sent / 2**20:.1f} MiB taken, {answer}; resident {rss}, peak {peak}")
    finally:
        preview.terminate()
        preview.wait()
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
