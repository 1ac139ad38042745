"""The application's own page (orvela://localhost) and the bridge, by window label.

The test host shows /probe.html with the client's real context, once in a
window labelled "main" (which may run the granted commands) and once in one
labelled "other" (which may run none). Each run executes a table of steps;
the checks below read the results. The desktop's default browser, mail and
phone apps are a recorder (harness/desktop/browser.py).
"""
from dataclasses import dataclass
from pathlib import Path

import pytest

from harness import artifacts, bridge_probe
from harness.bridge_probe import HOST_TITLE
from harness.desktop import client as client_mod, user_input
from harness.desktop.browser import FakeBrowser
from harness.desktop.bus_standins import DesktopBus
from harness.limits import (BROWSER_STARTED, DIALOG_SHOWN, POPUP_SHOWN, PROBE_DONE, WINDOW_MAPPED,
                            WM_REACTION)
from harness.desktop.x11 import X11
from harness.desktop.xsession import XSession
from harness.permission_catalog import granted_commands
from harness.waiting import wait_until

DIST_PAGE = Path(__file__).resolve().parents[2] / "dist" / "index.html"
PAGE_TYPE = "text/html; charset=utf-8"
UNSUPPORTED = ["plugin:tray|new", "plugin:menu|new", "plugin:image|new", "plugin:resources|close",
               "plugin:window|activity_name", "plugin:window|scene_identifier"]
SCHEMES = ("http", "https", "mailto", "tel")  # the default handlers are a recorder for these


def ok(value):
    return {"ok": True, "value": value}


def failed(error):
    return {"ok": False, "error": error, "type": "string"}


def refused(wire):
    return failed(f"Command {wire} not allowed by ACL")


def invalid_args(wire):
    def check(result):
        return (result["ok"] is False and result["type"] == "string"
                and result["error"].startswith(f"invalid args for command {wire}: "))
    return check


@dataclass(frozen=True)
class Case:
    id: str
    step: list
    expect: object       # the exact result, or a predicate on it
    answer: str = None   # how the user answers the dialog the step shows
    title: str = None    # that dialog's title


def question(title):
    return ["invoke", "plugin:dialog|message",
            {"title": title, "message": f"{title}: OK or Cancel?", "buttons": "OkCancel"}]


def click(href, **options):
    return ["click", href, options]


DIALOGS = [
    Case("Return accepts", question("probe: return"), ok(True), "Return", "probe: return"),
    Case("Escape declines", question("probe: escape"), ok(False), "Escape", "probe: escape"),
    Case("closing declines", question("probe: close"), ok(False), "close", "probe: close"),
]

COMMANDS = [
    Case("path join", ["invoke", "plugin:path|join", {"paths": ["/usr", "share", "doc"]}],
         ok("/usr/share/doc")),
    Case("window title", ["invoke", "plugin:window|title", {}], ok(HOST_TITLE)),
    Case("open https url", ["invoke", "plugin:opener|open_url",
                            {"url": "https://www.tarvik.com/download?from=probe"}], ok(None)),
    Case("open mailto url", ["invoke", "plugin:opener|open_url",
                             {"url": "mailto:support@tarvik.com"}], ok(None)),
    Case("open file url", ["invoke", "plugin:opener|open_url", {"url": "file:///etc/hosts"}],
         failed("Not allowed to open url file:///etc/hosts")),
    Case("open javascript url", ["invoke", "plugin:opener|open_url", {"url": "javascript:1"}],
         failed("Not allowed to open url javascript:1")),
    Case("reveal a relative path", ["invoke", "plugin:opener|reveal_item_in_dir", {"path": "etc/hosts"}],
         failed("not an absolute path: etc/hosts")),
    Case("reveal a missing file", ["invoke", "plugin:opener|reveal_item_in_dir", {"path": "/no/such/file"}],
         failed("no such file: /no/such/file")),
    # The session's file manager (a stand-in) is asked to show it.
    Case("reveal a file", ["invoke", "plugin:opener|reveal_item_in_dir", {"path": "/etc/hosts"}],
         ok(None)),
    Case("set title not granted", ["invoke", "plugin:window|set_title", {"title": "changed"}],
         refused("plugin:window|set_title")),
    Case("open path not granted", ["invoke", "plugin:opener|open_path", {"path": "/"}],
         refused("plugin:opener|open_path")),
    Case("unknown command", ["invoke", "plugin:nope|nothing", {}], refused("plugin:nope|nothing")),
    *[Case(f"{wire} unsupported", ["invoke", wire, {}],
           failed(f"Command {wire} is not supported on this desktop")) for wire in UNSUPPORTED],
    Case("join without paths", ["invoke", "plugin:path|join", {"paths": "usr"}],
         invalid_args("plugin:path|join")),
    Case("message without text", ["invoke", "plugin:dialog|message", {"title": "no text"}],
         invalid_args("plugin:dialog|message")),
]

