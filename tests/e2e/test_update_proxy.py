"""The update check takes the proxy the system names, as the web view does: the one
set in the desktop's settings, "none" included, or else the one in the environment.

The desktop is GNOME's settings in a keyfile under the profile's XDG_CONFIG_HOME,
set with gsettings as a user's settings panel would; the proxy is a CONNECT
stand-in on loopback that journals what it is asked.
"""
import subprocess
from dataclasses import dataclass
from typing import Callable

import pytest

from harness import service_site, update_site
from harness.desktop.client import DISPLAY_TUNING
from harness.limits import COMMAND, PAGE_LOADED, PROMPT_EXIT, UPDATE_REQUEST, WINDOW_MAPPED
from harness.proxy import ConnectProxy

DESKTOP = {"XDG_CURRENT_DESKTOP": "GNOME", "GSETTINGS_BACKEND": "keyfile"}
GNOME_RESOLVER = "GProxyResolverGnome"       # glib-networking: the desktop's settings
LIBPROXY_RESOLVER = "GLibproxyResolver"      # glib-networking: the environment, elsewhere
UPDATE_URL = f"{update_site.ORIGIN}{update_site.QUERY_PATH}"

# What GIO answers for the update URL in the client's environment.
_RESOLVER_CHECK = """
import sys
from gi.repository import Gio
resolver = Gio.ProxyResolver.get_default()
print(resolver.__gtype__.name)
print(" ".join(resolver.lookup(sys.argv[1], None)))
"""


@dataclass(frozen=True)
class Case:
    id: str
    env: dict                            # added to the client's environment; {proxy}: its URL
    # The desktop's settings for a proxy on that port: gsettings schema -> {key: value}.
    settings: Callable[[int], dict] = lambda _port: {}
    resolver: str = GNOME_RESOLVER
    resolves_to_proxy: bool = True       # whether GIO itself names the proxy; the
                                         # web view and the update check follow GIO


def manual(port):
    return {"org.gnome.system.proxy": {"mode": "manual"},
            "org.gnome.system.proxy.https": {"host": "127.0.0.1", "port": str(port)}}


CASES = [
    Case("desktop settings", DESKTOP, settings=manual),
    Case("environment", {"https_proxy": "{proxy}"}, resolver=LIBPROXY_RESOLVER),
    # The desktop says "none": GIO answers direct, and the variable must not overrule it.
    Case("environment on a desktop without a proxy", {**DESKTOP, "https_proxy": "{proxy}"},
         settings=lambda _port: {"org.gnome.system.proxy": {"mode": "none"}},
         resolves_to_proxy=False),
]


def _environment(profile, extra):
    return {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", **profile.env, **extra}


def _apply_settings(profile, extra, settings):
    for schema, keys in settings.items():
        for key, value in keys.items():
            subprocess.run(["gsettings", "set", schema, key, value],
                           env=_environment(profile, extra), check=True, timeout=COMMAND)


def _gio_answer(profile, extra):
    """(resolver type, proxies) that GIO gives for the update URL with the client's settings."""
    done = subprocess.run(["/usr/bin/python3", "-c", _RESOLVER_CHECK, UPDATE_URL],
                          env=_environment(profile, extra), check=True, timeout=COMMAND,
                          capture_output=True, text=True)
    resolver, proxies = done.stdout.splitlines()
    return resolver, proxies.split()


@pytest.mark.parametrize("case", CASES, ids=lambda c: c.id)
def test_update_query_goes_through_the_systems_proxy(case, launch, profile, standins, x11):
    with ConnectProxy() as proxy:
        extra = {k: v.format(proxy=proxy.url) for k, v in case.env.items()}
        _apply_settings(profile, extra, case.settings(proxy.port))
        resolver, proxies = _gio_answer(profile, extra)
        assert resolver == case.resolver, "the test does not set up what it means to"
        assert proxies == ([proxy.url] if case.resolves_to_proxy else ["direct://"])

        client = launch(tuning={**DISPLAY_TUNING, **extra})
        window = x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
        query = standins.wait_for_request(update_site.HOST, "GET", update_site.QUERY_PATH,
                                          UPDATE_REQUEST, since=client.started_at,
                                          unless=client.gone)
        standins.wait_page_loaded(PAGE_LOADED, since=client.started_at, unless=client.gone)

        tunnels = proxy.tunnels_to(update_site.HOST)
        if case.resolves_to_proxy:
            assert len(tunnels) == 1, f"not once through the proxy: {proxy.requests.snapshot()}"
            [tunnel] = tunnels
            assert tunnel.target == f"{update_site.HOST}:443"
            assert tunnel.answer == 200 and tunnel.at < query.at
        else:
            assert tunnels == [], "the update check took a proxy that the system does not name"
        page_tunnels = proxy.tunnels_to(service_site.HOST)
        assert bool(page_tunnels) == case.resolves_to_proxy, page_tunnels

        x11.request_close(window)
        assert client.wait(PROMPT_EXIT) == 0
        assert client.stderr == b"", client.stderr.decode(errors="replace")
