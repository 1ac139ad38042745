"""A page that cannot be loaded: the client's own error page, its retries, and what it can do.

The error page is read the way a screen reader reads it (AT-SPI), so clients
run with the accessibility bridge. The service fails in the ways users meet:
a name that does not resolve, no route, a refused connection, a server that
hangs up, a certificate from an authority nobody trusts.
"""
import contextlib
import json
import time
from dataclasses import dataclass

import pytest

from harness import sandbox as sandbox_mod
from harness import service_site
from harness.desktop.accessibility import AccessibilityError
from harness.limits import ERROR_PAGE, PAGE_LOADED, PROBE_DONE, RETRIED, WINDOW_MAPPED
from harness.tls_server import Reply
from harness.waiting import wait_until

HOST = service_site.HOST
SERVICE = f"https://{HOST}/"
RETRY = "重试"
BACK = "返回"  # the other-site bar's button
# The error page has no address of its own: an about:blank document, whose
# origin is opaque, so the bridge grants it nothing.
ERROR_PAGE_URI = "about:blank"
NOTE = "客户端会自动重试，网络恢复后会立即重新连接。"
TEXTS = {
    "offline": ("无法连接网络", "找不到 {host}：网络未连接，或地址无法解析、网络不可达。请检查网络连接。"),
    "unanswered": ("服务没有响应", "{host} 没有应答：连接被拒绝、超时，或服务器在传输中出错。服务可能暂时不可用。"),
    "certificate": ("证书未通过验证",
                    "{host} 的安全证书不受信任，连接已被拒绝。为保护你的账号和数据，本客户端不会打开这个页面。"),
}


@dataclass(frozen=True)
class Page:
    """The main window's document as assistive technology shows it."""
    uri: str
    headings: tuple
    paragraphs: tuple
    buttons: tuple
    links: tuple

    @property
    def is_error_page(self):
        return self.uri == ERROR_PAGE_URI

    def says(self, failure, host=HOST):
        heading, text = TEXTS[failure]
        return (self.headings, self.paragraphs) == ((heading,), (text.format(host=host), NOTE))


def shown_page(accessibility, client):
    """The main window's document, or None while there is none to read."""
    try:
        windows = accessibility.windows(client.pid)
    except AccessibilityError:
        return None  # the tree changed under the walk
    for window in windows:
        if window.role != "frame":
            continue
        # The walk is depth first: the main frame's document comes before its frames'.
        documents = [node for node in window.nodes if node.role == "document web"]
        if not documents:
            return None
        nodes = window.nodes
        return Page(documents[0].attribute("URI"),
                    tuple(n.name for n in nodes if n.role == "heading"),
                    tuple(n.text for n in nodes if n.role == "paragraph"),
                    tuple(n.name for n in nodes if n.role == "push button"),
                    tuple(n.name for n in nodes if n.role == "link"))
    return None


def read_page(accessibility, client):
    """The main window's document now: a read that fails mid-walk is tried again."""
    return wait_until(lambda: shown_page(accessibility, client), ERROR_PAGE,
                      "a whole read of the main window's document", interval=0.2,
                      unless=client.gone)


def wait_error_page(accessibility, client, failure, timeout=ERROR_PAGE, host=HOST):
    def showing():
        page = shown_page(accessibility, client)
        return page if page is not None and page.is_error_page and page.says(failure, host) else None
    return wait_until(showing, timeout, f"the {failure} error page for {host}", interval=0.2,
                      unless=client.gone)


def wait_service_page(accessibility, client):
    def showing():
        page = shown_page(accessibility, client)
        return page is not None and page.uri == SERVICE
    wait_until(showing, PAGE_LOADED, "the service page in the window", interval=0.2, unless=client.gone)


def press_retry(accessibility, client):
    [window] = [w for w in accessibility.windows(client.pid) if w.role == "frame"]
    # A link that looks and reads as a button; "press" is its one action.
    assert accessibility.press(client.pid, window, RETRY, action="press"), "重试 refused its action"


def page_requests(standins, since=0.0):
    return standins.service_requests("GET", "/", since)


@pytest.fixture
def start(launch, x11):
    """Starts a client that assistive technology can read; waits for its window."""
    def start_client():
        client = launch(tuning={})
        x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        return client
    return start_client


def _unresolvable(sandbox, standins):
    return sandbox.resolving(HOST, None)


def _unreachable(sandbox, standins):
    # TEST-NET-1: no route leads there from the namespace.
    return sandbox.resolving(HOST, "192.0.2.1")


def _refused(sandbox, standins):
    # On loopback, but nothing listens at this address.
    return sandbox.resolving(HOST, "127.0.0.3")


