"""Downloads: where they are saved and under which name, who may start one, what the user hears.

Each test runs one client whose service page starts downloads: attachments,
blob: and data: links, from its main frame, from frames of its own origin and
from frames of another origin (the update stand-in's host, www.tarvik.com),
and from that other site once the service led the main window to it, or
from popups that send the main window to a file; and transfers whole and
cut short, plain and compressed. The desktop's notification service and
file manager are stand-ins on the test's session bus that record what they
are asked.

"Nothing else happened" is read after a last download, which the page starts
only once the test has seen what it waits for. When its outcome is heard, the
client has been through its downloads once more, so whatever the others were
still to cause has come.
"""
import gzip
import os
import subprocess
import threading
from pathlib import Path
from urllib.parse import quote

import pytest

from harness import bridge_probe, service_site, update_site
from harness.desktop import user_input
from harness.desktop.browser import FakeBrowser
from harness.desktop.bus_standins import DesktopBus
from harness.limits import BROWSER_STARTED, COMMAND, DOWNLOADS_DONE, PROBE_DONE, REVEALED
from harness.tls_server import Reply
from harness.waiting import wait_until

OTHER = update_site.ORIGIN
SERVICE = f"https://{service_site.HOST}"
FINISHED, FAILED, BLOCKED = "下载完成", "下载失败", "已阻止下载"
SHOW = "在文件夹中显示"
APP_NAME, APP_ID = "TarvikOrvela2.0", "com.tarvik.orvela2"


def attachment(disposition, body, **timing):
    headers = (("Content-Type", "application/octet-stream"), ("Content-Disposition", disposition))
    return lambda _request: Reply(200, body, headers, **timing)


def html(markup):
    headers = (("Content-Type", "text/html; charset=utf-8"), ("Cache-Control", "no-store"))
    return lambda _request: Reply(200, markup.encode(), headers)


def on_load(script):
    return f'<script>window.addEventListener("load", () => {{ {script} }});</script>'


def click_link(href, name):
    """A script that clicks a link with a download attribute, as an export button would."""
    return on_load(f'const a = document.createElement("a"); a.href = {href}; a.download = "{name}";'
                   " document.body.appendChild(a); a.click();")


BLOB = 'URL.createObjectURL(new Blob(["made by the page\\n"], {type: "text/plain"}))'


def snapshot(root: Path):
    """Everything under `root`, hidden files too: {relative path: ("dir",) | ("file", bytes) | ("link", target)}."""
    found = {}
    for path in root.rglob("*"):
        name = str(path.relative_to(root))
        if path.is_symlink():
            found[name] = ("link", os.readlink(path))
        elif path.is_dir():
            found[name] = ("dir",)
        else:
            found[name] = ("file", path.read_bytes())
    return found


def changes(before, after):
    """What was added or changed (with its new state) or removed (None)."""
    changed = {name: state for name, state in after.items() if before.get(name) != state}
    changed.update({name: None for name in before if name not in after})
    return changed


def saved_files(folder: Path):
    """{name: content} of the visible files in `folder`; None while a partial file is in it."""
    if not folder.is_dir():
        return {}
    entries = list(folder.iterdir())
    if any(entry.name.startswith(".") for entry in entries):
        return None
    return {entry.name: entry.read_bytes() for entry in entries if entry.is_file()}


def wait_saved(folder, names, client):
    """Waits until exactly `names` are saved in `folder`, with no partial file left; returns them."""
    def done():
        files = saved_files(folder)
        return files if files is not None and set(files) == set(names) else None
    return wait_until(done, DOWNLOADS_DONE, f"{sorted(names)} saved in {folder}", unless=client.gone)


