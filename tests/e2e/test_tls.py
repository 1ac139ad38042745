"""The page is only shown from a server whose certificate the system trusts; pages and
the update check speak TLS 1.2 or newer."""
import subprocess

import pytest

from harness import service_site, update_site
from harness.limits import COMMAND, ERROR_PAGE, UPDATE_REQUEST, WINDOW_MAPPED
from harness.processes import BUBBLEWRAP
from harness.update_check import update_requests
from harness.waiting import wait_until
from test_load_errors import shown_page, wait_error_page


def test_untrusted_certificate_is_refused(standins, launch, x11, accessibility):
    standins.use_untrusted_certificates()
    client = launch(tuning={})  # readable by assistive technology
    x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
    # The client's last word on the load: its page for a refused certificate.
    wait_error_page(accessibility, client, "certificate")
    assert standins.tls_failures.snapshot(lambda f: f.sni == service_site.HOST)
    assert standins.service_requests() == [], "fetched from an untrusted server"


# Lets OpenSSL clients that keep its defaults speak TLS 1.0 and 1.1 again.
LEGACY_OPENSSL_CONF = """\
openssl_conf = openssl_init
[openssl_init]
ssl_conf = ssl_sect
[ssl_sect]
system_default = system_default_sect
[system_default_sect]
MinProtocol = TLSv1
CipherString = DEFAULT:@SECLEVEL=0
"""


def test_update_check_refuses_tls_below_1_2(standins, launch, x11, tmp_path):
    conf = tmp_path / "openssl-legacy.cnf"
    conf.write_text(LEGACY_OPENSSL_CONF)
    env = {"OPENSSL_CONF": str(conf)}
    standins.use_legacy_tls()
    standins.update.scenario = update_site.json_reply(update_site.offer())
    # Under this configuration libcurl with its default settings does connect.
    control = subprocess.run(
        ["curl", "-sS", "-o", "/dev/null", update_site.ORIGIN + update_site.QUERY_PATH],
        env={"PATH": "/usr/bin:/bin", **env}, capture_output=True, timeout=COMMAND)
    assert control.returncode == 0, control.stderr.decode(errors="replace")

    client = launch(env=env)
    x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)
    standins.tls_failures.wait_for(
        lambda f: f.sni == update_site.HOST and f.at >= client.started_at, UPDATE_REQUEST,
        "the update check's handshake to fail", unless=client.gone)
    # A client that gave in would ask again before it ends: it is ended and then read.
    client.end()
    assert update_requests(standins, since=client.started_at) == []


@pytest.mark.parametrize("sandboxed", [True, False], ids=["sandboxed", "unsandboxed"])
def test_pages_refuse_tls_below_1_2(standins, launch, x11, accessibility, unusable, sandboxed):
    if not sandboxed:
        unusable(BUBBLEWRAP)
    standins.use_legacy_tls()
    # The user's own setting must not lower the floor either.
    client = launch(tuning={}, env={"G_TLS_GNUTLS_PRIORITY": "NORMAL:+VERS-TLS1.1:+VERS-TLS1.0"})
    x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)

    def error_page():
        page = shown_page(accessibility, client)
        # The handshake fails over the version: the service "did not answer".
        return page is not None and page.is_error_page and page.says("unanswered")
    wait_until(error_page, ERROR_PAGE, "the error page for a refused connection",
               interval=0.2, unless=client.gone)
    assert standins.tls_failures.snapshot(lambda f: f.sni == service_site.HOST)
    assert standins.service_requests() == [], "fetched from a server below TLS 1.2"