def _hangs_up(sandbox, standins):
    standins.service.answer_page_only(lambda request: False, Reply.hung_up())
    return contextlib.nullcontext()


@pytest.mark.parametrize("failing, failure", [
    pytest.param(_unresolvable, "offline", id="name does not resolve"),
    pytest.param(_unreachable, "offline", id="network unreachable"),
    pytest.param(_refused, "unanswered", id="connection refused"),
    pytest.param(_hangs_up, "unanswered", id="server hangs up"),
])
def test_failure_shows_the_clients_own_page(start, accessibility, sandbox, standins, failing, failure):
    with failing(sandbox, standins):
        client = start()
        page = wait_error_page(accessibility, client, failure)
    assert (page.buttons, page.links) == ((RETRY,), ())
    assert client.running()


def test_certificate_error_has_no_way_past(start, accessibility, standins):
    standins.use_untrusted_certificates(HOST)
    client = start()
    page = wait_error_page(accessibility, client, "certificate")
    assert (page.buttons, page.links) == ((RETRY,), ()), "something besides retrying is offered"

    pressed = time.monotonic()
    press_retry(accessibility, client)
    # The retry asks again, and the certificate is refused again.
    standins.tls_failures.wait_for(lambda f: f.sni == HOST and f.at >= pressed, ERROR_PAGE,
                                   "the retry's handshake", unless=client.gone)
    wait_error_page(accessibility, client, "certificate")
    assert read_page(accessibility, client).says("certificate")

    # Once the certificate is trusted, the same button brings the page: a
    # client that had let the refused one through would have asked before.
    trusted = time.monotonic()
    standins.use_trusted_certificates(HOST)
    press_retry(accessibility, client)
    standins.wait_page_loaded(since=trusted, unless=client.gone)
    early = [r for r in standins.service_requests() if r.at < trusted]
    assert early == [], "fetched from a server whose certificate was refused"


def test_retry_button_brings_the_service_back(start, accessibility, sandbox, standins):
    with sandbox.resolving(HOST, None):
        client = start()
        wait_error_page(accessibility, client, "offline")
        # From here on, the client's own retries stay unanswered, so that only
        # the button's navigation (which the error page makes, a cross-site one)
        # can bring the page back.
        standins.service.answer_page_only(
            lambda request: request.header("Sec-Fetch-Site") == "cross-site", Reply.withheld())
        back = time.monotonic()
    # The next automatic retry hangs: nothing replaces the error page under the press.
    standins.wait_for_request(HOST, "GET", "/", RETRIED, since=back, unless=client.gone)
    assert read_page(accessibility, client).is_error_page

    pressed = time.monotonic()
    press_retry(accessibility, client)
    standins.wait_page_loaded(PAGE_LOADED, since=pressed, unless=client.gone)
    served = [r for r in page_requests(standins, since=pressed)
              if r.header("Sec-Fetch-Site") == "cross-site"]
    assert len(served) == 1, page_requests(standins)
    wait_service_page(accessibility, client)


def test_the_service_comes_back_with_no_input(start, accessibility, sandbox, standins):
    """Only the waits between retries can bring the page back."""
    with sandbox.resolving(HOST, None):
        client = start()
        wait_error_page(accessibility, client, "offline")
        failed_at = time.monotonic()
    standins.wait_page_loaded(RETRIED, since=failed_at, unless=client.gone)
    [request] = page_requests(standins)
    assert request.header("Sec-Fetch-Site") == "none", "not the client's own load"
    wait_service_page(accessibility, client)


def test_the_network_coming_up_retries_at_once(start, accessibility, standins):
    """A server that hangs up makes each of the client's loads visible: the first,
    then its first retry, one wait later. The network comes up just after that
    retry: the page must be back before half the next wait (twice the first, as
    the waits double) is over, which only a retry on the network's return does.
    The bound is the client's own first wait as this run saw it, not a clock."""
    standins.service.answer_page_only(lambda request: False, Reply.hung_up())
    client = start()
    wait_error_page(accessibility, client, "unanswered")
    [first] = page_requests(standins)
    retry = standins.requests.wait_for(
        lambda r: (r.host, r.method, r.path) == (HOST, "GET", "/") and r.at > first.at,
        RETRIED, "the first retry", client.gone)
    standins.service.answer_page_only(lambda request: True, None)
    with sandbox_mod.default_route():
        loaded = standins.wait_page_loaded(RETRIED, since=retry.at, unless=client.gone)
    [*_, back] = page_requests(standins, since=retry.at + 1e-6)
    assert back.header("Sec-Fetch-Site") == "none", "not the client's own load"
    assert back.at - retry.at < retry.at - first.at, \
        (f"back {back.at - retry.at:.1f}s after the retry; the first wait was "
         f"{retry.at - first.at:.1f}s: the timer brought it back, not the network")
    assert loaded.at >= back.at
    wait_service_page(accessibility, client)


