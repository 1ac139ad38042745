"""Real keyboard and pointer input, through the X server's test extension (xdotool)."""
import subprocess

from ..limits import COMMAND


def _xdotool(display, *args):
    subprocess.run(["xdotool", *map(str, args)], env={"DISPLAY": display}, check=True,
                   timeout=COMMAND, stdout=subprocess.DEVNULL)


def press_key(display, key):
    """Presses and releases `key` (an X keysym name) in whatever window has the focus."""
    _xdotool(display, "key", key)


def click(display, x, y, button=1, holding=()):
    """Moves the pointer to root position (x, y) and clicks there (4 and 5 turn the
    wheel), holding down the keys in `holding` (e.g. ("ctrl",)) meanwhile."""
    down = [arg for key in holding for arg in ("keydown", key)]
    up = [arg for key in holding for arg in ("keyup", key)]
    # --sync waits until the pointer has moved, which takes xdotool's own long
    # timeout when it is on that spot already: step off it first.
    _xdotool(display, "mousemove", int(x) + 1, int(y), "mousemove", "--sync", int(x), int(y),
             *down, "click", button, *up)
