"""The update check under Wine, through WinHTTP: the query on the wire, how much of the
reply it reads, where it may be redirected, whom it trusts, a service that never
answers, and the proxy of the user's internet settings. Each case is one start with the stand-in web view runtime; whether an offer
got through shows as the prompt's task dialog."""
import itertools
import struct
import subprocess
import time

import pytest

from harness import service_site, update_check, update_site
from harness.limits import PROMPT_EXIT, PROMPT_SHOWN, QUIET, UPDATE_REQUEST, WINDOW_MAPPED, WM_REACTION
from harness.plain_http import PlainServer
from harness.proxy import ConnectProxy
from harness.update_check import PROMPT_TITLE, prompt_message
from harness.update_site import QUERY_PATH, encoded, json_reply, offer, raw_reply, redirect
from harness.waiting import wait_until
from wine import task_dialog

QUERY = QUERY_PATH + "?app=orvela2&current=2.0.0"
OFFER = encoded(offer())
OFFERED = prompt_message("2.1.0", offer()["data"]["changelog"])
# What a redirect carries in its own body: it must never be taken for the answer.
DECOY = encoded(offer(version="6.6.6", url="/decoy.exe"))
REPLY_LIMIT = 1 << 20
MAX_REDIRECTS = 10
PUT_BOUNDS = "ICoreWebView2Controller::put_Bounds"
NORMAL_SIZE = (1500, 900)


@pytest.fixture(scope="module")
def exe(wine_desktop):
    return wine_desktop.install_with_standin()


class Start:
    """Starts clients whose update query a scenario answers; kills them at the end."""

    def __init__(self, wine_desktop, exe):
        self.desktop = wine_desktop
        self.exe = exe
        self.clients = []

    def __call__(self, scenario, wait_for_query=True, log=None):
        def launch():
            client = self.desktop.client(self.exe, log).start()
            self.clients.append(client)
            return client

        def main_window(client):
            return self.desktop.x11.wait_for_client_window(client.pid, WINDOW_MAPPED,
                                                           unless=client.gone)
        return update_check.start(scenario, launch, main_window, self.desktop.standins,
                                  wait_for_query)

    def prompt(self, run):
        return task_dialog.wait_for(self.desktop.prefix, PROMPT_SHOWN, title=PROMPT_TITLE,
                                    unless=run.client.gone)

    def assert_no_prompt(self, run):
        """No prompt once the check has ended, and the client still runs. A task
        dialog has a thread of its own, which no read from here can be ordered
        after: a prompt the check found has QUIET seconds from its end to show."""
        run.wait_check_ended()
        time.sleep(QUIET)
        assert task_dialog.dialogs(self.desktop.prefix, PROMPT_TITLE) == []
        assert run.client.running(), run.client.diagnostics()

    def kill_all(self):
        for client in self.clients:
            client.kill()


@pytest.fixture
def start(wine_desktop, exe):
    starter = Start(wine_desktop, exe)
    yield starter
    starter.kill_all()
    wine_desktop.standins.reset()


def update_requests(standins):
    return standins.requests.snapshot(lambda r: r.host == update_site.HOST)


def test_query_is_one_bare_get(start, wine_desktop):
    run = start(update_site.not_found())
    query = run.query
    assert query.request_line == f"GET {QUERY} HTTP/1.1"
    headers = {name.lower(): value for name, value in query.headers}
    # Beyond accept, only what HTTP itself needs: WinHTTP keeps its connection alive.
    assert headers == {"accept": "*/*", "host": update_site.HOST, "connection": "Keep-Alive"}
    assert len(query.headers) == len(headers)
    assert query.body == b""
    assert query.sni == update_site.HOST
    start.assert_no_prompt(run)
    assert update_requests(wine_desktop.standins) == [query], "asked more than once"


def padded_offer(size):
    """A valid offer followed by JSON whitespace, `size` bytes in all."""
    return OFFER + b" " * (size - len(OFFER))


@pytest.mark.parametrize("reply, prompts", [
    pytest.param(raw_reply(padded_offer(REPLY_LIMIT)), True, id="at the limit"),
    pytest.param(raw_reply(padded_offer(REPLY_LIMIT), chunked=True), True,
                 id="at the limit, chunked"),
    pytest.param(raw_reply(padded_offer(REPLY_LIMIT + 1)), False, id="over the limit"),
    pytest.param(raw_reply(padded_offer(REPLY_LIMIT + 1), chunked=True), False,
                 id="over the limit, chunked"),
    pytest.param(raw_reply(OFFER, status=404, content_type="text/html"), True,
                 id="whatever the status"),
    # The offer is whole, but the connection closes before the length declared,
    # with a clean TLS close or without.
    pytest.param(raw_reply(padded_offer(len(OFFER) + 100), cut_after=len(OFFER)), False,
                 id="shorter than declared"),
    pytest.param(raw_reply(padded_offer(len(OFFER) + 100), cut_after=len(OFFER),
                           close_notify=True), False, id="shorter than declared, closed cleanly"),
])
def test_reply_is_read_whole_and_within_the_limit(start, reply, prompts):
    run = start(reply)
    if prompts:
        assert start.prompt(run).texts == [OFFERED]
    else:
        start.assert_no_prompt(run)


