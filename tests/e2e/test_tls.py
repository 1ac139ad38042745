"""The page is only shown from a server whose certificate the system trusts."""
import time

from harness import service_site
from harness.waiting import PAGE_LOADED, WINDOW_MAPPED, wait_until

SETTLE = 1  # after a refused handshake, time a client ignoring it would need to ask again


def test_untrusted_certificate_is_refused(standins, launch, x11):
    standins.use_untrusted_certificates()
    client = launch()
    x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)

    def contact():
        return (standins.tls_failures.snapshot(lambda f: f.sni == service_site.HOST)
                or standins.service_requests())
    wait_until(contact, PAGE_LOADED, "the client to contact the service", unless=client.gone)
    time.sleep(SETTLE)
    assert standins.service_requests() == [], "fetched from an untrusted server"
    assert client.running()
