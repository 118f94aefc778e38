#!/usr/bin/env python3
"""Counts what a screen reader hears from the window, over AT-SPI.

  atspi-events.py PID SECONDS   waits for the application of PID, prints "ready", then counts the
                                object events it sends for SECONDS and prints their number
"""
import sys
import time

import pyatspi
from gi.repository import GLib


def main(argv):
    pid, seconds = int(argv[1]), float(argv[2])
    deadline = time.monotonic() + 30
    while not any(app is not None and app.get_process_id() == pid for app in pyatspi.Registry.getDesktop(0)):
        if time.monotonic() > deadline:
            print('no application')
            return 1
        time.sleep(0.2)
    heard = 0

    def count(event):
        nonlocal heard
        try:
            if event.host_application.get_process_id() == pid:
                heard += 1
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(count, 'object')
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
    print('ready', flush=True)
    pyatspi.Registry.start()
    print(heard, flush=True)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
