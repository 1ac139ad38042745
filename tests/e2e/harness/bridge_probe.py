"""The test host and its probe page: how to start it, and what the page reports back.

The test host (ORVELA_BRIDGE_HOST, `bridge_host LABEL URL WIDTH HEIGHT`) runs
the client's real context in one window of any label; its extra asset
/probe.html runs the steps in its fragment and POSTs the list of results to
the service stand-in's PROBE_REPORT. Steps and results:

    ["invoke", wire, args]  -> {ok: true, value} | {ok: false, error, type}
    ["fetch", path]         -> {status, type, csp, body}
    ["alert", text]         -> {undefined: returned undefined?, ms: time it took}
    ["confirm", text]       -> {promise: returned a Promise?, ok, value | error, type}
    ["click", href, opts]   -> {prevented: did the page's injected scripts cancel it?}
                               (opts: target, ctrlKey, ..., button, inner: click a child)
    ["frame", wire, args, sandbox] -> the invoke's result from a srcdoc child frame
                               (sandboxed if sandbox is a string), or {timeout: true}
    ["popup", url]          -> {opened: did window.open(url) return a window?}; reports
                               {waiting: "click"} at once, then waits for a real click
                               anywhere in the page
    ["sized", wire, bytes]  -> the invoke's result for arguments {paths: ["aaa..."]} of exactly
                               that many bytes, a successful value given as {ok: true, length}
    ["await", url]          -> {ok}: a GET of url (to the stand-in: answered when the test says)
    ["post", path, bytes]   -> {status}: a POST of that many bytes to one of the app's own pages
    ["embed", url]          -> {embedded: true}: a child frame of url, left to run by itself
"""
import json
from pathlib import Path
from urllib.parse import quote

from . import service_site
from .program import executable_from_env
from .limits import PROBE_DONE

HOST_ENV = "ORVELA_BRIDGE_HOST"
LOCAL_ORIGIN = "orvela://localhost"
HOST_TITLE = "bridge host"


def host_binary_from_env() -> Path:
    """The test host, from $ORVELA_BRIDGE_HOST."""
    return executable_from_env(HOST_ENV, "bridge_host")


def probe_url(steps) -> str:
    return f"{LOCAL_ORIGIN}/probe.html#" + quote(json.dumps(steps), safe="")


def host_args(label, url, size=(800, 600)):
    return [label, url, str(size[0]), str(size[1])]


def wait_report(standins, timeout=PROBE_DONE, since=0.0, unless=None, kind=None, where=None):
    """The JSON of the first probe report after `since` (with that "kind", if given, and
    for which `where(report)` holds, if given)."""
    def match(request):
        if (request.host != service_site.HOST or request.at < since or request.method != "POST"
                or request.path.split("?")[0] != service_site.PROBE_REPORT):
            return False
        if kind is None and where is None:
            return True
        report = json.loads(request.body)
        if kind is not None and not (isinstance(report, dict) and report.get("kind") == kind):
            return False
        return where is None or where(report)
    request = standins.requests.wait_for(match, timeout, f"a probe report {kind or ''}", unless)
    return json.loads(request.body)

