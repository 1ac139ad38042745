"""Plain-text HTTP on 127.0.0.1:80, to show that nothing ever comes there.

It answers like the TLS stand-ins (same sites, same request journal) and also
records every connection, even one that never sends a request.
"""
import threading
import time
from http.server import ThreadingHTTPServer

from . import tls_server
from .tls_server import Journal

ADDRESS = ("127.0.0.1", 80)


class PlainServer(ThreadingHTTPServer):
    """Context manager serving `sites` ({host: site}) without TLS."""
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, sites, address=ADDRESS):
        self.sites = dict(sites)
        self.requests = Journal()
        self.connections = Journal()  # time.monotonic() of each accepted connection
        self.stopping = threading.Event()
        super().__init__(address, tls_server._Handler)

    def __enter__(self):
        threading.Thread(target=self.serve_forever, name="plain-http", daemon=True).start()
        return self

    def __exit__(self, *_exc):
        self.stopping.set()
        self.shutdown()
        self.server_close()

    def sni_of(self, _connection):
        return None

    def finish_request(self, request, client_address):
        self.connections.add(time.monotonic())
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass
