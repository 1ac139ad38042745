"""What Win32 shows of the visible top-level windows in a prefix, read by
window_reader.exe (built with the stand-in): classes, texts, styles, screen
rectangles, focus and each window's controls. Under Wine a window's screen
coordinates are the X root window's."""
import json
from dataclasses import dataclass

from harness.desktop.x11 import Rect

from .install import WINDOW_READER_ENV, file_from_env

SS_ICON = 0x3
SS_NOPREFIX = 0x80
SW_SHOWMAXIMIZED = 3
WS_CAPTION = 0x00C00000
WS_THICKFRAME = 0x00040000
WS_CLIPCHILDREN = 0x02000000
IDCLOSE = 8


@dataclass(frozen=True)
class Control:
    hwnd: int
    cls: str
    text: str
    style: int
    id: int
    visible: bool
    enabled: bool
    rect: Rect
    parent: int


@dataclass(frozen=True)
class Window:
    hwnd: int
    cls: str
    text: str
    style: int
    pid: int          # Win32's process id, not the Unix one
    owner: int
    x11: int          # the X window that shows it
    show: int         # GetWindowPlacement's showCmd
    normal: Rect      # the restored placement (workspace coordinates)
    client: Rect      # the client area on the screen
    rect: Rect
    focus: int        # the control with the keyboard in its thread
    default_id: int | None  # dialogs: DM_GETDEFID, -1 for none
    children: tuple

    def controls(self, cls=None):
        return [c for c in self.children if cls is None or c.cls == cls]


def _rect(value):
    return Rect(value["x"], value["y"], value["width"], value["height"])


def _window(value):
    children = tuple(Control(c["hwnd"], c["class"], c["text"], c["style"], c["id"], c["visible"],
                             c["enabled"], _rect(c["rect"]), c["parent"])
                     for c in value["children"])
    return Window(value["hwnd"], value["class"], value["text"], value["style"], value["pid"],
                  value["owner"], value["x11"], value["show"], _rect(value["normal"]),
                  _rect(value["client"]), _rect(value["rect"]), value.get("focus", 0),
                  value.get("default_id"), children)


def windows(prefix):
    """Every visible top-level window in the prefix, in Z order (top first)."""
    return [_window(w) for w in json.loads(prefix.run([file_from_env(WINDOW_READER_ENV)]))]


def window_of(prefix, x11_window):
    """The Win32 window that X window `x11_window` shows, or None."""
    return next((w for w in windows(prefix) if w.x11 == x11_window), None)
