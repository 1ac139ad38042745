"""Task dialogs under Wine: a "#32770" window whose message is a Static (or,
with links, a SysLink) control beside the icon, and whose buttons are
Button controls. Found and read through Win32, pressed with real input."""
import re
from dataclasses import dataclass

from harness.desktop import user_input
from harness.limits import KEY_REACTION
from harness.waiting import wait_until

from . import win32

_LINK = re.compile(r'<a\s+href="([^"]*)">(.*?)</a>', re.S)


@dataclass(frozen=True)
class TaskDialog:
    window: win32.Window

    @property
    def title(self):
        return self.window.text

    @property
    def texts(self):
        """The visible texts beside the buttons, top to bottom, as they are drawn
        (markup of links kept)."""
        shown = [c for c in self.window.controls() if c.visible and c.text
                 and c.cls in ("Static", "SysLink")]
        return [_as_drawn(c) for c in sorted(shown, key=lambda c: (c.rect.y, c.rect.x))]

    @property
    def links(self):
        """(href, label) of every link in its texts."""
        return [m.groups() for text in self.texts for m in _LINK.finditer(text)]

    @property
    def buttons(self):
        """Visible push buttons' labels, left to right."""
        shown = [c for c in self.window.controls("Button") if c.visible]
        return [c.text for c in sorted(shown, key=lambda c: (c.rect.y, c.rect.x))]

    def button(self, label=None, id=None) -> win32.Control:
        """The visible button with that label or that control id."""
        [found] = [c for c in self.window.controls("Button") if c.visible
                   and (label is None or c.text == label) and (id is None or c.id == id)]
        return found

    @property
    def default_button(self):
        """The label of the button that Enter presses."""
        found = [c.text for c in self.window.controls("Button") if c.id == self.window.default_id]
        return found[0] if found else None

    @property
    def has_icon(self):
        return any(c.cls == "Static" and c.style & 0xF == win32.SS_ICON and c.visible
                   for c in self.window.controls())


def _as_drawn(control: win32.Control):
    """A static control without SS_NOPREFIX draws '&' as a mnemonic prefix: not
    itself, but the next character underlined; '&&' draws one '&'."""
    if control.cls != "Static" or control.style & win32.SS_NOPREFIX:
        return control.text
    drawn, rest = [], control.text
    while rest:
        if rest[0] == "&":
            rest = rest[1:]
        if rest:
            drawn.append(rest[0])
            rest = rest[1:]
    return "".join(drawn)


def dialogs(prefix, title=None):
    return [TaskDialog(w) for w in win32.windows(prefix)
            if w.cls == "#32770" and (title is None or w.text == title)]


def wait_for(prefix, timeout, title=None, unless=None) -> TaskDialog:
    """The one task dialog (with that title) once it shows."""
    def found():
        shown = dialogs(prefix, title)
        assert len(shown) <= 1, f"several dialogs: {[d.title for d in shown]}"
        return shown[0] if shown else None
    return wait_until(found, timeout, f"a task dialog titled {title!r}" if title else
                      "a task dialog", interval=0.2, unless=unless)


def press(display, dialog: TaskDialog, label=None, id=None):
    """Clicks the button labelled `label` (or with control id `id`), as a user does."""
    user_input.click(display, *dialog.button(label, id).rect.centre)


def follow_link(prefix, display, dialog: TaskDialog, unless=None):
    """Activates the dialog's link from the keyboard: Tab until the link control
    has the focus, then Enter (a click would have to know where the link's
    words fall). The dialog must have the keyboard."""
    [link] = [c for c in dialog.window.controls("SysLink") if c.visible]

    def focused():
        current = win32.window_of(prefix, dialog.window.x11)
        if current is None:
            raise AssertionError("the dialog went away")
        if current.focus == link.hwnd:
            return True
        user_input.press_key(display, "Tab")
        return False
    wait_until(focused, KEY_REACTION, "the link to have the focus", interval=0.1, unless=unless)
    user_input.press_key(display, "Return")
