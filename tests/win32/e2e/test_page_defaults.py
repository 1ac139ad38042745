"""What pages get of the runtime's defaults in the Windows client, and how the
window follows its page, played by the stand-in runtime: DevTools only through
the bridge's command, every permission request denied, a full-screen element
over the whole monitor and the window given back after it, Tab between the
page and the site bar's button, the view hidden while minimized, and the
minimum size with the bar. One start plays the page's steps; its checks run
in order (the later ones restore, resize and minimize the window)."""
import json
from dataclasses import dataclass
from urllib.parse import quote

import pytest

from harness import bridge_probe, service_site
from harness.desktop import user_input
from harness.desktop.x11 import Rect
from harness.limits import KEY_REACTION, PROBE_DONE, WINDOW_MAPPED, WM_REACTION
from harness.program import Program
from harness.waiting import wait_until
from wine import win32
from wine.prefix import windows_path
from wine.runtime_log import PLAY_ENV, RuntimeLog

SERVICE = f"https://{service_site.HOST}"
OTHER = "https://elsewhere.example"
APP = "orvela://localhost"
BRIDGE = "orvela-ipc://localhost/"
TOGGLE_DEVTOOLS = "plugin:webview|internal_toggle_devtools"
# Every kind the SDK names, as the stand-in spells them.
PERMISSION_KINDS = ("unknown", "microphone", "camera", "geolocation", "notifications", "other-sensors",
                    "clipboard-read", "multiple-automatic-downloads", "file-read-write", "autoplay",
                    "local-fonts", "midi-system-exclusive-messages", "window-management")
MINIMUM_SIZE = (720, 520)
VIEW_CLASS = "OrvelaStandinWebView"
MOVE_FOCUS = "ICoreWebView2Controller::MoveFocus"
PUT_IS_VISIBLE = "ICoreWebView2Controller::put_IsVisible"
PUT_BOUNDS = "ICoreWebView2Controller::put_Bounds"
FOCUS_NEXT, FOCUS_PREVIOUS = 1, 2


class Steps:
    """Lines of the stand-in's play script, each named to find its outcome by."""
    def __init__(self):
        self.lines, self.names = [], {}

    def add(self, name, *fields):
        self.names[name] = len(self.lines)
        self.lines.append("\t".join(fields))


def start(wine_desktop, steps, path, name, exe=None, args=()):
    """A run of the client, or of `exe` (not started), that plays `steps`, and the log it writes."""
    path.write_text("\n".join(steps.lines) + "\n")
    log = wine_desktop.new_log(name)
    client = wine_desktop.client(exe or wine_desktop.install_with_standin(), log,
                                 env={PLAY_ENV: windows_path(path)}, args=args)
    return client, log


def outcomes(log, steps, client):
    """Each step's outcome by its name, once every step has one."""
    by_step = wait_until(lambda: (lambda p: p if len(p) == len(steps.lines) else None)(log.played()),
                         PROBE_DONE, "every step's outcome", unless=client.gone)
    return {name: by_step.get(step) for name, step in steps.names.items()}


def test_the_bridge_command_opens_devtools(wine_desktop, tmp_path):
    """DevTools are off for the user's keys, not for the command the app's page may run."""
    steps = Steps()
    steps.add("toggle", "request", "POST", BRIDGE + quote(TOGGLE_DEVTOOLS, safe=""), "-", "{}")
    # The app's page is reached only by a window opened at it: the test host's.
    client, log = start(wine_desktop, steps, tmp_path / "devtools.tsv", "devtools",
                        wine_desktop.install_host_with_standin(), bridge_probe.host_args("main", f"{APP}/"))
    with client:
        wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        played = outcomes(log, steps, client)
        assert (played["toggle"]["status"], json.loads(played["toggle"]["body"])) == (200, None)
        wine_desktop.x11.wait_for_client_window(client.pid, KEY_REACTION, unless=client.gone,
                                                title=f"DevTools - {APP}/", what="the DevTools window")


