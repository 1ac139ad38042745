"""Stand-in for the update service, answering from a pluggable scenario.

A scenario is any callable taking the tls_server.Request and returning a
tls_server.Reply. The requests themselves are in the server's journal.
"""
import json
import threading

from .tls_server import Reply

HOST = "www.tarvik.com"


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