# Quotes and an ampersand may stand in a host name. Markup that took the name
# unescaped would show "&" for "&amp" in its text and end the retry link's
# address at the quote.
CRAFTED_HOST = "a\"b'c&ampd.invalid"
_LEAVE_FOR_CRAFTED = """<script>
addEventListener("load", function () { location.href = %s; });
</script>""" % json.dumps(f"https://{CRAFTED_HOST}/x?y=1&z=<2>")


def test_error_page_is_neither_the_service_nor_the_app(start, accessibility, sandbox, standins):
    standins.service.use_page(service_site.with_body(_LEAVE_FOR_CRAFTED))
    client = start()
    standins.wait_page_loaded(PAGE_LOADED, since=client.started_at, unless=client.gone)

    # Another site's: the bar above it, which may come a moment after the page,
    # offers the way back to the service.
    def crafted_page():
        page = shown_page(accessibility, client)
        return page if page is not None and page.says("offline", host=CRAFTED_HOST) \
            and BACK in page.buttons else None
    page = wait_until(crafted_page, ERROR_PAGE, "the error page for the crafted address",
                      interval=0.2, unless=client.gone)
    # Neither the service's origin nor the application's own: no bridge for it.
    assert page.uri == ERROR_PAGE_URI
    assert (page.buttons, page.links) == ((BACK, RETRY), ())

    # Retrying goes to the whole address; a cut-off one would fail as "a", which
    # still does not resolve. The whole one now reaches an address where nothing
    # listens, so the retry shows a page of its own. (The first automatic retry
    # is seconds away; the press comes first.)
    with sandbox.resolving(CRAFTED_HOST, "127.0.0.3"):
        press_retry(accessibility, client)
        page = wait_error_page(accessibility, client, "unanswered", host=CRAFTED_HOST)
    assert page.uri == ERROR_PAGE_URI, "fell back to a page with a bridge"
    assert [w.role for w in accessibility.windows(client.pid)] == ["frame"], "another window opened"


# Each page reports "settled" once what it tried is over; a page replaced by an
# error page would never send it.
_SETTLED = """
function settled() {
  fetch("%s", {method: "POST", cache: "no-store", body: JSON.stringify({kind: "settled"})});
}""" % service_site.PROBE_REPORT
_CANCELLED_NAVIGATION = """<script>%s
addEventListener("load", function () {
  location.href = "/slow";
  setTimeout(function () { window.stop(); setTimeout(settled, 1000); }, 500);
});
</script>""" % _SETTLED
_DOWNLOAD = """<script>%s
addEventListener("load", function () {
  location.href = "/report.bin";
  setTimeout(settled, 1500);
});
</script>""" % _SETTLED
_FAILED_FRAME_AND_RESOURCES = """
<iframe src="https://nowhere.invalid/"></iframe>
<iframe src="https://%s:444/"></iframe>
<img src="https://nowhere.invalid/picture.png" alt="">
<script>%s
addEventListener("load", function () { setTimeout(settled, 1000); });
</script>""" % (HOST, _SETTLED)


@pytest.mark.parametrize("body, requested", [
    pytest.param(_CANCELLED_NAVIGATION, "/slow", id="navigation the page cancelled"),
    pytest.param(_DOWNLOAD, "/report.bin", id="response that becomes a download"),
    pytest.param(_FAILED_FRAME_AND_RESOURCES, None, id="failed frames and resources"),
])
def test_loads_that_did_not_fail_keep_the_page(start, accessibility, standins, body, requested):
    standins.service.use_page(service_site.with_body(body))
    standins.service.use_reply("/slow", Reply.withheld())
    standins.service.use_reply("/report.bin", Reply(200, b"not a page\n", (
        ("Content-Type", "application/octet-stream"),
        ("Content-Disposition", 'attachment; filename="report.bin"'))))
    client = start()
    standins.requests.wait_for(
        lambda r: (r.host, r.path) == (HOST, service_site.PROBE_REPORT)
        and json.loads(r.body) == {"kind": "settled"},
        PROBE_DONE, "the page to settle", unless=client.gone)
    if requested:
        assert standins.service_requests("GET", requested), f"{requested} was never asked for"
    # What failed did so before the page's timers ran out: an error page would
    # have come, and would have stopped the report, by then.
    page = read_page(accessibility, client)
    assert page.uri == SERVICE, page
    assert len(page_requests(standins)) == 1, "the page was loaded again"