@dataclass
class Page:
    client: Program
    log: RuntimeLog
    window: int  # the X window
    outcomes: dict

    def since(self):
        return max((e["seq"] for e in self.log.entries()), default=0)

    def after(self, since, predicate, what):
        return self.log.wait_for(lambda e: e["seq"] > since and predicate(e), KEY_REACTION, what,
                                 unless=self.client.gone)


@pytest.fixture(scope="module")
def page(wine_desktop, tmp_path_factory):
    steps = Steps()
    for origin in (SERVICE, OTHER):
        for kind in PERMISSION_KINDS:
            steps.add(("permission", kind, origin), "permission", kind, origin, "user")
    # The site bar, with its button, for the checks of focus and size.
    steps.add("navigate other", "navigate", f"{OTHER}/")
    steps.add("fullscreen button", "fullscreen-button")
    client, log = start(wine_desktop, steps, tmp_path_factory.mktemp("play") / "page.tsv", "page")
    with client:
        window = wine_desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        yield Page(client, log, window, outcomes(log, steps, client))
        assert not client.gone(), "the client ended while the page played"


def _main(wine_desktop, page):
    return win32.window_of(wine_desktop.prefix, page.window)


def _client_size(wine_desktop, page):
    window = _main(wine_desktop, page)
    return (window.client.width, window.client.height)


def _view_size(page):
    bounds = page.log.calls(PUT_BOUNDS)[-1]["args"]["bounds"]
    return (bounds["right"] - bounds["left"], bounds["bottom"] - bounds["top"])


def _child(window, cls):
    return window.controls(cls)[0]


def _focus_in_view(wine_desktop, page):
    """The window active and its page with the keyboard: the view's hwnd."""
    def view_focused():
        window = _main(wine_desktop, page)
        return window.focus if window.focus == _child(window, VIEW_CLASS).hwnd else None

    wine_desktop.x11.activate(page.window)
    return wait_until(view_focused, WM_REACTION, "the keyboard in the view", unless=page.client.gone)


@pytest.mark.parametrize("origin", [SERVICE, OTHER])
@pytest.mark.parametrize("kind", PERMISSION_KINDS)
def test_every_permission_request_is_denied(page, kind, origin):
    """Denied by the client itself: "default" would have the runtime ask the user."""
    outcome = page.outcomes[("permission", kind, origin)]
    assert (outcome["state"], outcome["deferred"]) == ("deny", False)


@pytest.mark.parametrize("key, name", [("F12", "F12"), ("ctrl+shift+i", "Ctrl+Shift+I")])
def test_devtools_keys_open_nothing(page, wine_desktop, key, name):
    _focus_in_view(wine_desktop, page)
    since = page.since()
    user_input.press_key(wine_desktop.session.display, key)
    pressed = page.after(since, lambda e: e.get("input") == name, f"{name} in the view")
    assert pressed["args"] == {"devToolsEnabled": False, "devToolsOpened": False}


@pytest.mark.parametrize("key, reason", [("Tab", FOCUS_NEXT), ("shift+Tab", FOCUS_PREVIOUS)])
def test_tab_goes_from_the_page_to_the_bar_and_back(page, wine_desktop, key, reason):
    view = _focus_in_view(wine_desktop, page)
    button = _child(_main(wine_desktop, page), "Button")
    assert button.visible and button.text == "返回"
    user_input.press_key(wine_desktop.session.display, key)
    wait_until(lambda: _main(wine_desktop, page).focus == button.hwnd, KEY_REACTION,
               f"{key} to give the site bar's button the keyboard", unless=page.client.gone)
    since = page.since()
    user_input.press_key(wine_desktop.session.display, key)
    wait_until(lambda: _main(wine_desktop, page).focus == view, KEY_REACTION,
               f"{key} on the button to give the page the keyboard", unless=page.client.gone)
    # Into the page's first element for Tab, its last for Shift+Tab.
    moved = page.after(since, lambda e: e.get("call") == MOVE_FOCUS, "the view's MoveFocus")
    assert moved["args"]["reason"] == reason


def _maximized(wine_desktop, page):
    wine_desktop.x11.set_maximized(page.window, True)
    wait_until(lambda: _main(wine_desktop, page).show == win32.SW_SHOWMAXIMIZED, WM_REACTION,
               "the window maximized")


