#!/usr/bin/env python3
"""Writes the example app-group containers and Live Activity state records.

Each scenario folder under scenarios/ is a containers root holding the suite "group.toval", as the
host app leaves it; containers/ is the store the demo treats as the current one. The stores are
binary property lists written by Python's standard plistlib, the same format the phone writes.
Run it again after changing a scenario; the files it writes are committed.
"""

import json
import pathlib
import plistlib
import shutil

HERE = pathlib.Path(__file__).resolve().parent
SUITE = "group.toval"

SCENARIOS = {
    # An empty store: the user has not signed in to the app on this phone.
    "signed-out": {},
    "not-checked-in": {"widget_leave": 21, "widget_att_state": "none"},
    "at-work": {"widget_leave": 18, "widget_att_state": "in", "widget_att_time": "08:02"},
    "day-complete": {"widget_leave": 18, "widget_att_state": "done", "widget_att_time": "16:05"},
    "no-leave-balance": {"widget_att_state": "in", "widget_att_time": "07:45"},
    "negative-balance": {"widget_leave": -2, "widget_att_state": "none"},
    "long-time-text": {
        "widget_leave": 1250,
        "widget_att_state": "in",
        "widget_att_time": "08:02 صباحًا بتوقيت الرياض",
    },
}

CURRENT = {"widget_leave": 12, "widget_att_state": "in", "widget_att_time": "08:30"}

# Seconds since 2001-01-01T00:00:00Z, as the app's encoder writes a date.
REFERENCE = 978307200
CHECK_IN_0530_UTC = 1797571800 - REFERENCE  # 2026-12-18T05:30:00Z

STATES = {
    "at-work.json": {"checkInDate": CHECK_IN_0530_UTC},
    "fractional-seconds.json": {"checkInDate": CHECK_IN_0530_UTC + 0.25},
    "extra-keys.json": {"checkInDate": CHECK_IN_0530_UTC, "shift": "morning", "v": 2},
    "missing-check-in.json": {"checkIn": CHECK_IN_0530_UTC},
    "check-in-as-text.json": {"checkInDate": "2026-12-18T05:30:00Z"},
}


def write_store(root: pathlib.Path, values: dict) -> None:
    preferences = root / SUITE / "Library" / "Preferences"
    preferences.mkdir(parents=True, exist_ok=True)
    with open(preferences / f"{SUITE}.plist", "wb") as out:
        plistlib.dump(values, out, fmt=plistlib.FMT_BINARY, sort_keys=True)


def main() -> None:
    for folder in ("scenarios", "containers", "states"):
        shutil.rmtree(HERE / folder, ignore_errors=True)
    for name, values in SCENARIOS.items():
        write_store(HERE / "scenarios" / name, values)
    write_store(HERE / "containers", CURRENT)
    states = HERE / "states"
    states.mkdir()
    for name, record in STATES.items():
        (states / name).write_text(json.dumps(record, ensure_ascii=False) + "\n", encoding="utf-8")
    (states / "not-json.json").write_text("checkInDate: yesterday\n", encoding="utf-8")


if __name__ == "__main__":
    main()