def hop(n):
    return f"/hop/{n}"


def redirect_chain(redirects, final=json_reply(offer())):
    """`redirects` redirects through the update site, with every status in turn and
    alternately absolute and relative links, then `final` answers."""
    statuses = itertools.cycle((301, 302, 303, 307, 308))
    routes = {}
    for n in range(redirects):
        target = hop(n + 1) if n % 2 else update_site.ORIGIN + hop(n + 1)
        routes[hop(n) if n else QUERY_PATH] = redirect(target, next(statuses), DECOY)
    routes[hop(redirects)] = final
    return update_site.by_path(routes)


@pytest.mark.parametrize("scenario, paths, prompts", [
    pytest.param(redirect_chain(MAX_REDIRECTS), [hop(n) for n in range(1, MAX_REDIRECTS + 1)],
                 True, id="ten redirects"),
    pytest.param(redirect_chain(MAX_REDIRECTS + 1),
                 [hop(n) for n in range(1, MAX_REDIRECTS + 1)], False, id="eleven redirects"),
    pytest.param(redirect(f"http://{update_site.HOST}{QUERY}", 302, DECOY), [], False,
                 id="to plain http"),
])
def test_redirects_stay_on_https_and_are_counted(start, wine_desktop, scenario, paths, prompts):
    standins = wine_desktop.standins
    plain_site = update_site.UpdateSite()
    plain_site.scenario = json_reply(offer())
    with PlainServer({update_site.HOST: plain_site}) as plain:
        run = start(scenario)
        expected = [QUERY] + paths
        last = standins.requests.wait_for(
            lambda r: r.host == update_site.HOST and r.path == expected[-1], UPDATE_REQUEST,
            f"the request of {expected[-1]}", unless=run.client.gone)
        if prompts:
            assert start.prompt(run).texts == [OFFERED]
        else:
            start.assert_no_prompt(run)
        assert [r.path for r in update_requests(standins)] == expected
        assert plain.connections.snapshot() == [], "followed a link to plain http"


@pytest.mark.parametrize("present", [
    pytest.param(lambda standins: standins.use_untrusted_certificates(update_site.HOST),
                 id="untrusted authority"),
    pytest.param(lambda standins: standins.use_misnamed_certificate(update_site.HOST,
                                                                    service_site.HOST),
                 id="issued to another name"),
    pytest.param(lambda standins: standins.use_legacy_tls(), id="only TLS 1.0 and 1.1"),
])
def test_update_site_failing_tls_checks_is_not_asked(start, wine_desktop, present):
    standins = wine_desktop.standins
    present(standins)
    run = start(json_reply(offer()), wait_for_query=False)

    # Depending on the check, the handshake fails or the client hangs up after it.
    def contact():
        to_update_site = lambda entry: entry.sni == update_site.HOST  # noqa: E731
        return (standins.tls_failures.snapshot(to_update_site)
                + standins.handshakes.snapshot(to_update_site))
    first = wait_until(contact, UPDATE_REQUEST, "a connection to the update site",
                       unless=run.client.gone)[0]
    start.assert_no_prompt(run)
    assert update_requests(standins) == []


def test_unanswered_query_leaves_the_window_working(start, wine_desktop, tmp_path):
    x11 = wine_desktop.x11
    log = wine_desktop.new_log(tmp_path.name)
    run = start(update_site.never_answers(), log=log)
    x11.wait_for(lambda: x11.is_maximized(run.window), WM_REACTION, "the maximized state")
    x11.set_maximized(run.window, False)
    log.wait_for(lambda e: e.get("call") == PUT_BOUNDS
                 and (e["args"]["bounds"]["right"] - e["args"]["bounds"]["left"],
                      e["args"]["bounds"]["bottom"] - e["args"]["bounds"]["top"]) == NORMAL_SIZE,
                 WM_REACTION, "the web view to follow the restored window", unless=run.client.gone)
    # The query still pending holds nothing up: closing the window ends the process.
    assert run.check_running()
    x11.request_close(run.window)
    try:
        status = run.client.wait(PROMPT_EXIT)
    except subprocess.TimeoutExpired as error:
        raise AssertionError(f"still running {PROMPT_EXIT}s after closing the window") from error
    assert status == 0, run.client.diagnostics()