# A child frame's own origin decides; a sandboxed frame's origin is opaque.
FRAMES = [
    Case("same-origin frame", ["frame", "plugin:window|title", {}, None], ok(HOST_TITLE)),
    Case("sandboxed frame", ["frame", "plugin:window|title", {}, "allow-scripts"],
         refused("plugin:window|title")),
]

FETCHES = [
    Case("/", ["fetch", "/"], None),
    Case("/index.html", ["fetch", "/index.html"], None),
]
MISSING = Case("/nope", ["fetch", "/nope"], None)

# The injected link handler: which clicks go to the default handler.
CLICKS = [
    Case("target blank", click("https://www.tarvik.com/blank", target="_blank"),
         {"prevented": True}),
    Case("ctrl", click("https://www.tarvik.com/ctrl", ctrlKey=True), {"prevented": True}),
    Case("shift", click("http://www.tarvik.com/shift", shiftKey=True), {"prevented": True}),
    Case("mailto", click("mailto:click@tarvik.com", target="_blank"), {"prevented": True}),
    Case("tel", click("tel:+3725550100", target="_blank"), {"prevented": True}),
    Case("same window", click("https://www.tarvik.com/plain"), {"prevented": False}),
    Case("alt", click("https://www.tarvik.com/alt", target="_blank", altKey=True),
         {"prevented": False}),
    Case("meta", click("https://www.tarvik.com/meta", target="_blank", metaKey=True),
         {"prevented": False}),
    Case("middle button", click("https://www.tarvik.com/middle", target="_blank", button=1),
         {"prevented": False}),
    Case("file scheme", click("file:///etc/hosts", target="_blank"), {"prevented": False}),
    Case("on an element inside the link",
         click("https://www.tarvik.com/inner", target="_blank", inner=True), {"prevented": True}),
    # Target keywords are case-insensitive: the engine treats this as _blank too.
    Case("target _BLANK", click("https://www.tarvik.com/upper", target="_BLANK"),
         {"prevented": True}),
]
OPENED = sorted(["https://www.tarvik.com/download?from=probe", "mailto:support@tarvik.com",
                 "https://www.tarvik.com/blank", "https://www.tarvik.com/ctrl",
                 "http://www.tarvik.com/shift", "mailto:click@tarvik.com", "tel:+3725550100",
                 "https://www.tarvik.com/inner", "https://www.tarvik.com/upper",
                 "https://www.tarvik.com/last"])

CONFIRM = Case("confirm", ["confirm", "confirm from the probe"],
               {"promise": True, **ok(True)}, "Return", "")
ALERT = Case("alert", ["alert", "alert from the probe"], None, "Return", "")

# Opened after every other step: by the time its start is recorded, a start
# that an earlier step should not have made would be recorded too.
LAST = Case("open url last", ["invoke", "plugin:opener|open_url", {"url": "https://www.tarvik.com/last"}],
            ok(None))

MAIN_CASES = [*DIALOGS, *COMMANDS, *FRAMES, *FETCHES, MISSING, *CLICKS, CONFIRM, ALERT, LAST]


@dataclass
class Run:
    results: dict        # case id -> the probe's result
    dialogs: dict        # case id -> title of the window that step showed
    opened: list         # argument lists the default handlers were started with
    revealed: list       # the URI lists the file manager was asked to show
    title: str           # the host window's title at the end
    leftover: list       # top-level windows once every dialog was answered
    window: int


def _answer(session, x11, window, how):
    if how == "close":
        x11.request_close(window)
        return
    x11.activate(window)
    x11.wait_for(lambda: x11.active_window() == window, WM_REACTION, "the dialog to have focus")
    user_input.press_key(session.display, how)


