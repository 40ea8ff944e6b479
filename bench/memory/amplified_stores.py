#!/usr/bin/env python3
"""Writes stores whose values repeat one large object many times, and measures the peak memory
(maximum resident set, /usr/bin/time -v) of `timeline`, `render`, `defaults read` and `doctor`
over each: bench/memory/amplified_stores.py BUILD [WORK]."""

import os
import re
import struct
import subprocess
import sys
import tempfile

SUITE = "group.toval"


def binary_list(objects, top, ref_size=1):
    """objects: encoded objects, in order; each refers to others by index."""
    body = b"bplist00"
    offsets = []
    for encoded in objects:
        offsets.append(len(body))
        body += encoded
    table_at = len(body)
    offset_size = 8
    for offset in offsets:
        body += struct.pack(">Q", offset)
    body += bytes(6) + bytes([offset_size, ref_size])
    body += struct.pack(">QQQ", len(objects), top, table_at)
    return body


def length_marker(kind, count):
    if count < 15:
        return bytes([kind << 4 | count])
    return bytes([kind << 4 | 0xF, 0x13]) + struct.pack(">Q", count)


def refs(indices, size):
    return b"".join(i.to_bytes(size, "big") for i in indices)


def shared_string(copies, megabytes):
    """widget_leave: an array of `copies` references to one string of `megabytes` MiB."""
    objects = [
        length_marker(0xD, 1) + refs([1], 1) + refs([2], 1),  # {widget_leave: array}
        length_marker(0x5, 12) + b"widget_leave",
        length_marker(0xA, copies) + refs([3] * copies, 1),
        length_marker(0x5, megabytes << 20) + b"x" * (megabytes << 20),
    ]
    return binary_list(objects, 0)


def shared_array(copies, elements):
    """widget_leave: an array of `copies` references to one array of `elements` booleans."""
    objects = [
        length_marker(0xD, 1) + refs([1], 4) + refs([2], 4),
        length_marker(0x5, 12) + b"widget_leave",
        length_marker(0xA, copies) + refs([3] * copies, 4),
        length_marker(0xA, elements) + refs([4] * elements, 4),
        b"\x09",
    ]
    return binary_list(objects, 0, 4)


def shared_values(keys, megabytes):
    """`keys` keys whose values are one string of `megabytes` MiB, and widget_att_state "in"."""
    text = keys + 3
    objects = [length_marker(0xD, keys + 1) + refs(range(1, keys + 2), 2) +
               refs([text] * keys + [keys + 2], 2)]
    objects += [length_marker(0x5, 9) + b"key%06d" % i for i in range(keys)]
    objects += [length_marker(0x5, 16) + b"widget_att_state", length_marker(0x5, 2) + b"in",
                length_marker(0x5, megabytes << 20) + b"x" * (megabytes << 20)]
    return binary_list(objects, 0, 2)


XML_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
            "<key>widget_leave</key><array>")
XML_TAIL = "</array></dict></plist>\n"


def xml_booleans(megabytes=None, count=None):
    """widget_leave: an XML array of <true/> filling `megabytes` MiB, or of `count` of them."""
    if count is None:
        count = ((megabytes << 20) - len(XML_HEAD) - len(XML_TAIL)) // 7
    return (XML_HEAD + "<true/>" * count + XML_TAIL).encode()


STORES = [
    ("binary, 64 references to one 63 MiB string", lambda: shared_string(64, 63)),
    ("binary, 8 MiB, 60 references to one array of 2 M booleans",
     lambda: shared_array(60, 2 << 20)),
    ("XML, 63 MiB of <true/> in one array", lambda: xml_booleans(63)),
    ("XML, a million tags (2^20 - 16 <true/>)", lambda: xml_booleans(count=(1 << 20) - 16)),
    ("binary, 8 MiB, 200 keys whose values are one string", lambda: shared_values(200, 8)),
]


def peak_kib(command):
    # What a listing prints is not kept: only its maker's memory is measured.
    run = subprocess.run(["/usr/bin/time", "-v"] + command, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", run.stderr)
    return run.returncode, int(peak.group(1))


def main():
    build = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp()
    exe = os.path.join(build, "bin", "toval-widgets")
    preferences = os.path.join(work, SUITE, "Library", "Preferences")
    os.makedirs(preferences, exist_ok=True)
    store = os.path.join(preferences, SUITE + ".plist")
    commands = [
        ("timeline", ["timeline"]),
        ("render", ["render", "--family", "small", "--out", os.path.join(work, "small.png")]),
        ("defaults read", ["defaults", "read", SUITE]),
        ("doctor", ["doctor"]),
    ]
    print("| store | file | " + " | ".join(f"`{name}` peak (exit)" for name, _ in commands) + " |")
    print("|---|---|" + "---|" * len(commands))
    for label, make in STORES:
        with open(store, "wb") as file:
            file.write(make())
        size = os.path.getsize(store)
        cells = []
        for _, arguments in commands:
            status, peak = peak_kib([exe, "--containers", work] + arguments)
            cells.append(f"{peak / 1024:.0f} MiB ({status})")
        print(f"| {label} | {size / 2**20:.1f} MiB | " + " | ".join(cells) + " |")
    os.remove(store)


if __name__ == "__main__":
    main()