def _restored(wine_desktop, page):
    x11 = wine_desktop.x11
    x11.set_maximized(page.window, False)
    x11.wait_for(lambda: not x11.is_maximized(page.window), WM_REACTION, "the restored state")
    x11.request_size(page.window, 1200, 900)
    wait_until(lambda: _client_size(wine_desktop, page) == (1200, 900), WM_REACTION,
               "Win32's client size 1200 x 900", interval=0.2)


def _main_if(wine_desktop, page, holds):
    window = _main(wine_desktop, page)
    return window if holds(window) else None


def _framed(window):
    return window.style & (win32.WS_CAPTION | win32.WS_THICKFRAME)


@pytest.mark.parametrize("prepare", [_maximized, _restored], ids=["maximized", "restored"])
def test_a_full_screen_element_takes_the_monitor_and_gives_the_window_back(page, wine_desktop, prepare):
    prepare(wine_desktop, page)
    before = _main(wine_desktop, page)
    view = _child(before, VIEW_CLASS)
    since = page.since()
    user_input.click(wine_desktop.session.display, *view.rect.centre)
    page.after(since, lambda e: e.get("input") == "click" and e["args"]["enteredFullScreen"],
               "the page's element full screen")
    screen = Rect(0, 0, *wine_desktop.x11.screen_size())
    full = wait_until(lambda: _main_if(wine_desktop, page, lambda w: w.rect == screen and not _framed(w)),
                      WM_REACTION, f"the window over the monitor {screen}, without a frame", unless=page.client.gone)
    # The bar still names the site above the page, as on Linux.
    site = _child(full, "Static")
    assert site.visible and site.text == "elsewhere.example"
    strip = site.rect.y + site.rect.height - full.client.y
    wait_until(lambda: page.log.calls(PUT_BOUNDS)[-1]["args"]["bounds"] ==
               {"left": 0, "top": strip, "right": screen.width, "bottom": screen.height},
               WM_REACTION, "the view below the bar over the rest of the monitor")
    if prepare is _restored:
        wine_desktop.keep_screenshot("wine-full-screen.png")

    user_input.press_key(wine_desktop.session.display, "Escape")
    after = wait_until(lambda: _main_if(wine_desktop, page, lambda w: w.rect == before.rect and _framed(w)),
                       WM_REACTION, f"the window back at {before.rect}", unless=page.client.gone)
    assert (after.style, after.show, after.normal, after.client) == \
        (before.style, before.show, before.normal, before.client)


def test_the_view_is_hidden_while_minimized(page, wine_desktop):
    """Hidden through the controller, once, and shown again on restore."""
    def view_is(shown, since):
        told = [e["args"]["visible"] for e in page.log.calls(PUT_IS_VISIBLE) if e["seq"] > since]
        return _child(_main(wine_desktop, page), VIEW_CLASS).visible == shown and told == [shown]

    assert _child(_main(wine_desktop, page), VIEW_CLASS).visible
    since = page.since()
    wine_desktop.x11.iconify(page.window)
    wait_until(lambda: view_is(False, since), WM_REACTION, "the view hidden", unless=page.client.gone)
    since = page.since()
    wine_desktop.x11.activate(page.window)
    wait_until(lambda: view_is(True, since), WM_REACTION, "the view shown again", unless=page.client.gone)


def test_the_minimum_size_leaves_the_page_its_own_below_the_bar(page, wine_desktop):
    """Wine tells X no minimum (test_window): the size Win32 gives the window shows it."""
    _restored(wine_desktop, page)
    window = _main(wine_desktop, page)
    site = _child(window, "Static")
    strip = site.rect.y + site.rect.height - window.client.y
    least = (MINIMUM_SIZE[0], MINIMUM_SIZE[1] + strip)
    wine_desktop.x11.request_size(page.window, 400, 300)
    wait_until(lambda: _client_size(wine_desktop, page) == least, WM_REACTION,
               f"Win32's client size to stop at {least}", interval=0.2)
    # The page keeps the minimum.
    wait_until(lambda: _view_size(page) == MINIMUM_SIZE, WM_REACTION, f"the view at {MINIMUM_SIZE}")