def markup_escaped(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


LAST = ("last.txt", b"the last download\n")


class LastDownload:
    """The download a page starts once the test says.

    The page asks for it every quarter second from its load on; the server
    answers "nothing" until released, then the attachment once. So it starts
    after whatever the page did before, even a navigation that stopped the
    page's loads in flight.
    """

    PATH = "/export/last"

    def __init__(self, service):
        self._lock = threading.Lock()
        self._released = self._given = False

        def answer(request):
            with self._lock:
                give = self._released and not self._given
                self._given |= give
            if give:
                return attachment(f'attachment; filename="{LAST[0]}"', LAST[1])(request)
            return Reply(204, headers=(("Cache-Control", "no-store"),))
        service.serve(self.PATH, answer)

    def markup(self, origin=""):
        return on_load(f'let asked = 0; setInterval(() => {{ const frame = document.createElement("iframe");'
                       f' frame.hidden = true; frame.src = "{origin}{self.PATH}?" + ++asked;'
                       ' document.querySelector("iframe.last")?.remove(); frame.className = "last";'
                       ' document.body.append(frame); }, 250);')

    def release(self):
        with self._lock:
            self._released = True

    def finish(self, desktop, summary, count, client):
        """Releases it and returns every notice, once `count` of `summary` (its own among them) came."""
        self.release()
        desktop.wait_notices(summary, count, DOWNLOADS_DONE, unless=client.gone)
        return desktop.notices()


@pytest.fixture
def last_download(standins):
    return LastDownload(standins.service)


@pytest.fixture
def desktop(xsession, tmp_path):
    """Notification service and file manager stand-ins on the test's session bus."""
    with DesktopBus(xsession.env, tmp_path / "desktop") as bus:
        yield bus


# (Content-Disposition, the name the file is saved under)
NAMED = [
    ('attachment; filename="plain.csv"', "plain.csv"),
    ("attachment; filename*=UTF-8''" + quote("报告.csv"), "报告.csv"),
    ("attachment; filename*=UTF-8''" + quote("R&D 汇总.txt"), "R&D 汇总.txt"),
    ('attachment; filename="../../.bashrc"', "bashrc"),
    ('attachment; filename="ctl\x01\x7fname.txt"', "ctl__name.txt"),
    ("attachment; filename*=UTF-8''new%0Aline.txt", "new_line.txt"),
    ('attachment; filename="..."', "download"),
    # Its real ending hidden below three blank lines.
    ("attachment; filename*=UTF-8''" + quote("report.pdf\u2028\u2028\u2028.desktop"), "report.pdf___.desktop"),
    ('attachment; filename="victim.txt"', "victim (1).txt"),  # victim.txt is there already
    ('attachment; filename="report.pdf"', "report.pdf"),
    ('attachment; filename="report.pdf"', "report (1).pdf"),  # either of the two may come first
]


def test_attachments_get_plain_free_names_and_touch_nothing_else(start_client, standins, profile,
                                                                   desktop, last_download):
    downloads = profile.home / "Downloads"
    downloads.mkdir()
    (downloads / "victim.txt").write_bytes(b"the user's own file\n")
    (profile.home / ".bashrc").write_bytes(b"# the user's shell\n")
    bodies = [f"case {i}: {disposition!r}\n".encode() for i, (disposition, _) in enumerate(NAMED)]
    frames = ""
    for i, (disposition, _) in enumerate(NAMED):
        standins.service.serve(f"/export/{i}", attachment(disposition, bodies[i]))
        frames += f'<iframe hidden src="/export/{i}"></iframe>'
    standins.service.use_page(service_site.with_body(frames + last_download.markup()))
    before = snapshot(profile.home)

    client = start_client().client
    names = [name for _, name in NAMED]
    saved = wait_saved(downloads, names + ["victim.txt"], client)
    notices = desktop.wait_notices(FINISHED, len(NAMED), DOWNLOADS_DONE, unless=client.gone)

    for i, name in enumerate(names[:-2]):
        assert saved[name] == bodies[i], name
    assert {saved["report.pdf"], saved["report (1).pdf"]} == set(bodies[-2:])
    # The service advertises markup, so "&" comes escaped.
    assert sorted(notice.body for notice in notices) == sorted(markup_escaped(name) for name in names)
    for notice in notices:
        assert notice.actions == (("default", SHOW), ("show", SHOW)), notice
        assert (notice.app_name, notice.hints.get("desktop-entry")) == (APP_NAME, APP_ID), notice

    by_name = {notice.body: notice for notice in notices}
    for name, action in (("plain.csv", "default"), ("报告.csv", "show")):
        desktop.invoke(by_name[name].id, action)
        uri = (downloads / name).as_uri()
        wait_until(lambda: [uri] in desktop.shown_items(), REVEALED, f"{name} shown in the file manager",
                   unless=client.gone)

    assert len(last_download.finish(desktop, FINISHED, len(NAMED) + 1, client)) == len(NAMED) + 1
    assert changes(before, snapshot(profile.home)) == {
        **{f"Downloads/{name}": ("file", saved[name]) for name in names},
        f"Downloads/{LAST[0]}": ("file", LAST[1])}


def test_frames_of_another_origin_may_not_download(start_client, standins, profile, desktop,
                                                   last_download):
    downloads = profile.home / "Downloads"
    downloads.mkdir()
    (downloads / "report.pdf").write_bytes(b"the user's own report\n")
    standins.service.serve("/export/own", attachment('attachment; filename="own-frame.txt"', b"ours\n"))
    standins.update.scenario = update_site.by_path({
        "/export": attachment('attachment; filename="report.pdf"', b"not the user's\n"),
        "/blob-link": html(click_link(BLOB, "report.pdf")),
        "/own-link": html(click_link('"/export"', "report.pdf")),
    })
    standins.service.use_page(service_site.with_body(
        '<iframe hidden src="/export/own"></iframe>'  # the service's own: saved
        f'<iframe hidden src="{OTHER}/export"></iframe>'  # refused, as are the next two
        f'<iframe src="{OTHER}/blob-link"></iframe>'
        f'<iframe src="{OTHER}/own-link"></iframe>' + last_download.markup()))
    before = snapshot(profile.home)

    client = start_client().client
    blocked = desktop.wait_notices(BLOCKED, 3, DOWNLOADS_DONE, unless=client.gone)
    wait_saved(downloads, ["report.pdf", "own-frame.txt"], client)
    desktop.wait_notices(FINISHED, 1, DOWNLOADS_DONE, unless=client.gone)

    notices = last_download.finish(desktop, FINISHED, 2, client)
    assert [notice.body for notice in blocked] == [OTHER] * 3
    assert len(notices) == 5
    assert changes(before, snapshot(profile.home)) == {"Downloads/own-frame.txt": ("file", b"ours\n"),
                                                       f"Downloads/{LAST[0]}": ("file", LAST[1])}


@pytest.mark.parametrize("markup, saved, blocked_body", [
    pytest.param(on_load('location.href = "/export/main";'), ("main.txt", b"main\n"), None,
                 id="the page navigates to an attachment"),
    pytest.param(click_link(BLOB, "blob.txt"), ("blob.txt", b"made by the page\n"), None,
                 id="the page clicks a blob link"),
    # data: URLs name no origin: nothing tells the page's own from another's.
    pytest.param(click_link('"data:text/plain,made%20by%20the%20page"', "data.txt"), None, "",
                 id="the page clicks a data link"),
    # Made after the load event: navigating the page would stop its loading.
    pytest.param(on_load(f'document.body.insertAdjacentHTML("beforeend", '
                         f'\'<iframe src="{OTHER}/navigate-top"></iframe>\');'), None, OTHER,
                 id="a frame of another origin navigates the page to its attachment"),
])
def test_downloads_through_the_main_frame(start_client, standins, profile, desktop, last_download,
                                         markup, saved, blocked_body):
    standins.service.serve("/export/main", attachment('attachment; filename="main.txt"', b"main\n"))
    standins.update.scenario = update_site.by_path({
        "/export": attachment('attachment; filename="evil.txt"', b"evil\n"),
        "/navigate-top": html(on_load(f'top.location.href = "{OTHER}/export";')),
    })
    standins.service.use_page(service_site.with_body(markup + last_download.markup()))
    before = snapshot(profile.home)

    client = start_client().client
    expected = {"Downloads": ("dir",), f"Downloads/{LAST[0]}": ("file", LAST[1])}
    if saved:
        name, content = saved
        desktop.wait_notices(FINISHED, 1, DOWNLOADS_DONE, unless=client.gone)
        expected[f"Downloads/{name}"] = ("file", content)
    else:
        blocked = desktop.wait_notices(BLOCKED, 1, DOWNLOADS_DONE, unless=client.gone)
        assert [notice.body for notice in blocked] == [blocked_body]

    assert len(last_download.finish(desktop, FINISHED, 2 if saved else 1, client)) == 2
    assert changes(before, snapshot(profile.home)) == expected


def test_a_transfer_cut_short_leaves_no_file(start_client, standins, profile, desktop, last_download):
    body = bytes(range(256)) * 400
    standins.service.serve("/export/cut", attachment('attachment; filename="cut.bin"', body,
                                                     cut_after=len(body) // 3))
    standins.service.use_page(service_site.with_body(on_load('location.href = "/export/cut";')
                                                     + last_download.markup()))
    before = snapshot(profile.home)

    client = start_client().client
    failed = desktop.wait_notices(FAILED, 1, DOWNLOADS_DONE, unless=client.gone)

    assert len(last_download.finish(desktop, FINISHED, 1, client)) == 2
    assert [notice.body for notice in failed] == ["cut.bin"]
    # The partial file is gone: only the last download is there.
    assert changes(before, snapshot(profile.home)) == {"Downloads": ("dir",),
                                                       f"Downloads/{LAST[0]}": ("file", LAST[1])}


def test_without_a_notification_service_the_file_is_saved_quietly(start_client, standins, profile,
                                                                   last_download):
    # The desktop's own download folder, which does not exist yet.
    (profile.config / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/导出/月报"\n')
    standins.service.serve("/export/main", attachment('attachment; filename="main.txt"', b"main\n"))
    standins.service.use_page(service_site.with_body(on_load('location.href = "/export/main";')
                                                     + last_download.markup()))
    before = snapshot(profile.home)

    client = start_client().client
    folder = profile.home / "导出" / "月报"
    wait_saved(folder, ["main.txt"], client)
    last_download.release()
    wait_saved(folder, ["main.txt", LAST[0]], client)

    assert changes(before, snapshot(profile.home)) == {
        "导出": ("dir",), "导出/月报": ("dir",), "导出/月报/main.txt": ("file", b"main\n"),
        f"导出/月报/{LAST[0]}": ("file", LAST[1])}
    assert client.stderr == b""


def report_ready():
    """A script that tells the test its page is ready for a click."""
    return on_load(f'fetch("{SERVICE}{service_site.PROBE_REPORT}", '
                   '{method: "POST", body: JSON.stringify({kind: "ready"})});')


def follow_link(href):
    return on_load(f'const a = document.createElement("a"); a.href = "{href}";'
                   " document.body.appendChild(a); a.click();")


def on_click(script):
    return f'<script>document.addEventListener("click", () => {{ {script} }});</script>'


FULL_FRAME = 'style="position: fixed; inset: 0; width: 100%; height: 100%; border: 0"'

# How another site gets into the main window: the service's page, the other
# site's pages that it leads to (at their paths), and whether a click is needed.
ROUTES = {
    "a link on the service": (follow_link(f"{OTHER}/site"), {}, False),
    "a frame that moves the page after a click": (
        f'<iframe src="{OTHER}/frame" {FULL_FRAME}></iframe>',
        {"/frame": html(report_ready() + on_click(f'top.location.href = "{OTHER}/site";'))}, True),
    "a popup that moves its opener": (
        report_ready() + on_click(f'window.open("{OTHER}/mover", "_blank", "width=400,height=300");'),
        {"/mover": html(on_load(f'opener.location.href = "{OTHER}/site";'))}, True),
}


@pytest.mark.parametrize("route", ROUTES)
def test_another_site_in_the_window_saves_nothing(start_client, standins, profile, desktop, xsession,
                                                  x11, last_download, route):
    service_page, pages, needs_click = ROUTES[route]
    standins.service.serve("/export/own", attachment('attachment; filename="own.txt"', b"ours\n"))
    standins.update.scenario = update_site.by_path({
        **pages,
        # The other site, shown in the window: it saves a blob of its own,
        # its own attachment in a frame, and the service's export.
        "/site": html(click_link(BLOB, "blob.txt")
                      + '<iframe hidden src="/export"></iframe>'
                      + f'<iframe hidden src="{SERVICE}/export/own"></iframe>'
                      + last_download.markup(SERVICE)),
        "/export": attachment('attachment; filename="report.pdf"', b"not the user's\n"),
    })
    standins.service.use_page(service_site.with_body(service_page))
    before = snapshot(profile.home)

    started = start_client()
    client = started.client
    if needs_click:
        bridge_probe.wait_report(standins, PROBE_DONE, since=client.started_at, unless=client.gone,
                                 kind="ready")
        area = x11.geometry(started.window)
        user_input.click(xsession.display, area.x + area.width // 2, area.y + area.height // 2)
    desktop.wait_notices(BLOCKED, 3, DOWNLOADS_DONE, unless=client.gone)

    # The last one is the service's, refused too while the other site is shown.
    notices = last_download.finish(desktop, BLOCKED, 4, client)
    assert [(notice.summary, notice.body) for notice in notices] == [(BLOCKED, OTHER)] * 4
    assert changes(before, snapshot(profile.home)) == {}


def coded(coding, data):
    if coding == "gzip":
        return gzip.compress(data, mtime=0)
    return subprocess.run(["brotli", "-c"], input=data, capture_output=True, check=True,
                          timeout=COMMAND).stdout


# An export of 200,000 bytes, compressible as exports are.
EXPORT = b"".join(b"%d,row %d,%d\n" % (i, i, i * i % 9973) for i in range(12000))[:200000]
GZIPPED = coded("gzip", EXPORT)
BR_GZIPPED = coded("gzip", coded("br", EXPORT))
HALF = 100000
SHORT = "short"  # kept, though only the first part of the file came

# (what, the reply's body and options, its Content-Encoding, what is kept:
# EXPORT, SHORT, or None for 下载失败 and no file)
TRANSFERS = [
    ("a length, whole", EXPORT, dict(), None, EXPORT),
    ("a length, cut", EXPORT, dict(cut_after=HALF), None, None),
    ("a length, cut with a TLS close", EXPORT, dict(cut_after=HALF, close_notify=True), None, None),
    ("chunked, whole", EXPORT, dict(chunked=True), None, EXPORT),
    # The engine ends a chunked body that lost its last chunks as it ends a
    # whole one, and without a length nothing else tells.
    ("chunked, cut before the last chunk", EXPORT, dict(chunked=True, cut_after=HALF), None, SHORT),
    ("until the close, whole with a TLS close", EXPORT, dict(close_delimited=True, close_notify=True), None,
     EXPORT),
    # The engine takes a connection dropped without a TLS close as the end.
    ("until the close, cut without a TLS close", EXPORT, dict(close_delimited=True, cut_after=HALF), None,
     SHORT),
    ("gzip, whole", GZIPPED, dict(), "gzip", EXPORT),
    ("gzip, cut", GZIPPED, dict(cut_after=len(GZIPPED) // 2), "gzip", None),
    ("gzip in chunks, whole", GZIPPED, dict(chunked=True), "gzip", EXPORT),
    # Nor does the engine check that the gzip stream itself ended.
    ("gzip until the close, cut without a TLS close", GZIPPED,
     dict(close_delimited=True, cut_after=len(GZIPPED) // 2), "gzip", SHORT),
    ("br and gzip, whole", BR_GZIPPED, dict(), "br, gzip", EXPORT),
    ("an unknown coding, whole", EXPORT, dict(), "x-custom", EXPORT),
    ("an unknown coding, cut", EXPORT, dict(cut_after=1000), "x-custom", None),
    ("identity and an unknown coding, cut", EXPORT, dict(cut_after=1000), "identity, x", None),
]


def test_only_whole_transfers_are_kept(start_client, standins, profile, desktop, last_download):
    frames = ""
    for i, (_what, body, reply, coding, _kept) in enumerate(TRANSFERS):
        headers = (("Content-Type", "application/octet-stream"),
                   ("Content-Disposition", f'attachment; filename="{i}.bin"'))
        headers += (("Content-Encoding", coding),) if coding else ()
        standins.service.serve(f"/export/{i}", lambda _request, b=body, h=headers, r=reply: Reply(200, b, h, **r))
        frames += f'<iframe hidden src="/export/{i}"></iframe>'
    standins.service.use_page(service_site.with_body(frames + last_download.markup()))
    before = snapshot(profile.home)
    failed = sorted(f"{i}.bin" for i, case in enumerate(TRANSFERS) if case[-1] is None)

    client = start_client().client
    notices = desktop.wait_notices(FAILED, len(failed), DOWNLOADS_DONE, unless=client.gone)
    assert sorted(notice.body for notice in notices) == failed
    notices = last_download.finish(desktop, FINISHED, len(TRANSFERS) - len(failed) + 1, client)

    assert len(notices) == len(TRANSFERS) + 1
    after = changes(before, snapshot(profile.home))
    for i, (what, _body, _reply, _coding, kept) in enumerate(TRANSFERS):
        got = after.pop(f"Downloads/{i}.bin", None)
        if kept is None:
            assert got is None, what
        elif kept is SHORT:
            assert got[0] == "file" and 0 < len(got[1]) < len(EXPORT) and EXPORT.startswith(got[1]), what
        else:
            assert got == ("file", kept), what
    assert after == {"Downloads": ("dir",), f"Downloads/{LAST[0]}": ("file", LAST[1])}


def test_nothing_downloaded_is_opened_or_run(start_client, standins, profile, desktop, tmp_path):
    """Saved files stay where they are, neither opened nor made executable: the
    desktop's handler for their types (a recorder) is not started. Opening one
    by hand shows the handler would have seen it."""
    types = ("text/plain", "application/x-shellscript")
    handler = FakeBrowser(profile, tmp_path / "handler", schemes=(), types=types)
    script = b"#!/bin/sh\necho ran\n"
    standins.service.serve("/export/notes", attachment('attachment; filename="notes.txt"', b"notes\n"))
    standins.service.serve("/export/run", attachment('attachment; filename="run.sh"', script))
    standins.service.use_page(service_site.with_body(
        '<iframe hidden src="/export/notes"></iframe><iframe hidden src="/export/run"></iframe>'))

    client = start_client().client
    downloads = profile.home / "Downloads"
    saved = wait_saved(downloads, ["notes.txt", "run.sh"], client)
    desktop.wait_notices(FINISHED, 2, DOWNLOADS_DONE, unless=client.gone)
    assert saved["run.sh"] == script
    assert not any(os.access(downloads / name, os.X_OK) for name in saved)

    # An automatic open would have started the handler as each file was saved,
    # before this one; so the handler's one start is this one.
    notes = downloads / "notes.txt"
    subprocess.run(["gio", "open", str(notes)], check=True, timeout=COMMAND,
                   env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", **profile.env})
    handler.wait_opened(BROWSER_STARTED, unless=client.gone)
    assert handler.opened() in ([[str(notes)]], [[notes.as_uri()]]), handler.opened()


# Whose popup sends its opener to another site's attachment, and what comes of it.
# The service's popup asks as the service's page would: the request carries
# the service's origin as its Referer and is same-site, and nothing the
# engine tells shows which of the two asked.
POPUP_MOVERS = [
    pytest.param(SERVICE, ("report.pdf", b"another site's\n"), id="the service's popup"),
    pytest.param(OTHER, None, id="another site's popup"),
]


@pytest.mark.parametrize("popup_origin, saved", POPUP_MOVERS)
def test_a_popup_that_sends_its_opener_to_an_attachment(start_client, standins, profile, desktop, xsession,
                                                        x11, last_download, popup_origin, saved):
    mover = html(on_load(f'opener.location.href = "{OTHER}/export";'))
    standins.service.serve("/mover", mover)
    standins.update.scenario = update_site.by_path({
        "/mover": mover,
        "/export": attachment('attachment; filename="report.pdf"', b"another site's\n"),
    })
    standins.service.use_page(service_site.with_body(
        report_ready() + on_click(f'window.open("{popup_origin}/mover", "_blank", "width=400,height=300");')
        + last_download.markup()))
    before = snapshot(profile.home)

    started = start_client()
    client = started.client
    bridge_probe.wait_report(standins, PROBE_DONE, since=client.started_at, unless=client.gone, kind="ready")
    area = x11.geometry(started.window)
    user_input.click(xsession.display, area.x + area.width // 2, area.y + area.height // 2)
    expected = {"Downloads": ("dir",), f"Downloads/{LAST[0]}": ("file", LAST[1])}
    if saved:
        desktop.wait_notices(FINISHED, 1, DOWNLOADS_DONE, unless=client.gone)
        expected[f"Downloads/{saved[0]}"] = ("file", saved[1])
    else:
        blocked = desktop.wait_notices(BLOCKED, 1, DOWNLOADS_DONE, unless=client.gone)
        assert [notice.body for notice in blocked] == [OTHER]

    assert len(last_download.finish(desktop, FINISHED, 2 if saved else 1, client)) == 2
    assert changes(before, snapshot(profile.home)) == expected
    exports = standins.requests.snapshot(lambda request: request.path == "/export")
    assert [(request.header("Sec-Fetch-Site"), request.header("Referer")) for request in exports] == [
        ("same-site", f"{SERVICE}/") if saved else ("same-origin", f"{OTHER}/mover")]
