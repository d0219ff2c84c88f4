"""Finds, measures and closes a top-level window by its title, as a window manager would.

    x11_window.py wait TITLE SECONDS   prints "x y width height" once the window is mapped
    x11_window.py close TITLE          asks it to close (WM_DELETE_WINDOW), like a click on a close box
    x11_window.py maximised TITLE      exit status 0 when the window manager shows it maximised both ways
    x11_window.py managed              exit status 0 when a window manager runs on the screen
    x11_window.py click TITLE X Y      a left click at X, Y inside the window (points from its top-left)
    x11_window.py keys TITLE KEY...    presses keys as a player would: a letter or word types it, "ctrl+k",
                                       "shift+semicolon" (a colon), "Return", "Escape", "Down" and other keysym
                                       names press that key
    x11_window.py drop TITLE PATH...   drops the files on the window's middle as a file manager would
                                       (the XDND protocol, offering text/uri-list)
    x11_window.py drag TITLE SECONDS PATH...
                                       holds the files over the window's middle for SECONDS (or until
                                       the signal USR1 comes), then takes them away without dropping
    x11_window.py spot TITLE RRGGBB LENGTH
                                       prints "x y", the middle of the topmost row of at least LENGTH
                                       pixels in that colour (each channel within 6), inside the window
    x11_window.py dpi DOTS             sets the desktop's text resolution (Xft.dpi; 96 is 100 %), read by
                                       programs as they connect
"""
import os
import signal
import sys
import time
import urllib.parse

from Xlib import X, XK, display
from Xlib.ext import xtest
from Xlib.protocol import event


def press(d, keysym_name, ctrl=False, shift=False):
    code = d.keysym_to_keycode(XK.string_to_keysym(keysym_name))
    if not code:
        raise SystemExit(f"no key for {keysym_name!r}")
    held = [d.keysym_to_keycode(XK.string_to_keysym(name))
            for name, on in (("Control_L", ctrl), ("Shift_L", shift)) if on]
    for modifier in held:
        xtest.fake_input(d, X.KeyPress, modifier)
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    for modifier in reversed(held):
        xtest.fake_input(d, X.KeyRelease, modifier)
    d.sync()
    time.sleep(0.08)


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


