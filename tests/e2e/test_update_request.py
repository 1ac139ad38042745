"""The update query on the wire: what is sent, where it may be redirected, whom it trusts,
and how long it waits."""
import time

import pytest

from harness import service_site, update_site
from harness.limits import PROMPT_SHOWN, UPDATE_REQUEST, WM_REACTION
from harness.update_cases import (IN_TIME, OFFER, OFFERED, PHASE_TIMINGS, QUERY, REDIRECTS,
                                  REFUSED_CERTIFICATES, plain_update_site)
from harness.update_check import update_requests
from harness.update_site import json_reply, offer
from harness.waiting import wait_until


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


@pytest.mark.parametrize("case", REDIRECTS)
def test_redirects_stay_on_https_and_are_counted(start_update_check, standins, case):
    with plain_update_site() as plain:
        run = start_update_check(case.scenario)
        expected = [QUERY] + case.asked
        standins.requests.wait_for(
            lambda r: r.host == update_site.HOST and r.path == expected[-1], UPDATE_REQUEST,
            f"the request of {expected[-1]}", unless=run.client.gone)
        if case.prompts:
            [label] = run.prompt().accessible.labels
            assert label.text == OFFERED
        else:
            run.assert_no_prompt()
        requests = update_requests(standins)
        assert requests[0] == run.query
        assert [r.path for r in requests] == expected
        assert plain.connections.snapshot() == [], "followed a link to plain http"
        run.close_quietly()


@pytest.mark.parametrize("present", REFUSED_CERTIFICATES)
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
    # Refused once, never tried again: the one contact is all the site saw.
    assert contact() == [first]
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
    scenario = update_site.in_turn(*(update_site.raw_reply(OFFER, **t) for t in PHASE_TIMINGS))
    # Each start waits for a query made after it: the previous clients have asked already.
    runs = [start_update_check(scenario, session_env=display_only) for _ in PHASE_TIMINGS]

    in_time, late_body, late_headers = runs
    [label] = in_time.prompt(timeout=IN_TIME + PROMPT_SHOWN).accessible.labels
    assert label.text == OFFERED
    late_body.assert_no_prompt()
    late_headers.assert_no_prompt()
    assert len(update_requests(standins)) == len(runs)
    for run in runs:
        run.close_quietly()
