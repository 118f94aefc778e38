#!/usr/bin/env python3
"""Drives top-level windows of an X display from outside, as a user would.

  xdrive.py wait TITLE [SECONDS [PID]]
                                   prints the id of the first mapped window named TITLE (of PID, where
                                   given: a window of a process that just ended may linger a moment)
  xdrive.py count-mapped PID       prints how many mapped top-level windows PID shows
  xdrive.py roles PID              prints the window role (WM_WINDOW_ROLE, or -) of each mapped
                                   top-level window PID shows, a line each
  xdrive.py click WINDOW X Y       a real left click (XTest) at X,Y inside the window
  xdrive.py close WINDOW           asks the window to close (WM_DELETE_WINDOW), as a window manager does
  xdrive.py png WINDOW FILE         writes what the window shows to FILE as a PNG image
  xdrive.py demands-attention WINDOW SECONDS
                                   prints "ready", then waits for the window to ask the window manager for
                                   attention (_NET_WM_STATE_DEMANDS_ATTENTION); fails once the time is up
  xdrive.py key WINDOW KEY [X Y]   a real key press and release (XTest), the pointer resting inside the window
                                   (at X,Y when given); KEY may be a chord such as Alt_L+f, held in that order
  xdrive.py size WINDOW            prints the window's width and height
  xdrive.py workarea W H           has the screen leave W x H to windows from its top left, as a desktop with a
                                   panel at the bottom says (_NET_WORKAREA); prints "set", then stays connected
                                   until the screen goes, as Xvfb forgets it all when its last client leaves
  xdrive.py picture WINDOW [OLD]   prints a digest of what the window shows, once it holds still and
                                   (given OLD) differs from OLD; prints the last one seen after 5 seconds
"""
import hashlib
import struct
import sys
import time
import zlib

from Xlib import X, XK, Xatom, display, protocol
from Xlib.ext import xtest


def top_levels(d):
    for window in d.screen().root.query_tree().children:
        try:
            if window.get_attributes().map_state == X.IsViewable:
                yield window
        except Exception:
            pass


def name_of(d, window):
    try:
        prop = window.get_full_property(d.intern_atom('_NET_WM_NAME'), d.intern_atom('UTF8_STRING'))
        if prop:
            return prop.value.decode('utf-8', 'replace')
        return window.get_wm_name() or ''
    except Exception:
        return ''


def pid_of(d, window):
    try:
        prop = window.get_full_property(d.intern_atom('_NET_WM_PID'), X.AnyPropertyType)
        return prop.value[0] if prop else None
    except Exception:
        return None


def main(argv):
    d = display.Display()
    command = argv[1]
    if command == 'wait':
        deadline = time.monotonic() + (float(argv[3]) if len(argv) > 3 else 20)
        while time.monotonic() < deadline:
            for window in top_levels(d):
                if name_of(d, window) == argv[2] and (len(argv) < 5 or pid_of(d, window) == int(argv[4])):
                    print(window.id)
                    return 0
            time.sleep(0.1)
        return 1
    if command == 'count-mapped':
        print(sum(1 for window in top_levels(d) if pid_of(d, window) == int(argv[2])))
        return 0
    if command == 'roles':
        for window in top_levels(d):
            if pid_of(d, window) == int(argv[2]):
                role = window.get_full_property(d.intern_atom('WM_WINDOW_ROLE'), X.AnyPropertyType)
                print(role.value.decode('utf-8', 'replace') if role else '-')
        return 0
    if command == 'demands-attention':
        # What the application sends the window manager reaches whoever watches the root window.
        root = d.screen().root
        root.change_attributes(event_mask=X.StructureNotifyMask)
        state = d.intern_atom('_NET_WM_STATE')
        attention = d.intern_atom('_NET_WM_STATE_DEMANDS_ATTENTION')
        d.sync()
        print('ready', flush=True)
        deadline = time.monotonic() + float(argv[3])
        while time.monotonic() < deadline:
            while d.pending_events():
                event = d.next_event()
                if (event.type == X.ClientMessage and event.client_type == state and event.window.id == int(argv[2])
                        and event.data[1][0] == 1 and attention in event.data[1][1:3]):
                    return 0
            time.sleep(0.02)
        return 1
    if command == 'workarea':
        root = d.screen().root
        atom = d.intern_atom('_NET_WORKAREA')
        root.change_property(d.intern_atom('_NET_SUPPORTED'), Xatom.ATOM, 32, [atom])
        root.change_property(atom, Xatom.CARDINAL, 32, [0, 0, int(argv[2]), int(argv[3])])
        d.sync()
        print('set', flush=True)
        try:
            while True:
                d.next_event()
        except Exception:
            return 0
    window = d.create_resource_object('window', int(argv[2]))
    if command == 'click':
        at = d.screen().root.translate_coords(window, int(argv[3]), int(argv[4]))
        xtest.fake_input(d, X.MotionNotify, x=at.x, y=at.y)
        d.sync()
        time.sleep(0.1)
        xtest.fake_input(d, X.ButtonPress, 1)
        d.sync()
        time.sleep(0.05)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()
        return 0
    if command == 'key':
        # Without a window manager the keyboard follows the pointer.
        geometry = window.get_geometry()
        x, y = (int(argv[4]), int(argv[5])) if len(argv) > 5 else (geometry.width // 2, geometry.height - 2)
        at = d.screen().root.translate_coords(window, x, y)
        xtest.fake_input(d, X.MotionNotify, x=at.x, y=at.y)
        codes = [d.keysym_to_keycode(XK.string_to_keysym(name)) for name in argv[3].split('+')]
        for code in codes:
            xtest.fake_input(d, X.KeyPress, code)
            d.sync()
            time.sleep(0.02)
        for code in reversed(codes):
            xtest.fake_input(d, X.KeyRelease, code)
            d.sync()
        return 0
    if command == 'size':
        geometry = window.get_geometry()
        print(geometry.width, geometry.height)
        return 0
    if command == 'picture':
        old = argv[3] if len(argv) > 3 else None
        geometry = window.get_geometry()

        def digest():
            image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xffffffff)
            return hashlib.sha1(image.data).hexdigest()

        deadline = time.monotonic() + 5
        last = digest()
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = digest()
            if now == last and now != old:
                break
            last = now
        print(last)
        return 0
    if command == 'png':
        geometry = window.get_geometry()
        width, height = geometry.width, geometry.height
        data = window.get_image(0, 0, width, height, X.ZPixmap, 0xffffffff).data
        rows = bytearray()
        for y in range(height):
            rows.append(0)
            line = data[y * width * 4:(y + 1) * width * 4]
            for x in range(width):
                rows += bytes((line[x * 4 + 2], line[x * 4 + 1], line[x * 4]))

        def chunk(kind, body):
            return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

        with open(argv[3], 'wb') as out:
            out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
                      + chunk(b'IDAT', zlib.compress(bytes(rows))) + chunk(b'IEND', b''))
        return 0
    if command == 'close':
        protocols = d.intern_atom('WM_PROTOCOLS')
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [d.intern_atom('WM_DELETE_WINDOW'), X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        d.sync()
        return 0
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