def _host_run(label, cases, binary, standins, root, last_opened=None):
    """Runs the cases' steps in a host window labelled `label`, answering their dialogs.

    What the steps left behind is read once something came after all of them:
    `last_opened`, the URL of the last step, reaching the default handlers; or,
    in a window that may open none, the popup of a last step the test clicks."""
    standins.reset()
    with XSession(root / "x") as session, X11(session.display) as x11, \
            DesktopBus(session.env, root / "desktop") as desktop:
        profile = client_mod.Profile(root / "user")
        handlers = FakeBrowser(profile, root / "handlers", schemes=SCHEMES)
        steps = [case.step for case in cases]
        host = client_mod.Client(binary, profile, session.env, logdir=root / "logs",
                                 args=bridge_probe.host_args(label, bridge_probe.probe_url(steps)))
        host.start()
        try:
            window = x11.wait_for_client_window(host.pid, WINDOW_MAPPED, host.gone,
                                                title=HOST_TITLE, what="the host window")
            seen, dialogs = {window}, {}
            report_after = [case for case in cases if case.answer and case.step[0] == "alert"]
            for case in [c for c in cases if c.answer and c not in report_after]:
                dialogs[case.id] = _answer_next(session, x11, host, seen, case)
            if not last_opened:
                _open_the_last_popup(session, x11, host, standins, window)
            report = bridge_probe.wait_report(standins, PROBE_DONE, since=host.started_at,
                                              unless=host.gone, where=lambda r: isinstance(r, list))
            for case in report_after:
                dialogs[case.id] = _answer_next(session, x11, host, seen, case)
            if last_opened:
                wait_until(lambda: [last_opened] in handlers.opened(), BROWSER_STARTED,
                           f"the default handler to start for {last_opened}", unless=host.gone)
            leftover = x11.client_windows()
            run = Run(dict(zip([c.id for c in cases], report)), dialogs, handlers.opened(),
                      desktop.shown_items(), x11.title(window), leftover, window)
        except BaseException:
            artifacts.print_diagnostics(host, session, root)
            host.kill()
            raise
        host.finish()
        return run


def _open_the_last_popup(session, x11, host, standins, window):
    """Clicks for the last step's popup and waits for its window."""
    bridge_probe.wait_report(standins, PROBE_DONE, since=host.started_at, unless=host.gone,
                             where=lambda r: r == {"waiting": "click"})
    user_input.click(session.display, *x11.geometry(window).centre)
    x11.wait_for_client_window(host.pid, POPUP_SHOWN, host.gone, exclude={window},
                               what="the last step's popup")


def _answer_next(session, x11, host, seen, case):
    dialog = x11.wait_for_client_window(host.pid, DIALOG_SHOWN, host.gone, exclude=seen,
                                        what=f"the dialog of {case.id}")
    seen.add(dialog)
    title = x11.title(dialog)
    _answer(session, x11, dialog, case.answer)
    x11.wait_for(lambda: dialog not in x11.client_windows(), WM_REACTION,
                 f"the dialog of {case.id} to close", host.gone)
    return title


@pytest.fixture(scope="module")
def main_run(bridge_host_binary, running_standins, tmp_path_factory):
    return _host_run("main", MAIN_CASES, bridge_host_binary, running_standins,
                     tmp_path_factory.mktemp("bridge-main"), last_opened=LAST.step[2]["url"])


def _matches(result, expect):
    return expect(result) if callable(expect) else result == expect


@pytest.mark.parametrize("case", DIALOGS + [CONFIRM], ids=lambda c: c.id)
def test_message_dialog_answers(main_run, case):
    assert main_run.dialogs[case.id] == case.title
    assert main_run.results[case.id] == case.expect


def test_alert_shows_a_dialog_but_returns_at_once(main_run):
    assert main_run.dialogs[ALERT.id] == ""
    # Its dialog is answered only after the probe reported: an alert that waited
    # for it would have held back the report, and the run with it.
    assert main_run.results[ALERT.id]["undefined"] is True


def test_no_other_window_appeared(main_run):
    """Every dialog was one of the steps' own; nothing else opened a window."""
    assert main_run.leftover == [main_run.window]


@pytest.mark.parametrize("case", COMMANDS, ids=lambda c: c.id)
def test_command(main_run, case):
    assert _matches(main_run.results[case.id], case.expect), main_run.results[case.id]


@pytest.mark.parametrize("case", FRAMES, ids=lambda c: c.id)
def test_command_from_a_frame(main_run, case):
    assert main_run.results[case.id] == case.expect


def test_refused_set_title_changed_nothing(main_run):
    assert main_run.title == HOST_TITLE


