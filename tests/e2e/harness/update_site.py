"""Stand-in for the update service, answering from a pluggable scenario.

A scenario is any callable taking the tls_server.Request and returning a
tls_server.Reply. The requests themselves are in the server's journal.
"""
import copy
import itertools
import json
import threading
from urllib.parse import urlsplit

from .tls_server import Reply

HOST = "www.tarvik.com"
ORIGIN = f"https://{HOST}"
QUERY_PATH = "/api/desktop/releases/latest"
ABSENT = object()  # leaves a member out of offer()


def not_found():
    """404 with an empty JSON object: the default."""
    return json_reply({}, status=404)


def never_answers():
    """Accepts the request and keeps the connection open without replying."""
    return lambda _request: Reply.withheld()


def json_reply(document, status=200, extra_headers=()):
    body = json.dumps(document).encode()
    headers = (("Content-Type", "application/json"), *extra_headers)
    return lambda _request: Reply(status, body, headers)


def offer(**data):
    """A reply document offering release 2.1.0; `data` replaces (or, with ABSENT, drops) members."""
    members = {"has_update": True, "version": "2.1.0", "url": "/download/setup.exe",
               "changelog": "1. 修复若干问题\n2. 提升稳定性", **data}
    return {"code": 0, "msg": "ok",
            "data": {k: copy.deepcopy(v) for k, v in members.items() if v is not ABSENT}}


def encoded(document) -> bytes:
    """UTF-8 JSON as a server would write it, without ASCII escapes."""
    return json.dumps(document, ensure_ascii=False).encode()


def raw_reply(body: bytes, status=200, content_type="application/json", **options):
    """Exactly `body`; `options` are Reply's headers_after / body_after / chunked."""
    headers = (("Content-Type", content_type),) if content_type else ()
    return lambda _request: Reply(status, body, headers, **options)


def redirect(location, status=302, body=b""):
    return lambda _request: Reply(status, body, (("Location", location),))


def by_path(routes):
    """Answers from routes[path] (query ignored); other paths get not_found()."""
    fallback = not_found()
    return lambda request: routes.get(urlsplit(request.path).path, fallback)(request)


def in_turn(*scenarios):
    """The n-th request is answered by the n-th scenario, later ones by not_found()."""
    turns = itertools.chain(scenarios, itertools.repeat(not_found()))
    lock = threading.Lock()

    def respond(request):
        with lock:
            scenario = next(turns)
        return scenario(request)
    return respond


class UpdateSite:
    def __init__(self):
        self._lock = threading.Lock()
        self._scenario = not_found()

    @property
    def scenario(self):
        with self._lock:
            return self._scenario

    @scenario.setter
    def scenario(self, scenario):
        with self._lock:
            self._scenario = scenario

    def reset(self):
        self.scenario = not_found()

    def respond(self, request):
        return self.scenario(request)
