"""What the window manager and a user see of the client's windows, via python-xlib.

Also sends the requests a user makes through the window manager: restore
from maximized, minimize, resize, close (as the title-bar button does), and
opens plain windows of its own for a client's window to be raised over.
"""
import select
from dataclasses import dataclass

from Xlib import X, Xatom, Xutil, display as xdisplay, error as xerror
from Xlib.protocol import event

from ..waiting import wait_until

_EVENT_SLICE = 0.05  # re-check at least this often while waiting for X events


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    @property
    def centre(self):
        return (self.x + self.width / 2, self.y + self.height / 2)


@dataclass(frozen=True)
class Icon:
    width: int
    height: int
    argb: tuple  # row-major 0xAARRGGBB values

    def alpha(self, x, y):
        return self.argb[y * self.width + x] >> 24


class X11:
    """A connection to one display; use as a context manager."""

    def __init__(self, display_name):
        self.display = xdisplay.Display(display_name)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.PropertyChangeMask | X.SubstructureNotifyMask)
        self.display.sync()

    def __enter__(self):
        return self

    def __exit__(self, *_exc):
        self.close()

    def close(self):
        self.display.close()

    def atom(self, name):
        return self.display.intern_atom(name)

    def _window(self, window_id):
        return self.display.create_resource_object("window", window_id)

    def _property(self, window_id, name, kind=X.AnyPropertyType):
        try:
            prop = self._window(window_id).get_full_property(self.atom(name), kind)
        except xerror.BadWindow:
            return None
        return None if prop is None else prop.value

    # --- waiting -----------------------------------------------------------

    def wait_for(self, predicate, timeout, what, unless=None):
        """Like waiting.wait_until, but wakes on X events on the root window."""
        return wait_until(predicate, timeout, what, interval=_EVENT_SLICE, unless=unless,
                          pause=self._drain_events)

    def _drain_events(self, timeout):
        if not self.display.pending_events():
            select.select([self.display.fileno()], [], [], timeout)
        while self.display.pending_events():
            self.display.next_event()

    def wait_for_client_window(self, pid, timeout, unless=None, title=None, exclude=(),
                               what=None):
        """A viewable managed window (id) of process `pid` not in `exclude`, with that
        title if given, once it exists. `what` names it in a timeout."""
        def viewable():
            for window_id in self.client_windows():
                if (window_id not in exclude and self.pid_of(window_id) == pid
                        and self.is_viewable(window_id)
                        and (title is None or self.title(window_id) == title)):
                    return window_id
            return None
        return self.wait_for(viewable, timeout, what or f"a viewable window of pid {pid}", unless)

    # --- reading -----------------------------------------------------------

    def client_windows(self):
        """Managed top-level windows (_NET_CLIENT_LIST), in mapping order."""
        value = self._property(self.root.id, "_NET_CLIENT_LIST")
        return list(value) if value is not None else []

    def pid_of(self, window_id):
        value = self._property(window_id, "_NET_WM_PID", Xatom.CARDINAL)
        return int(value[0]) if value is not None and len(value) else None

    def is_viewable(self, window_id):
        try:
            return self._window(window_id).get_attributes().map_state == X.IsViewable
        except xerror.BadWindow:
            return False

    def title(self, window_id):
        value = self._property(window_id, "_NET_WM_NAME", self.atom("UTF8_STRING"))
        return None if value is None else bytes(value).decode("utf-8")

    def legacy_title(self, window_id):
        """WM_NAME, for tools that ignore _NET_WM_NAME."""
        value = self._property(window_id, "WM_NAME")
        if value is None:
            return None
        return value.decode("latin-1") if isinstance(value, bytes) else str(value)

    def wm_class(self, window_id):
        """WM_CLASS as (instance, class), or None."""
        try:
            return self._window(window_id).get_wm_class()
        except xerror.BadWindow:
            return None

    def icons(self, window_id):
        """Every image in _NET_WM_ICON, plus how many CARDINALs the property holds."""
        value = self._property(window_id, "_NET_WM_ICON", Xatom.CARDINAL)
        data = [int(v) & 0xFFFFFFFF for v in (value if value is not None else [])]
        icons, at = [], 0
        while at + 2 <= len(data):
            width, height = data[at], data[at + 1]
            pixels = tuple(data[at + 2: at + 2 + width * height])
            icons.append(Icon(width, height, pixels))
            at += 2 + width * height
        return icons, len(data)

    def wm_state(self, window_id):
        """Names of the atoms in _NET_WM_STATE."""
        value = self._property(window_id, "_NET_WM_STATE", Xatom.ATOM)
        return {self.display.get_atom_name(a) for a in (value if value is not None else [])}

    def transient_for(self, window_id):
        """The window this one belongs to (WM_TRANSIENT_FOR), or None."""
        value = self._property(window_id, "WM_TRANSIENT_FOR", Xatom.WINDOW)
        return int(value[0]) if value is not None and len(value) else None

    def active_window(self):
        """The window with keyboard focus as the window manager reports it, or None."""
        value = self._property(self.root.id, "_NET_ACTIVE_WINDOW", Xatom.WINDOW)
        return int(value[0]) if value is not None and len(value) and value[0] else None

    def stacking(self):
        """Managed windows from bottom to top (_NET_CLIENT_LIST_STACKING)."""
        value = self._property(self.root.id, "_NET_CLIENT_LIST_STACKING")
        return list(value) if value is not None else []

    def is_maximized(self, window_id):
        return {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= \
            self.wm_state(window_id)

    def normal_hints(self, window_id):
        """WM_NORMAL_HINTS as python-xlib parses it (flags, min_width, ...)."""
        return self._window(window_id).get_wm_normal_hints()

    def min_size(self, window_id):
        hints = self.normal_hints(window_id)
        if hints is None or not hints.flags & Xutil.PMinSize:
            return None
        return (hints.min_width, hints.min_height)

    def geometry(self, window_id) -> Rect:
        """The window's content area in root coordinates."""
        window = self._window(window_id)
        size = window.get_geometry()
        origin = self.root.translate_coords(window, 0, 0)
        return Rect(origin.x, origin.y, size.width, size.height)

    def frame_extents(self, window_id):
        """(left, right, top, bottom) decoration sizes the window manager added."""
        value = self._property(window_id, "_NET_FRAME_EXTENTS", Xatom.CARDINAL)
        return tuple(int(v) for v in value) if value is not None else (0, 0, 0, 0)

    def work_area(self) -> Rect | None:
        """What the window manager leaves for windows (_NET_WORKAREA of the first desktop)."""
        value = self._property(self.root.id, "_NET_WORKAREA", Xatom.CARDINAL)
        if value is None or len(value) < 4:
            return None
        return Rect(*(int(v) for v in value[:4]))

    def screen_size(self):
        size = self.root.get_geometry()
        return (size.width, size.height)

    def pixels(self, window_id, rect: Rect):
        """(r, g, b) tuples of a region of the window, row by row."""
        image = self._window(window_id).get_image(rect.x, rect.y, rect.width, rect.height,
                                                  X.ZPixmap, 0xFFFFFFFF)
        data = image.data  # 32 bits per pixel, blue first
        return [(data[i + 2], data[i + 1], data[i]) for i in range(0, len(data), 4)]

    # --- requests, as a user makes them through the window manager ----------

    def _ask_window_manager(self, window_id, message, values):
        # sync, not flush: a request still queued when the connection closes is lost.
        data = (list(values) + [0] * 5)[:5]
        request = event.ClientMessage(window=self._window(window_id),
                                      client_type=self.atom(message), data=(32, data))
        self.root.send_event(request, event_mask=X.SubstructureRedirectMask |
                             X.SubstructureNotifyMask)
        self.display.sync()

    def set_maximized(self, window_id, maximized):
        action = 1 if maximized else 0  # _NET_WM_STATE_ADD / _REMOVE
        self._ask_window_manager(window_id, "_NET_WM_STATE", [
            action, self.atom("_NET_WM_STATE_MAXIMIZED_VERT"),
            self.atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2])

    def activate(self, window_id):
        """What clicking a window does: raise it and give it the keyboard."""
        self._ask_window_manager(window_id, "_NET_ACTIVE_WINDOW", [2, X.CurrentTime, 0])

    def iconify(self, window_id):
        """What the title bar's minimize button does (ICCCM WM_CHANGE_STATE)."""
        self._ask_window_manager(window_id, "WM_CHANGE_STATE", [Xutil.IconicState])

    def open_window(self, title, rect: Rect):
        """Maps a plain top-level window of this connection, which takes the keyboard
        when given it; it goes when the connection closes. Returns its id."""
        window = self.root.create_window(rect.x, rect.y, rect.width, rect.height, 0,
                                         self.display.screen().root_depth,
                                         background_pixel=self.display.screen().white_pixel)
        window.set_wm_name(title)
        window.set_wm_class("e2e-cover", "E2eCover")
        window.set_wm_hints(flags=Xutil.InputHint, input=1)
        window.map()
        self.display.sync()
        return window.id

    def request_close(self, window_id):
        """What the title bar's close button does: the WM asks the client to close."""
        self._ask_window_manager(window_id, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2])

    def request_size(self, window_id, width, height):
        """An ordinary resize request, which the WM constrains by the size hints."""
        self._window(window_id).configure(width=width, height=height)
        self.display.sync()
