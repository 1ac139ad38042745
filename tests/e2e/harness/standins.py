"""Both stand-in services on 127.0.0.1:443 inside the sandbox, with waits on what they saw."""
from . import sandbox, service_site, update_site
from .limits import PAGE_LOADED
from .tls_server import TlsServer
from .waiting import WaitTimeout

ADDRESS = ("127.0.0.1", 443)


class StandIns:
    """Context manager running the service and update stand-ins.

    `requests`, `handshakes` and `tls_failures` are Journals; `update.scenario` is pluggable.
    """

    def __init__(self, pki):
        self._pki = pki
        self.service = service_site.ServiceSite()
        self.update = update_site.UpdateSite()
        self._server = None

    def __enter__(self):
        sites = {service_site.HOST: self.service, update_site.HOST: self.update}
        self._server = TlsServer(ADDRESS, sites, self._pki.trusted).start()
        return self

    def __exit__(self, *_exc):
        self._server.stop()

    @property
    def requests(self):
        return self._server.requests

    @property
    def handshakes(self):
        return self._server.handshakes

    @property
    def tls_failures(self):
        return self._server.tls_failures

    def reset(self):
        """Default scenario, trusted certificates, empty journals."""
        self._server.use_authority(self._pki.trusted)
        self.service.reset()
        self.update.reset()
        self.requests.clear()
        self.handshakes.clear()
        self.tls_failures.clear()

    def use_untrusted_certificates(self, host=None):
        """Certificates from the CA the client does not trust, for `host` or both sites."""
        self._server.use_authority(self._pki.untrusted, hosts=host and [host])

    def use_trusted_certificates(self, host=None):
        """Certificates from the CA the client trusts again, for `host` or both sites."""
        self._server.use_authority(self._pki.trusted, hosts=host and [host])

    def use_legacy_tls(self):
        """Both sites speak only TLS 1.0 and 1.1 (until reset)."""
        self._server.use_legacy_tls()

    def use_misnamed_certificate(self, host, issued_to):
        """`host` presents the trusted certificate issued to another name."""
        self._server.use_authority(self._pki.trusted, hosts=[host], issued_to=issued_to)

    def service_requests(self, method=None, path=None, since=0.0):
        return self.requests.snapshot(_matcher(service_site.HOST, method, path, since))

    def wait_for_request(self, host, method, path, timeout, since=0.0, unless=None):
        """First request to host with that method and path (query ignored) after `since`."""
        try:
            return self.requests.wait_for(_matcher(host, method, path, since), timeout,
                                          f"{method} {path} on {host}", unless)
        except WaitTimeout as timeout_error:
            # The journal holds only whole requests: whether connections came,
            # and how their handshakes ended, tells which layer held them up.
            lost = sandbox.current().isolation_lost()
            raise WaitTimeout(f"{timeout_error}; TLS handshakes: {self.handshakes.snapshot()[-20:]!r}; "
                              f"refused handshakes: {self.tls_failures.snapshot()[-20:]!r}"
                              + (f"; replaced by the host during the run: {lost}" if lost else "")) from None

    def wait_page_loaded(self, timeout=PAGE_LOADED, since=0.0, unless=None):
        """The page's load report (a Request; its body has the viewport size)."""
        return self.wait_for_request(service_site.HOST, "POST", service_site.LOAD_REPORT,
                                     timeout, since, unless)

    def wait_viewport(self, size, timeout, since=0.0):
        """A load or resize report whose viewport is `size` (width, height)."""
        def match(request):
            return (request.host == service_site.HOST and request.at >= since
                    and request.path in (service_site.LOAD_REPORT, service_site.VIEWPORT_REPORT)
                    and service_site.viewport(request) == tuple(size))
        return self.requests.wait_for(match, timeout, f"page viewport {size}")


def _matcher(host, method, path, since):
    def match(request):
        return (request.host == host and request.at >= since
                and (method is None or request.method == method)
                and (path is None or request.path.split("?")[0] == path))
    return match
