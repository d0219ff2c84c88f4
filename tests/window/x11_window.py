"""Finds, measures and closes a top-level window by its title, as a window manager would.

    x11_window.py wait TITLE SECONDS   prints "x y width height" once the window is mapped
    x11_window.py close TITLE          asks it to close (WM_DELETE_WINDOW), like a click on a close box
"""
import sys
import time

from Xlib import X, display
from Xlib.protocol import event


def find(d, title):
    pending = [d.screen().root]
    while pending:
        window = pending.pop()
        try:
            name = window.get_wm_name()
            attrs = window.get_attributes()
        except Exception:
            continue
        if name == title and attrs.map_state == X.IsViewable:
            return window
        try:
            pending.extend(window.query_tree().children)
        except Exception:
            pass
    return None


def main():
    d = display.Display()
    command, title = sys.argv[1], sys.argv[2]
    if command == "wait":
        deadline = time.monotonic() + float(sys.argv[3])
        while time.monotonic() < deadline:
            window = find(d, title)
            if window is not None:
                g = window.get_geometry()
                origin = window.translate_coords(d.screen().root, 0, 0)
                print(-origin.x, -origin.y, g.width, g.height)
                return 0
            time.sleep(0.05)
        print(f"no window called {title!r} appeared", file=sys.stderr)
        return 1
    if command == "close":
        window = find(d, title)
        if window is None:
            print(f"no window called {title!r}", file=sys.stderr)
            return 1
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        message = event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message)
        # A round trip, so the server has taken the message before this client goes.
        d.sync()
        return 0
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main())
