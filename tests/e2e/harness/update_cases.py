"""The update check's cases that every stage plays: the statuses an offer
prompts with, the reply's size limit, the redirects followed, the certificates
refused and the time each phase gets. A row holds what the update stand-in
answers and what the check must make of it; how the client is started and its
prompt read is the stage's own. The limits come from the build (compiled)."""
import itertools
import json
from typing import Callable, NamedTuple

import pytest

from . import service_site, update_site
from .compiled import UPDATE_PHASE_SECONDS, UPDATE_REDIRECTS, UPDATE_REPLY_BYTES
from .plain_http import PlainServer
from .update_check import prompt_message
from .update_site import QUERY_PATH, encoded, json_reply, offer, raw_reply, redirect

QUERY = QUERY_PATH + "?app=orvela2&current=2.0.0"  # what the client, at 2.0.0, asks
OFFER = encoded(offer())
OFFERED = prompt_message("2.1.0", offer()["data"]["changelog"])  # the prompt's text for OFFER
# What a redirect carries in its own body: it must never be taken for the answer.
DECOY = encoded(offer(version="6.6.6", url="/decoy.exe"))


def plain_update_site():
    """The update site over plain http, with an offer: a check that followed a
    link there would show in its connections."""
    site = update_site.UpdateSite()
    site.scenario = json_reply(offer())
    return PlainServer({update_site.HOST: site})


def padded_offer(size):
    """A valid offer followed by JSON whitespace, `size` bytes in all."""
    return OFFER + b" " * (size - len(OFFER))


# Replies that prompt with OFFERED.
WHATEVER_THE_STATUS = [
    pytest.param(raw_reply(OFFER, 500, "application/json"), id="500"),
    pytest.param(raw_reply(OFFER, 404, "text/html; charset=utf-8"), id="404 as HTML"),
    pytest.param(raw_reply(OFFER, 200, None), id="no content type"),
    pytest.param(raw_reply(b" \t\r\n" + OFFER + b"\r\n\t ", 200, "application/json"),
                 id="blank lines and indents around"),
    pytest.param(raw_reply(json.dumps(offer(), indent="\t").encode(), 200, "application/json"),
                 id="indented, ASCII escapes"),
]

# (reply, prompts): a declared length over the limit is refused before the
# body; a chunked body is cut off once it passes the limit.
REPLY_SIZES = [
    pytest.param(raw_reply(padded_offer(UPDATE_REPLY_BYTES)), True, id="at the limit"),
    pytest.param(raw_reply(padded_offer(UPDATE_REPLY_BYTES), chunked=True), True,
                 id="at the limit, chunked"),
    pytest.param(raw_reply(padded_offer(UPDATE_REPLY_BYTES + 1)), False, id="over the limit"),
    pytest.param(raw_reply(padded_offer(UPDATE_REPLY_BYTES + 1), chunked=True), False,
                 id="over the limit, chunked"),
]

REDIRECT_STATUSES = (301, 302, 303, 307, 308)


def hop(n):
    return f"/hop/{n}"


def redirect_chain(redirects, statuses, final=json_reply(offer())):
    """`redirects` redirects through the update site, with `statuses` in turn and
    alternately absolute and relative links, then `final` answers."""
    turns = itertools.cycle(statuses)
    routes = {}
    for n in range(redirects):
        target = hop(n + 1) if n % 2 else update_site.ORIGIN + hop(n + 1)
        routes[hop(n) if n else QUERY_PATH] = redirect(target, next(turns), DECOY)
    routes[hop(redirects)] = final
    return update_site.by_path(routes)


class Redirects(NamedTuple):
    scenario: Callable
    asked: list     # the paths the update site is asked after QUERY, in order
    prompts: bool


HOPS = [hop(n) for n in range(1, UPDATE_REDIRECTS + 1)]
# The one too many is never asked for, and nothing goes to plain http.
REDIRECTS = [
    pytest.param(Redirects(redirect_chain(UPDATE_REDIRECTS, REDIRECT_STATUSES), HOPS, True),
                 id="followed up to the limit"),
    pytest.param(Redirects(redirect_chain(UPDATE_REDIRECTS + 1, REDIRECT_STATUSES), HOPS, False),
                 id="one too many ends the check"),
    pytest.param(Redirects(redirect(f"http://{update_site.HOST}{QUERY}", 302, DECOY), [], False),
                 id="to plain http"),
]

# Certificates the update site presents that the check must refuse: the
# issuer during the handshake, the name only after it.
REFUSED_CERTIFICATES = [
    pytest.param(lambda standins: standins.use_untrusted_certificates(update_site.HOST),
                 id="untrusted authority"),
    pytest.param(lambda standins: standins.use_misnamed_certificate(update_site.HOST,
                                                                    service_site.HOST),
                 id="issued to another name"),
]

PHASE = UPDATE_PHASE_SECONDS
# Close to the phase on either side, so that a phase a few seconds shorter or
# longer fails; the margin covers what the client counts before the stand-in
# has the query (resolution, connection, handshake).
MARGIN = 3
SOON = PHASE - MARGIN
LATE = PHASE + MARGIN
# Three replies to three clients' queries in turn (update_site.raw_reply's
# options): one in time, one whose body is late, one whose headers are.
PHASE_TIMINGS = [
    dict(headers_after=SOON, body_after=SOON),
    dict(headers_after=0, body_after=LATE),
    dict(headers_after=LATE, body_after=0),
]
IN_TIME = 2 * SOON  # the first reply's whole wait, longer than one phase


def _numbered(count, text="修复了一个问题"):
    return "".join(f"{n}. {text}\n" for n in range(1, count + 1))


def _reply_bytes(changelog):
    """The size of json_reply's body offering `changelog`."""
    return len(json.dumps(offer(version="3.0.0", changelog=changelog)).encode())


def _near_the_limit(line_of):
    """As many of line_of(n) as the reply holds, with a little room to spare."""
    room = UPDATE_REPLY_BYTES - _reply_bytes("") - 64
    lines, used, n = [], 0, 1
    while used + _reply_bytes(line_of(n)) - _reply_bytes("") <= room:
        lines.append(line_of(n))
        used += _reply_bytes(line_of(n)) - _reply_bytes("")
        n += 1
    return "".join(lines)


class Changelog(NamedTuple):
    text: str
    fits: bool  # the whole prompt fits the work area of a 1920x1080 screen, unscrolled


# Release notes from a few lines to a reply just under the size limit: the
# prompt must show at once and keep its buttons in reach whatever it holds.
CHANGELOGS = [
    pytest.param(Changelog(_numbered(10), True), id="10 lines"),
    pytest.param(Changelog(_numbered(120), False), id="120 lines"),
    pytest.param(Changelog(_numbered(5000), False), id="5000 lines"),
    pytest.param(Changelog(_numbered(60000, "fix"), False), id="60000 lines"),
    pytest.param(Changelog("x" * (UPDATE_REPLY_BYTES - _reply_bytes("") - 64), False),
                 id="one line of 1 MiB"),
    pytest.param(Changelog(_near_the_limit(lambda n: f"{n}. 修复了一个问题\n"), False),
                 id="just under the limit"),
]
