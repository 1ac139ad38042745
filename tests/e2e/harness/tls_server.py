"""HTTPS server on one address serving several host names, recording everything it sees.

Each connection gets the certificate for the name it asked for (SNI). Each
request is recorded, then answered by the site registered for its Host
header. Sites return a Reply; Reply.withheld() keeps the client waiting.
"""
import socket
import ssl
import threading
import time
import warnings
from dataclasses import dataclass
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from .limits import IDLE_CONNECTION, TLS_HANDSHAKE, WITHHELD_REPLY
from .waiting import WaitTimeout, check_abandon

_ABANDON_CHECK = 0.1  # how often a wait with `unless` asks whether to give up


@dataclass(frozen=True)
class Request:
    """One request as it arrived; `at` is time.monotonic() when its headers were read."""
    at: float
    sni: str | None
    host: str
    method: str
    path: str
    version: str
    headers: tuple
    body: bytes

    def header(self, name):
        """First value of a header, case-insensitively; None if absent."""
        return next((v for k, v in self.headers if k.lower() == name.lower()), None)

    @property
    def request_line(self):
        return f"{self.method} {self.path} {self.version}"


@dataclass(frozen=True)
class Handshake:
    """A connection whose TLS handshake completed, as far as the server can tell."""
    at: float
    sni: str | None


@dataclass(frozen=True)
class TlsFailure:
    """A connection whose TLS handshake did not complete."""
    at: float
    sni: str | None
    reason: str


@dataclass(frozen=True)
class Reply:
    status: int = 200
    body: bytes = b""
    headers: tuple = ()
    withhold: bool = False
    hang_up: bool = False
    headers_after: float = 0  # seconds before the status line goes out
    body_after: float = 0     # seconds between the headers and the body
    cut_after: int | None = None  # bytes of the body sent before the connection drops
    chunked: bool = False  # no Content-Length: the client learns the size only by reading
    close_delimited: bool = False  # neither a length nor chunks: the body ends where the connection does
    close_notify: bool = False  # a cut-off connection ends with a clean TLS close, not a bare hang-up

    @classmethod
    def withheld(cls):
        """No answer at all until the server stops."""
        return cls(withhold=True)

    @classmethod
    def hung_up(cls):
        """The connection closes without an answer."""
        return cls(hang_up=True)


