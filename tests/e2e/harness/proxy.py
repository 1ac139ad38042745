"""Stand-in for a web proxy on loopback: tunnels CONNECT requests and journals each one.

Only tunnels to loopback addresses (inside the sandbox the service names
resolve there); anything else, and every method but CONNECT, is refused.
"""
import ipaddress
import select
import socket
import socketserver
import threading
import time
from dataclasses import dataclass

from .limits import IDLE_CONNECTION, TLS_HANDSHAKE
from .tls_server import Journal

_HEAD_LIMIT = 16384
_REASONS = {403: "Forbidden", 405: "Method Not Allowed", 502: "Bad Gateway"}


@dataclass(frozen=True)
class ProxyRequest:
    """One request as the proxy read it; `at` is time.monotonic() on arrival."""
    at: float
    method: str
    target: str      # "host:port" for CONNECT
    headers: tuple
    answer: int      # the status the proxy gave


class _Handler(socketserver.BaseRequestHandler):
    def handle(self):
        self.request.settimeout(TLS_HANDSHAKE)
        head = self._read_head()
        if head is None:
            return
        lines = head.decode("latin-1").split("\r\n")
        method, target, *_ = lines[0].split(" ") + ["", ""]
        headers = tuple(tuple(part.strip() for part in line.split(":", 1))
                        for line in lines[1:] if ":" in line)
        upstream, status = self._open(method, target)
        self.server.requests.add(ProxyRequest(time.monotonic(), method, target, headers, status))
        if upstream is None:
            self.request.sendall(f"HTTP/1.1 {status} {_REASONS[status]}\r\n"
                                 "Content-Length: 0\r\nConnection: close\r\n\r\n".encode())
            return
        with upstream:
            self.request.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            self._relay(upstream)

    def _read_head(self):
        data = b""
        while b"\r\n\r\n" not in data:
            try:
                chunk = self.request.recv(4096)
            except OSError:
                return None
            if not chunk or len(data) > _HEAD_LIMIT:
                return None
            data += chunk
        return data.split(b"\r\n\r\n", 1)[0]

    @staticmethod
    def _open(method, target):
        if method != "CONNECT":
            return None, 405
        host, _, port = target.rpartition(":")
        try:
            address = socket.getaddrinfo(host.strip("[]"), int(port), type=socket.SOCK_STREAM)[0]
        except (OSError, ValueError):
            return None, 502
        if not ipaddress.ip_address(address[4][0]).is_loopback:
            return None, 403
        try:
            return socket.create_connection(address[4][:2], timeout=TLS_HANDSHAKE), 200
        except OSError:
            return None, 502

    def _relay(self, upstream):
        ends = {self.request: upstream, upstream: self.request}
        while not self.server.stopping.is_set():
            ready, _, _ = select.select(list(ends), [], [], IDLE_CONNECTION)
            if not ready:
                return
            for end in ready:
                try:
                    data = end.recv(65536)
                    if not data:
                        return
                    ends[end].sendall(data)
                except OSError:
                    return


class ConnectProxy(socketserver.ThreadingTCPServer):
    """Context manager serving on 127.0.0.1 (a free port); `requests` is a Journal."""
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address=("127.0.0.1", 0)):
        self.requests = Journal()
        self.stopping = threading.Event()
        super().__init__(address, _Handler)

    @property
    def url(self):
        host, port = self.server_address
        return f"http://{host}:{port}"

    @property
    def port(self):
        return self.server_address[1]

    def __enter__(self):
        threading.Thread(target=self.serve_forever, name="connect-proxy", daemon=True).start()
        return self

    def __exit__(self, *_exc):
        self.stopping.set()
        self.shutdown()
        self.server_close()

    def handle_error(self, request, client_address):
        pass  # clients hanging up mid-tunnel are normal here

    def tunnels_to(self, host, since=0.0):
        """The CONNECT requests for `host` (any port) after `since`."""
        return self.requests.snapshot(lambda r: r.method == "CONNECT" and r.at >= since
                                      and r.target.rpartition(":")[0] == host)
