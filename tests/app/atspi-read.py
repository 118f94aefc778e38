#!/usr/bin/env python3
"""Reads the window as a screen reader does, over AT-SPI, and prints what it finds.

  atspi-read.py PID SECONDS   prints, for the application of PID, a line per node of interest:
                              "heading NAME", "scrollbar NAME", "button NAME enabled|disabled",
                              "label-empty" for a label with nothing to say; then "end"
"""
import sys
import time

import pyatspi


def application(pid, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.childCount):
        try:
            yield from walk(node.getChildAtIndex(i), depth + 1)
        except Exception:
            pass


def main(argv):
    app = application(int(argv[1]), float(argv[2]))
    if app is None:
        print('no application')
        return 1
    for node in walk(app):
        role = node.getRole()
        states = node.getState()
        showing = states.contains(pyatspi.STATE_SHOWING)
        name = node.name or ''
        if role == pyatspi.ROLE_HEADING and showing:
            print('heading', name)
        elif role == pyatspi.ROLE_SCROLL_BAR and showing:
            print('scrollbar', name)
        elif role == pyatspi.ROLE_PUSH_BUTTON and showing:
            print('button', name, 'enabled' if states.contains(pyatspi.STATE_ENABLED) else 'disabled')
        elif role in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC) and not name:
            print('label-empty')
    print('end')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
