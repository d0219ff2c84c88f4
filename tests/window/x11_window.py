"""Finds, measures and closes a top-level window by its title, as a window manager would.

    x11_window.py wait TITLE SECONDS   prints "x y width height" once the window is mapped
    x11_window.py close TITLE          asks it to close (WM_DELETE_WINDOW), like a click on a close box
    x11_window.py maximised TITLE      exit status 0 when the window manager shows it maximised both ways
    x11_window.py managed              exit status 0 when a window manager runs on the screen
    x11_window.py dpi DOTS             sets the desktop's text resolution (Xft.dpi; 96 is 100 %), read by
                                       programs as they connect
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
    command = sys.argv[1]
    if command == "dpi":
        root = d.screen().root
        root.change_property(d.intern_atom("RESOURCE_MANAGER"), d.intern_atom("STRING"), 8,
                             f"Xft.dpi:\t{int(sys.argv[2])}\n".encode())
        d.sync()
        return 0
    if command == "managed":
        check = d.screen().root.get_full_property(d.intern_atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType)
        return 0 if check and len(check.value) > 0 else 1
    title = sys.argv[2]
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
    if command == "maximised":
        window = find(d, title)
        if window is None:
            print(f"no window called {title!r}", file=sys.stderr)
            return 1
        state = window.get_full_property(d.intern_atom("_NET_WM_STATE"), X.AnyPropertyType)
        atoms = set(state.value) if state else set()
        wanted = {d.intern_atom("_NET_WM_STATE_MAXIMIZED_VERT"), d.intern_atom("_NET_WM_STATE_MAXIMIZED_HORZ")}
        return 0 if wanted <= atoms else 1
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main())