@pytest.mark.parametrize("case", FETCHES, ids=lambda c: c.id)
def test_page_is_served_unchanged(main_run, case):
    result = main_run.results[case.id]
    assert (result["status"], result["type"], result["csp"]) == (200, PAGE_TYPE, None)
    assert result["body"] == DIST_PAGE.read_text(encoding="utf-8")


def test_other_paths_are_not_found(main_run):
    assert main_run.results[MISSING.id]["status"] == 404


@pytest.mark.parametrize("case", CLICKS, ids=lambda c: c.id)
def test_link_click(main_run, case):
    assert main_run.results[case.id] == case.expect


def test_exactly_the_allowed_urls_reach_the_default_handlers(main_run):
    opened = sorted(url for args in main_run.opened for url in args)
    missing, unexpected = sorted(set(OPENED) - set(opened)), sorted(set(opened) - set(OPENED))
    assert {"missing": missing, "unexpected": unexpected} == {"missing": [], "unexpected": []}
    assert opened == OPENED, "some opened more than once"


def test_only_the_file_asked_for_is_revealed(main_run):
    assert main_run.revealed == [["file:///etc/hosts"]]


# --- a window with another label -----------------------------------------

OTHER_CASES = [
    *[Case(wire, ["invoke", wire, {}], refused(wire)) for wire in granted_commands()],
    *[Case(f"{case.id} (other)", case.step, refused(case.step[1]))
      for case in DIALOGS[:1] + COMMANDS],
    *[Case(f"{case.id} (other)", case.step, refused(case.step[1])) for case in FRAMES],
    Case("click", click("https://www.tarvik.com/other", target="_blank"), {"prevented": True}),
    Case("confirm", ["confirm", "confirm in another window"],
         {"promise": True, **refused("plugin:dialog|message")}),
    Case("alert", ["alert", "alert in another window"], None),
    # What the test waits for: a window the page may open, after every other step.
    Case("popup", ["popup", "https://www.tarvik.com/popup"], {"opened": True}),
]


@pytest.fixture(scope="module")
def other_run(bridge_host_binary, running_standins, tmp_path_factory):
    return _host_run("other", OTHER_CASES, bridge_host_binary, running_standins,
                     tmp_path_factory.mktemp("bridge-other"))


def test_other_window_may_run_no_command(other_run):
    invokes = [case for case in OTHER_CASES if case.step[0] == "invoke"]
    wrong = {case.id: other_run.results[case.id] for case in invokes
             if other_run.results[case.id] != case.expect}
    assert wrong == {}


@pytest.mark.parametrize("case", FRAMES, ids=lambda c: c.id)
def test_other_window_frames_may_run_no_command(other_run, case):
    assert other_run.results[f"{case.id} (other)"] == refused(case.step[1])


def test_other_window_dialogs_and_links_do_nothing(other_run):
    by_id = {case.id: case for case in OTHER_CASES}
    for name in ("click", "confirm"):
        assert other_run.results[name] == by_id[name].expect
    assert other_run.results["alert"]["undefined"] is True
    assert other_run.results["popup"] == {"opened": True}
    assert len(other_run.leftover) == 2 and other_run.leftover[0] == other_run.window, \
        "a dialog or window opened besides the last step's popup"
    assert other_run.opened == []
    assert other_run.revealed == []


# --- events and navigation ------------------------------------------------

def test_events_queued_for_a_page_are_dropped_when_the_window_moves_on(
        bridge_host_binary, running_standins, tmp_path):
    running_standins.reset()
    with XSession(tmp_path / "x") as session:
        host = client_mod.Client(bridge_host_binary, client_mod.Profile(tmp_path / "user"), session.env,
                                 logdir=tmp_path / "logs",
                                 args=bridge_probe.host_args("main", f"{bridge_probe.LOCAL_ORIGIN}/events.html?stay"))
        host.start()
        try:
            reports = {kind: bridge_probe.wait_report(running_standins, PROBE_DONE, since=host.started_at,
                                                      unless=host.gone, kind=kind)
                       for kind in ("stay", "leave", "next")}
        except BaseException:
            artifacts.print_diagnostics(host, session, tmp_path)
            host.kill()
            raise
        host.finish()
    # The page that stays drains what was queued for it while it held its drain back.
    assert reports["stay"] == {"kind": "stay", "heard": ["heard", "kept"]}
    assert reports["leave"] == {"kind": "leave", "heard": []}
    # The next page's listener has the same callback number, and hears only its own event.
    assert reports["next"] == {"kind": "next", "stale": [], "heard": ["fresh"]}
