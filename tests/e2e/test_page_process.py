"""A page whose process dies comes back by itself: the client loads its page
again, and a page that keeps dying gets the client's error page instead of a
loop, with 重试 to load it again. A window that a page opened closes with its
page's process.

The process is ended as the out-of-memory killer ends one: SIGKILL to the
client's WebKitWebProcess. Every step waits for what the client does next, as
the stand-in's journal and the page's load report show it.
"""
import os
import signal
import time
from pathlib import Path

from harness import processes, service_site
from harness.desktop import user_input
from harness.limits import ERROR_PAGE, PAGE_LOADED, POPUP_SHOWN, WINDOW_CLOSED, WINDOW_MAPPED
from harness.waiting import wait_until
from test_load_errors import ERROR_PAGE_URI, RETRY, press_retry, shown_page, wait_service_page

HOST = service_site.HOST
SERVICE = f"https://{HOST}/"
CRASHED = ("页面意外停止", f"{HOST} 的页面在一分钟内接连意外停止，客户端不再自动重新打开它。")


def web_processes(client):
    """The client's living page processes."""
    found = []
    for pid in processes.process_tree(client.pid):
        try:
            comm = Path(f"/proc/{pid}/comm").read_text().rstrip("\n")
            state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
        except (OSError, IndexError):
            continue  # it has just ended
        # The name is cut to 15 bytes.
        if comm.startswith("WebKitWebProc") and state != "Z":
            found.append(pid)
    return found


def kill_pages(client):
    """Kills the client's page processes as the out-of-memory killer would; returns when."""
    pids = web_processes(client)
    assert pids, "the client has no page process"
    killed = time.monotonic()
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
    return killed


def wait_crash_page(accessibility, client):
    def showing():
        page = shown_page(accessibility, client)
        return page if page is not None and page.uri == ERROR_PAGE_URI \
            and (page.headings, page.paragraphs) == ((CRASHED[0],), (CRASHED[1],)) else None
    return wait_until(showing, ERROR_PAGE, "the error page for a page that kept dying", interval=0.2,
                      unless=client.gone)


def test_a_dead_page_comes_back_until_it_keeps_dying(launch, accessibility, standins):
    client = launch(tuning={})
    standins.wait_page_loaded(PAGE_LOADED, since=client.started_at, unless=client.gone)

    # Twice, each time once the page is back: loaded again at the service's address.
    for death in (1, 2):
        killed = kill_pages(client)
        standins.wait_page_loaded(PAGE_LOADED, since=killed, unless=client.gone)
        assert [r.path for r in standins.service_requests("GET", since=killed)][:1] == ["/"], death
    wait_service_page(accessibility, client)

    # The third within the minute: the error page, which does not load the page by itself.
    killed = kill_pages(client)
    page = wait_crash_page(accessibility, client)
    assert (page.buttons, page.links) == ((RETRY,), ())
    assert standins.service_requests("GET", "/", since=killed) == [], "loaded again after the third death"

    pressed = time.monotonic()
    press_retry(accessibility, client)
    standins.wait_page_loaded(PAGE_LOADED, since=pressed, unless=client.gone)
    wait_service_page(accessibility, client)

    # The count starts again after the user's retry: the next death is reloaded.
    killed = kill_pages(client)
    standins.wait_page_loaded(PAGE_LOADED, since=killed, unless=client.gone)
    assert client.running()


_OPENS_A_POPUP = """
<button id="open" style="position: fixed; inset: 0; width: 100%; height: 100%">open</button>
<script>
document.getElementById("open").addEventListener("click", () => {
  window.open("/popup", "_blank", "width=400,height=300");
});
</script>
"""


def test_a_window_a_page_opened_closes_with_its_process(launch, x11, standins):
    standins.service.use_page(service_site.with_body(_OPENS_A_POPUP))
    standins.service.use_page(service_site.with_body(""), "/popup")
    client = launch()
    window = x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
    standins.wait_page_loaded(PAGE_LOADED, since=client.started_at, unless=client.gone)
    content = x11.geometry(window)
    user_input.click(client.env["DISPLAY"], content.x + content.width // 2, content.y + content.height // 2)
    x11.wait_for_client_window(client.pid, POPUP_SHOWN, client.gone, exclude={window}, what="the popup")

    killed = kill_pages(client)
    # Its opener starts afresh, without the script that opened it.
    standins.wait_page_loaded(PAGE_LOADED, since=killed, unless=client.gone)
    wait_until(lambda: [w for w in x11.client_windows() if x11.pid_of(w) == client.pid] == [window],
               WINDOW_CLOSED, "the popup to close", unless=client.gone)
