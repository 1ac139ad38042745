"""A bare web view of the same engine with nothing injected: what a page sees without the shell.

Usage: python3 plain_view.py URL   (runs until killed or its window is closed)
Needs python3-gi and gir1.2-webkit2-4.1.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gtk, WebKit2  # noqa: E402


def main(argv) -> int:
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    window = Gtk.Window(title="plain view")
    window.set_default_size(800, 600)
    view = WebKit2.WebView()
    window.add(view)
    window.connect("destroy", Gtk.main_quit)
    view.load_uri(argv[0])
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
