"""The page is only shown from a server whose certificate the system trusts."""
import time

from harness import service_site
from harness.limits import PAGE_LOADED, SETTLE, WINDOW_MAPPED
from harness.waiting import wait_until


def test_untrusted_certificate_is_refused(standins, launch, x11):
    standins.use_untrusted_certificates()
    client = launch()
    x11.wait_for_client_window(client.pid, WINDOW_MAPPED, unless=client.gone)

    def contact():
        return (standins.tls_failures.snapshot(lambda f: f.sni == service_site.HOST)
                or standins.service_requests())
    wait_until(contact, PAGE_LOADED, "the client to contact the service", unless=client.gone)
    time.sleep(SETTLE)  # a client ignoring the refusal would ask again meanwhile
    assert standins.service_requests() == [], "fetched from an untrusted server"
    assert client.running()
