"""The update query on the wire: what is sent, where it may be redirected, whom it trusts,
and how long it waits."""
import itertools
import time

import pytest

from harness import service_site, update_site
from harness.limits import PROMPT_SHOWN, UPDATE_REQUEST, WM_REACTION
from harness.plain_http import PlainServer
from harness.update_check import prompt_message
from harness.update_site import QUERY_PATH, encoded, json_reply, offer, redirect
from harness.waiting import wait_until

QUERY = QUERY_PATH + "?app=orvela2&current=2.0.0"
CHANGELOG = offer()["data"]["changelog"]
# What a redirect carries in its own body: it must never be taken for the answer.
DECOY = encoded(offer(version="6.6.6", url="/decoy.exe"))
REDIRECT_STATUSES = (301, 302, 303, 307, 308)
MAX_REDIRECTS = 10
PHASE_LIMIT = 30      # seconds the client grants the headers, and then the body
LATE = PHASE_LIMIT + 6


def update_requests(standins, since=0.0):
    return standins.requests.snapshot(
        lambda r: r.host == update_site.HOST and r.at >= since)


def test_query_is_one_bare_get(start_update_check, standins):
    run = start_update_check(update_site.not_found())
    query = run.query
    assert query.request_line == f"GET {QUERY} HTTP/1.1"
    assert sorted((name.lower(), value) for name, value in query.headers) == [
        ("accept", "*/*"), ("host", update_site.HOST)]
    assert query.body == b""
    assert query.sni == update_site.HOST
    run.assert_no_prompt()
    assert update_requests(standins) == [query], "asked more than once"
    run.close_quietly()


def hop(n):
    return f"/hop/{n}"


def redirect_chain(redirects, final):
    """`redirects` redirects through the update site, with every status in turn and
    alternately absolute and relative links, then `final` answers."""
    statuses = itertools.cycle(REDIRECT_STATUSES)
    routes = {}
    for n in range(redirects):
        target = hop(n + 1) if n % 2 else update_site.ORIGIN + hop(n + 1)
        routes[hop(n) if n else QUERY_PATH] = redirect(target, next(statuses), DECOY)
    routes[hop(redirects)] = final
    return update_site.by_path(routes)


@pytest.mark.parametrize("redirects", [MAX_REDIRECTS, MAX_REDIRECTS + 1],
                         ids=["followed up to the limit", "one too many ends the check"])
def test_redirects_within_https(start_update_check, standins, redirects):
    run = start_update_check(redirect_chain(redirects, json_reply(offer())))
    if redirects <= MAX_REDIRECTS:
        [label] = run.prompt().accessible.labels
        assert label.text == prompt_message("2.1.0", CHANGELOG)
    else:
        standins.wait_for_request(update_site.HOST, "GET", hop(MAX_REDIRECTS), UPDATE_REQUEST,
                                  unless=run.client.gone)
        run.assert_no_prompt()
    # Either way the same hops, and the last one too many is never asked for.
    paths = [r.path for r in update_requests(standins)]
    assert paths == [QUERY] + [hop(n) for n in range(1, MAX_REDIRECTS + 1)]
    run.close_quietly()


def test_redirect_to_plain_http_ends_the_check(start_update_check, standins):
    plain_site = update_site.UpdateSite()
    plain_site.scenario = json_reply(offer())
    with PlainServer({update_site.HOST: plain_site}) as plain:
        run = start_update_check(redirect(f"http://{update_site.HOST}{QUERY}", 302, DECOY))
        run.assert_no_prompt()
        assert plain.connections.snapshot() == [], "followed the link to plain http"
        assert update_requests(standins) == [run.query]
        run.close_quietly()


@pytest.mark.parametrize("present", [
    pytest.param(lambda standins: standins.use_untrusted_certificates(update_site.HOST),
                 id="untrusted authority"),
    pytest.param(lambda standins: standins.use_misnamed_certificate(update_site.HOST,
                                                                    service_site.HOST),
                 id="issued to another name"),
])
def test_update_site_failing_verification_is_not_asked(start_update_check, standins, present):
    present(standins)
    run = start_update_check(json_reply(offer()), wait_for_query=False)

    # The certificate's issuer is refused during the handshake, its name only after it.
    def contact():
        to_update_site = lambda entry: entry.sni == update_site.HOST  # noqa: E731
        return (standins.tls_failures.snapshot(to_update_site)
                + standins.handshakes.snapshot(to_update_site))
    first = wait_until(contact, UPDATE_REQUEST, "a connection to the update site",
                       unless=run.client.gone)[0]
    run.assert_no_prompt()
    assert update_requests(standins) == []
    run.close_quietly()


def test_unanswered_query_leaves_the_window_responsive(start_update_check, standins, x11):
    run = start_update_check(update_site.never_answers())
    # While it waits, the check's thread shows by the name that tells its end elsewhere.
    assert run.check_running()
    standins.wait_page_loaded(since=run.client.started_at, unless=run.client.gone)
    x11.wait_for(lambda: x11.is_maximized(run.window), WM_REACTION, "the maximized state")
    since = time.monotonic()
    x11.set_maximized(run.window, False)
    standins.wait_for_request(service_site.HOST, "POST", service_site.VIEWPORT_REPORT,
                              WM_REACTION, since=since, unless=run.client.gone)
    run.close_quietly()


def test_headers_and_body_each_get_their_own_time(start_update_check, standins, xsession):
    """Three clients at once, one reply timing each: the n-th query gets the n-th.
    Without the session bus, where a later start would hand over to the first."""
    display_only = {"DISPLAY": xsession.display}
    body = encoded(offer())
    timings = [
        dict(headers_after=PHASE_LIMIT - 10, body_after=PHASE_LIMIT - 10),  # 40 s in all
        dict(headers_after=0, body_after=LATE),
        dict(headers_after=LATE, body_after=0),
    ]
    scenario = update_site.in_turn(*(update_site.raw_reply(body, **t) for t in timings))
    # Each start waits for a query made after it: the previous clients have asked already.
    runs = [start_update_check(scenario, session_env=display_only) for _ in timings]

    in_time, late_body, late_headers = runs
    [label] = in_time.prompt(timeout=2 * (PHASE_LIMIT - 10) + PROMPT_SHOWN).accessible.labels
    assert label.text == prompt_message("2.1.0", CHANGELOG)
    late_body.assert_no_prompt()
    late_headers.assert_no_prompt()
    assert len(update_requests(standins)) == len(runs)
    for run in runs:
        run.close_quietly()