class Journal:
    """Thread-safe append-only record with bounded waits for a matching entry."""

    def __init__(self):
        self._items = []
        self._changed = threading.Condition()

    def add(self, item):
        with self._changed:
            self._items.append(item)
            self._changed.notify_all()

    def clear(self):
        with self._changed:
            self._items.clear()

    def snapshot(self, match=lambda item: True):
        with self._changed:
            return [item for item in self._items if match(item)]

    def wait_for(self, match, timeout, what, unless=None):
        """First entry satisfying `match`, waiting at most `timeout` seconds for it.

        `unless` returns a reason to give up early, or None.
        """
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                found = next((item for item in self._items if match(item)), None)
                if found is not None:
                    return found
                check_abandon(unless, what)
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    # The latest entries: what happened last is what tells.
                    raise WaitTimeout(f"timed out after {timeout:g}s waiting for {what}; "
                                      f"recorded, latest last: ...{repr(self._items)[-4000:]}")
                self._changed.wait(min(remaining, _ABANDON_CHECK) if unless else remaining)


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = IDLE_CONNECTION

    def do_GET(self):
        self._serve()

    do_POST = do_PUT = do_HEAD = do_DELETE = do_OPTIONS = do_PATCH = do_GET

    def _serve(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        host = (self.headers.get("Host") or "").split(":")[0].lower()
        request = Request(at=time.monotonic(), sni=self.server.sni_of(self.connection),
                          host=host, method=self.command, path=self.path,
                          version=self.request_version, headers=tuple(self.headers.items()),
                          body=body)
        self.server.requests.add(request)
        site = self.server.sites.get(host)
        reply = site.respond(request) if site else Reply(421, b"unknown host\n")
        if reply.withhold:
            self.server.stopping.wait(WITHHELD_REPLY)
            self.close_connection = True
            return
        if reply.hang_up:
            self.close_connection = True
            return
        if reply.headers_after:
            self.server.stopping.wait(reply.headers_after)
        self.send_response(reply.status)
        for name, value in reply.headers:
            self.send_header(name, value)
        if reply.chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif reply.close_delimited:
            self.send_header("Connection", "close")
        else:
            self.send_header("Content-Length", str(len(reply.body)))
        self.end_headers()
        if self.command != "HEAD":
            if reply.body_after:
                self.server.stopping.wait(reply.body_after)
            if reply.chunked:
                self._write_chunks(reply.body[:reply.cut_after], final=reply.cut_after is None)
            elif reply.cut_after is not None:
                # Content-Length promised the whole body: the client sees a transfer cut short.
                self.wfile.write(reply.body[:reply.cut_after])
            else:
                self.wfile.write(reply.body)
            if reply.cut_after is not None or reply.close_delimited:
                self._cut_off(reply.close_notify)

    def _write_chunks(self, body, size=65536, final=True):
        try:
            for start in range(0, len(body), size):
                piece = body[start:start + size]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            if final:
                self.wfile.write(b"0\r\n\r\n")
        except OSError:
            self.close_connection = True  # the client stopped reading

    def _cut_off(self, close_notify):
        self.close_connection = True
        try:
            self.wfile.flush()
            if close_notify:
                # What a server that ends the stream on purpose sends; without it
                # the client sees the connection drop.
                self.connection.unwrap()
        except (OSError, ValueError):
            pass  # the client hung up first

    def log_message(self, *_args):
        pass


def _server_name_in_hello(sock):
    """The host name in the client's first TLS record (a ClientHello), read without consuming it."""
    try:
        data = sock.recv(16384, socket.MSG_PEEK)
        if len(data) < 5 or data[0] != 0x16 or data[5] != 0x01:
            return None
        at = 9 + 2 + 32  # record and handshake headers, client version, random
        at += 1 + data[at]  # session id
        at += 2 + int.from_bytes(data[at:at + 2], "big")  # cipher suites
        at += 1 + data[at]  # compression methods
        end = at + 2 + int.from_bytes(data[at:at + 2], "big")
        at += 2
        while at + 4 <= min(end, len(data)):
            kind, size = int.from_bytes(data[at:at + 2], "big"), int.from_bytes(data[at + 2:at + 4], "big")
            if kind == 0:  # server_name: list length, name type, name length, name
                length = int.from_bytes(data[at + 7:at + 9], "big")
                return data[at + 9:at + 9 + length].decode("ascii", errors="replace")
            at += 4 + size
    except (OSError, IndexError):
        pass
    return None


class TlsServer(ThreadingHTTPServer):
    """Serves `sites` ({host: site}) over TLS; certificates come from a pki.Authority."""
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, sites, authority):
        self.sites = dict(sites)
        self.requests = Journal()
        self.handshakes = Journal()
        self.tls_failures = Journal()
        self.stopping = threading.Event()
        self.use_authority(authority)
        super().__init__(address, _Handler)

    def use_authority(self, authority, hosts=None, issued_to=None):
        """Presents certificates issued by `authority` from the next connection on.

        Only for `hosts` if given (the others keep theirs); `issued_to` names whose
        certificate to present instead of each host's own.
        """
        contexts = dict(getattr(self, "_contexts", {}))
        for host in hosts or self.sites:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            owner = issued_to or host
            context.load_cert_chain(authority.cert(owner), authority.key(owner))
            context.set_alpn_protocols(["http/1.1"])
            contexts[host] = context
        default = next(iter(contexts.values()))
        default.sni_callback = self._pick_context
        self._contexts, self._default = contexts, default
        self._hosts_by_context = {id(c): h for h, c in contexts.items()}

    def use_legacy_tls(self):
        """Offers only TLS 1.0 and 1.1 from the next connection on, until use_authority.

        All hosts alike: the version is settled before the name picks a context.
        OpenSSL 3 allows these versions only at security level 0.
        """
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            for context in self._contexts.values():
                context.set_ciphers("DEFAULT:@SECLEVEL=0")
                context.minimum_version = ssl.TLSVersion.TLSv1
                context.maximum_version = ssl.TLSVersion.TLSv1_1

    def _pick_context(self, tls, server_name, _initial):
        if server_name in self._contexts:
            tls.context = self._contexts[server_name]

    def sni_of(self, tls):
        return self._hosts_by_context.get(id(tls.context))

    def finish_request(self, request, client_address):
        request.settimeout(TLS_HANDSHAKE)
        # A handshake refused over its version fails before the name picks a context.
        asked_for = _server_name_in_hello(request)
        tls = self._default.wrap_socket(request, server_side=True, do_handshake_on_connect=False)
        try:
            try:
                tls.do_handshake()
            except (ssl.SSLError, OSError) as error:
                self.tls_failures.add(TlsFailure(time.monotonic(), asked_for or self.sni_of(tls), str(error)))
                return
            # A client may still reject the certificate now (e.g. its name) and hang up.
            self.handshakes.add(Handshake(time.monotonic(), self.sni_of(tls)))
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            tls.close()

    def handle_error(self, request, client_address):
        pass  # clients hanging up mid-request are normal here

    def start(self):
        threading.Thread(target=self.serve_forever, name="tls-server", daemon=True).start()
        return self

    def stop(self):
        self.stopping.set()
        self.shutdown()
        self.server_close()