PHASE_LIMIT = 30      # seconds the client grants the headers, and then the body
LATE = PHASE_LIMIT + 6


def test_headers_and_body_each_get_their_own_time(start, wine_desktop):
    """Three clients at once, one reply timing each: the n-th query gets the n-th."""
    timings = [
        dict(headers_after=PHASE_LIMIT - 10, body_after=PHASE_LIMIT - 10),  # 40 s in all
        dict(headers_after=0, body_after=LATE),
        dict(headers_after=LATE, body_after=0),
    ]
    scenario = update_site.in_turn(*(raw_reply(OFFER, **t) for t in timings))
    # Each start waits for a query made after it: the previous clients have asked already.
    in_time, late_body, late_headers = [start(scenario) for _ in timings]
    dialog = task_dialog.wait_for(wine_desktop.prefix, 2 * (PHASE_LIMIT - 10) + PROMPT_SHOWN,
                                  title=PROMPT_TITLE, unless=in_time.client.gone)
    assert dialog.texts == [OFFERED]
    assert wine_desktop.x11.pid_of(dialog.window.x11) == in_time.client.pid
    for late in (late_body, late_headers):
        late.wait_check_ended()
    time.sleep(QUIET)  # as in Start.assert_no_prompt
    assert len(task_dialog.dialogs(wine_desktop.prefix, PROMPT_TITLE)) == 1
    assert len(update_requests(wine_desktop.standins)) == len(timings)


SETTINGS_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections"
SETTINGS_VALUE = "DefaultConnectionSettings"


def connection_settings_record(servers, bypass, script):
    """The binary record of the user's connection settings that the system's
    settings page writes: version, counter, flags (direct, manual proxy,
    configuration script), then the proxy list, the bypass list and the
    script's address."""
    flags = 0x1 | (0x2 if servers else 0) | (0x4 if script else 0)
    record = struct.pack("<III", 0x46, 1, flags)
    for text in (servers.encode(), bypass.encode(), script.encode()):
        record += struct.pack("<I", len(text)) + text
    return record + bytes(32)


@pytest.fixture
def internet_settings(wine_desktop):
    prefix = wine_desktop.prefix

    def use(servers, bypass, script):
        record = connection_settings_record(servers, bypass, script)
        prefix.run(["reg", "add", SETTINGS_KEY, "/v", SETTINGS_VALUE, "/t", "REG_BINARY",
                    "/d", record.hex(), "/f"])
    yield use
    prefix.run(["reg", "delete", SETTINGS_KEY, "/v", SETTINGS_VALUE, "/f"])


SCRIPT = f"http://{update_site.HOST}/proxy.pac"
UNREACHABLE_SCRIPT = "http://127.0.0.1:9/proxy.pac"
PROXY_SCRIPT = """function FindProxyForURL(url, host) {
    return host == "%s" ? "PROXY 127.0.0.1:{port}" : "DIRECT";
}""" % update_site.HOST


@pytest.mark.parametrize("servers, bypass, script, through_proxy", [
    pytest.param("127.0.0.1:{port}", "", "", True, id="one proxy for every scheme"),
    pytest.param("http=127.0.0.1:1;https=127.0.0.1:{port}", "<local>", "", True,
                 id="the https proxy"),
    pytest.param("http=127.0.0.1:{port}", "", "", False, id="a proxy for http only"),
    pytest.param("127.0.0.1:{port}", "intranet;*.TARVIK.com", "", False, id="bypassed"),
    pytest.param("", "", SCRIPT, True, id="configuration script"),
    pytest.param("127.0.0.1:{port}", "", UNREACHABLE_SCRIPT, True,
                 id="the manual proxy when the script cannot be had"),
])
def test_update_query_takes_the_users_proxy(start, wine_desktop, internet_settings, servers,
                                            bypass, script, through_proxy):
    script_site = update_site.UpdateSite()
    with ConnectProxy() as proxy, PlainServer({update_site.HOST: script_site}):
        script_site.scenario = raw_reply(PROXY_SCRIPT.replace("{port}", str(proxy.port)).encode(),
                                         content_type="application/x-ns-proxy-autoconfig")
        internet_settings(servers.format(port=proxy.port), bypass, script)
        run = start(json_reply(offer()))
        assert start.prompt(run).texts == [OFFERED]
        tunnels = [(r.method, r.target, r.answer) for r in proxy.requests.snapshot()]
        assert tunnels == ([("CONNECT", f"{update_site.HOST}:443", 200)] if through_proxy else [])
