"""The update check under Wine, through WinHTTP: the query on the wire, how much of the
reply it reads, where it may be redirected, whom it trusts, a service that never
answers, and the proxy of the user's internet settings. Each case is one start with the stand-in web view runtime; whether an offer
got through shows as the prompt's task dialog."""
import struct
import subprocess
import time

import pytest

from harness import update_check, update_site
from harness.limits import PROMPT_EXIT, PROMPT_SHOWN, QUIET, UPDATE_REQUEST, WINDOW_MAPPED, WM_REACTION
from harness.proxy import ConnectProxy
from harness.pytest_base import finish_all
from harness.plain_http import PlainServer
from harness.update_cases import (IN_TIME, OFFER, OFFERED, PHASE_TIMINGS, QUERY, REDIRECTS,
                                  REFUSED_CERTIFICATES, REPLY_SIZES, WHATEVER_THE_STATUS,
                                  padded_offer, plain_update_site)
from harness.update_check import PROMPT_TITLE, update_requests
from harness.update_site import json_reply, offer, raw_reply
from harness.waiting import wait_until
from wine import task_dialog

PUT_BOUNDS = "ICoreWebView2Controller::put_Bounds"
NORMAL_SIZE = (1500, 900)


@pytest.fixture(scope="module")
def exe(wine_desktop):
    return wine_desktop.install_with_standin()


class Start:
    """Starts clients whose update query a scenario answers; finish_all() ends them."""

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

@pytest.fixture
def start(wine_desktop, exe, request):
    starter = Start(wine_desktop, exe)
    yield starter
    try:
        finish_all(starter.clients, request)
    finally:
        wine_desktop.standins.reset()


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


@pytest.mark.parametrize("reply", WHATEVER_THE_STATUS)
def test_offer_prompts_whatever_the_status(start, reply):
    run = start(reply)
    assert start.prompt(run).texts == [OFFERED]


@pytest.mark.parametrize("reply, prompts", [
    *REPLY_SIZES,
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


@pytest.mark.parametrize("case", REDIRECTS)
def test_redirects_stay_on_https_and_are_counted(start, wine_desktop, case):
    standins = wine_desktop.standins
    with plain_update_site() as plain:
        run = start(case.scenario)
        expected = [QUERY] + case.asked
        standins.requests.wait_for(
            lambda r: r.host == update_site.HOST and r.path == expected[-1], UPDATE_REQUEST,
            f"the request of {expected[-1]}", unless=run.client.gone)
        if case.prompts:
            assert start.prompt(run).texts == [OFFERED]
        else:
            start.assert_no_prompt(run)
        requests = update_requests(standins)
        assert requests[0] == run.query
        assert [r.path for r in requests] == expected
        assert plain.connections.snapshot() == [], "followed a link to plain http"


@pytest.mark.parametrize("present", [
    *REFUSED_CERTIFICATES,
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
    # Refused once, never tried again: the one contact is all the site saw.
    assert contact() == [first]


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


def test_headers_and_body_each_get_their_own_time(start, wine_desktop):
    """Three clients at once, one reply timing each: the n-th query gets the n-th."""
    scenario = update_site.in_turn(*(raw_reply(OFFER, **t) for t in PHASE_TIMINGS))
    # Each start waits for a query made after it: the previous clients have asked already.
    in_time, late_body, late_headers = [start(scenario) for _ in PHASE_TIMINGS]
    dialog = task_dialog.wait_for(wine_desktop.prefix, IN_TIME + PROMPT_SHOWN,
                                  title=PROMPT_TITLE, unless=in_time.client.gone)
    assert dialog.texts == [OFFERED]
    assert wine_desktop.x11.pid_of(dialog.window.x11) == in_time.client.pid
    for late in (late_body, late_headers):
        late.wait_check_ended()
    time.sleep(QUIET)  # as in Start.assert_no_prompt
    assert len(task_dialog.dialogs(wine_desktop.prefix, PROMPT_TITLE)) == 1
    assert len(update_requests(wine_desktop.standins)) == len(PHASE_TIMINGS)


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