class DragSource:
    """A file manager's side of a drag of files over the window's middle (the XDND protocol, offering
    text/uri-list); it hands the list over whenever the window asks for it."""

    def __init__(self, d, window, paths):
        self.d, self.window = d, window
        self.atom = d.intern_atom
        root = d.screen().root
        self.source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.uri_list = self.atom("text/uri-list")
        self.source.set_selection_owner(self.atom("XdndSelection"), X.CurrentTime)
        self.listing = "".join("file://" + urllib.parse.quote(os.path.abspath(p)) + "\r\n" for p in paths).encode()
        g = window.get_geometry()
        origin = window.translate_coords(root, 0, 0)
        self.x, self.y = -origin.x + g.width // 2, -origin.y + g.height // 2
        self.released = False

    def send(self, name, values):
        self.window.send_event(event.ClientMessage(window=self.window, client_type=self.atom(name), data=(32, values)))
        self.d.flush()

    def serve(self, seconds, until=None):
        """Answers the window for `seconds`; returns the message named `until` once it comes. Without
        `until`, a USR1 signal ends the wait early."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and (until or not self.released):
            while self.d.pending_events():
                e = self.d.next_event()
                if e.type == X.SelectionRequest:
                    e.requestor.change_property(e.property, e.target, 8, self.listing)
                    e.requestor.send_event(event.SelectionNotify(
                        time=e.time, requestor=e.requestor, selection=e.selection, target=e.target,
                        property=e.property))
                    self.d.flush()
                elif until and e.type == X.ClientMessage and e.client_type == self.atom(until):
                    return e
            time.sleep(0.02)
        if until:
            raise SystemExit(f"the window did not answer {until}")
        return None

    def enter(self):
        """Enter and one position; fails unless the window says it takes the files."""
        self.send("XdndEnter", [self.source.id, 5 << 24, self.uri_list, 0, 0])
        self.send("XdndPosition", [self.source.id, 0, (self.x << 16) | self.y, X.CurrentTime,
                                   self.atom("XdndActionCopy")])
        status = self.serve(60, "XdndStatus")
        if not status.data[1][1] & 1:
            raise SystemExit("the window does not take the files")


def drop(d, window, paths):
    """Enter, position, drop; hands over the list when asked and waits for the window to finish."""
    source = DragSource(d, window, paths)
    source.enter()
    source.send("XdndDrop", [source.source.id, 0, X.CurrentTime, 0, 0])
    source.serve(60, "XdndFinished")
    return 0


def drag(d, window, paths, seconds):
    """Enter and position, hold the files over the window for `seconds`, then leave without dropping."""
    source = DragSource(d, window, paths)
    signal.signal(signal.SIGUSR1, lambda *_: setattr(source, "released", True))
    source.enter()
    source.serve(seconds)
    source.send("XdndLeave", [source.source.id, 0, 0, 0, 0])
    d.sync()
    return 0


def spot(d, window, colour, length):
    root = d.screen().root
    g = window.get_geometry()
    origin = window.translate_coords(root, 0, 0)
    left, top = -origin.x, -origin.y
    want = (int(colour[0:2], 16), int(colour[2:4], 16), int(colour[4:6], 16))
    pixels = root.get_image(left, top, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
    for y in range(g.height):
        run = 0
        for x in range(g.width):
            at = 4 * (y * g.width + x)
            b, gr, r = pixels[at], pixels[at + 1], pixels[at + 2]
            if abs(r - want[0]) <= 6 and abs(gr - want[1]) <= 6 and abs(b - want[2]) <= 6:
                run += 1
                if run >= length:
                    # The run's end is not known yet: walk on to it.
                    end = x
                    while end + 1 < g.width:
                        at = 4 * (y * g.width + end + 1)
                        if abs(pixels[at + 2] - want[0]) > 6 or abs(pixels[at + 1] - want[1]) > 6 \
                                or abs(pixels[at] - want[2]) > 6:
                            break
                        end += 1
                    print((x - run + 1 + end) // 2, y + 8)
                    return 0
            else:
                run = 0
    return 1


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
    if command == "scroll":
        # scroll TITLE X Y N: the wheel turned N notches down (negative: up) with the pointer at X, Y.
        window = find(d, title)
        if window is None:
            print(f"no window called {title!r}", file=sys.stderr)
            return 1
        origin = window.translate_coords(d.screen().root, 0, 0)
        xtest.fake_input(d, X.MotionNotify, x=-origin.x + int(sys.argv[3]), y=-origin.y + int(sys.argv[4]))
        d.sync()
        notches = int(sys.argv[5])
        button = 5 if notches > 0 else 4
        for _ in range(abs(notches)):
            time.sleep(0.05)
            xtest.fake_input(d, X.ButtonPress, button)
            xtest.fake_input(d, X.ButtonRelease, button)
            d.sync()
        return 0
    if command in ("click", "keys"):
        window = find(d, title)
        if window is None:
            print(f"no window called {title!r}", file=sys.stderr)
            return 1
        origin = window.translate_coords(d.screen().root, 0, 0)
        if command == "click":
            xtest.fake_input(d, X.MotionNotify, x=-origin.x + int(sys.argv[3]), y=-origin.y + int(sys.argv[4]))
            d.sync()
            time.sleep(0.15)
            xtest.fake_input(d, X.ButtonPress, 1)
            d.sync()
            time.sleep(0.05)
            xtest.fake_input(d, X.ButtonRelease, 1)
            d.sync()
            return 0
        # Keys go to the window under the pointer's focus: put the pointer on the window first.
        xtest.fake_input(d, X.MotionNotify, x=-origin.x + 400, y=-origin.y + 300)
        d.sync()
        for key in sys.argv[3:]:
            if key.startswith("ctrl+"):
                press(d, key[5:], ctrl=True)
            elif key.startswith("shift+"):
                press(d, key[6:], shift=True)
            elif len(key) > 1 and XK.string_to_keysym(key):
                press(d, key)
            else:
                for c in key:
                    press(d, "space" if c == " " else c)
        return 0
    if command == "spot":
        window = find(d, title)
        if window is None:
            print(f"no window called {title!r}", file=sys.stderr)
            return 1
        return spot(d, window, sys.argv[3], int(sys.argv[4]))
    if command == "drop":
        window = find(d, title)
        if window is None:
            print(f"no window called {title!r}", file=sys.stderr)
            return 1
        return drop(d, window, sys.argv[3:])
    if command == "drag":
        window = find(d, title)
        if window is None:
            print(f"no window called {title!r}", file=sys.stderr)
            return 1
        return drag(d, window, sys.argv[4:], float(sys.argv[3]))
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
