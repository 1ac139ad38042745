"""Stand-in for the web service: one page that hands out a cookie and reports back.

The page reports its window "load" event (and every later resize) with the
viewport size and the page's own clock (ms since navigation started), so a
test knows the page was fetched over trusted TLS, run and laid out. A test
may serve a variant of it (`with_body`, `ServiceSite.use_page`), pages of
its own at other paths (`use_page(body, path)`), answer only some requests
for it (`ServiceSite.answer_page_only`) and add answers for other paths
(`ServiceSite.serve`, `ServiceSite.use_reply`). Any page, ours or the
application's own, may POST findings to PROBE_REPORT.
"""
import json
import secrets
import threading
from urllib.parse import urlsplit

from .tls_server import Reply

HOST = "orvela.tarvik.com"
COOKIE_NAME = "orvela_e2e"
LOAD_REPORT = "/__loaded"
VIEWPORT_REPORT = "/__viewport"
PROBE_REPORT = "/__probe"
PAGE_COLOUR = (0x1D, 0x6B, 0x57)  # the page's background, for screenshots

_TEN_YEARS = 10 * 365 * 24 * 3600

_PAGE = """<!doctype html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>Orvela stand-in</title>
<style>
html, body {{ margin: 0; height: 100%; overflow: hidden;
              background: rgb{colour}; color: #fff; font: 14px sans-serif; }}
p {{ margin: 0; padding: 4px 8px; }}
</style></head>
<body><p>Orvela stand-in service 测试页</p>
<script>
(function () {{
  function report(path) {{
    var facts = {{width: window.innerWidth, height: window.innerHeight,
                 ratio: window.devicePixelRatio, since_navigation_ms: performance.now()}};
    fetch(path, {{method: "POST", cache: "no-store", keepalive: true,
                 headers: {{"Content-Type": "application/json"}},
                 body: JSON.stringify(facts)}}).catch(function () {{}});
  }}
  window.addEventListener("load", function () {{ report("{load}"); }});
  window.addEventListener("resize", function () {{ report("{viewport}"); }});
}})();
</script></body></html>
""".format(colour=PAGE_COLOUR, load=LOAD_REPORT, viewport=VIEWPORT_REPORT).encode()
# Probe reports come from other origins too (orvela://localhost).
_PROBE_HEADERS = (("Cache-Control", "no-store"), ("Access-Control-Allow-Origin", "*"),
                  ("Access-Control-Allow-Methods", "POST"),
                  ("Access-Control-Allow-Headers", "Content-Type"))


def with_body(extra: str) -> bytes:
    """The page with `extra` (markup, scripts) added at the end of its body."""
    return _PAGE.replace(b"</body>", extra.encode() + b"</body>")


class ServiceSite:
    """Answers the page and its reports; remembers every cookie value it issued."""

    def __init__(self):
        self._lock = threading.Lock()
        self._issued = []
        self._pages = {"/": _PAGE}
        self._routes = {}
        self._page_gate = None
        self._replies = {}

    def reset(self):
        with self._lock:
            self._issued.clear()
            self._pages = {"/": _PAGE}
            self._routes.clear()
            self._page_gate = None
            self._replies.clear()

    def use_page(self, body: bytes, path="/"):
        """Serves `body` (e.g. from with_body) at `path` until the next reset."""
        with self._lock:
            self._pages[path] = body

    def serve(self, path, respond):
        """Answers GET `path` (query ignored) with respond(request) -> Reply until the next reset."""
        with self._lock:
            self._routes[path] = respond

    def answer_page_only(self, accept, otherwise):
        """Until the next reset, requests for "/" that `accept(request)` refuses get `otherwise`."""
        with self._lock:
            self._page_gate = (accept, otherwise)

    def use_reply(self, path, reply):
        """Answers GET `path` with `reply` (a tls_server.Reply) until the next reset."""
        with self._lock:
            self._replies[path] = reply

    @property
    def issued_cookies(self):
        with self._lock:
            return list(self._issued)

    def respond(self, request):
        path = urlsplit(request.path).path
        with self._lock:
            body = self._pages.get(path)
            gate = self._page_gate if path == "/" else None
            route = self._routes.get(path) if request.method == "GET" else None
            reply = self._replies.get(path) if request.method == "GET" else None
        if request.method == "GET" and body is not None:
            if gate is not None and not gate[0](request):
                return gate[1]
            return self._page(request, body)
        if route is not None:
            return route(request)
        if reply is not None:
            return reply
        if request.method == "POST" and path in (LOAD_REPORT, VIEWPORT_REPORT):
            return Reply(204, headers=(("Cache-Control", "no-store"),))
        if request.method in ("POST", "OPTIONS") and path == PROBE_REPORT:
            return Reply(204, headers=_PROBE_HEADERS)
        return Reply(404, b"not here\n", (("Content-Type", "text/plain"),))

    def _page(self, request, body):
        headers = [("Content-Type", "text/html; charset=utf-8"), ("Cache-Control", "no-store")]
        if cookie_value(request) is None:
            value = secrets.token_hex(16)
            with self._lock:
                self._issued.append(value)
            headers.append(("Set-Cookie", f"{COOKIE_NAME}={value}; Max-Age={_TEN_YEARS}; "
                                          "Path=/; Secure; HttpOnly; SameSite=Lax"))
        return Reply(200, body, tuple(headers))


def cookie_value(request):
    """Value of our cookie in a request's Cookie header, or None."""
    for part in (request.header("Cookie") or "").split(";"):
        name, _, value = part.strip().partition("=")
        if name == COOKIE_NAME:
            return value
    return None


def report_facts(report):
    """The JSON a load or viewport report carries (width, height, ratio, since_navigation_ms)."""
    return json.loads(report.body)


def viewport(report):
    """(width, height) from a load or viewport report."""
    facts = report_facts(report)
    return facts["width"], facts["height"]
