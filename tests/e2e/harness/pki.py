"""Throw-away certificate authorities and server certificates, made with openssl.

Two authorities are made per sandbox: "trusted" is appended to the system
bundle, "untrusted" never is, so a client that skips verification shows up.
"""
import secrets
import subprocess
from dataclasses import dataclass
from pathlib import Path

from .limits import COMMAND

TRUSTED = "trusted"
UNTRUSTED = "untrusted"
_DAYS = "3"

_CONFIG = """\
[req]
distinguished_name = dn
prompt = no
[dn]
O = Orvela e2e
[ca_ext]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[server_ext]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = @names
[names]
{names}
"""


@dataclass(frozen=True)
class Authority:
    """One CA folder: ca.crt plus <host>.crt / <host>.key for each server name."""
    root: Path

    @property
    def ca_cert(self) -> Path:
        return self.root / "ca.crt"

    def cert(self, host: str) -> Path:
        return self.root / f"{host}.crt"

    def key(self, host: str) -> Path:
        return self.root / f"{host}.key"


@dataclass(frozen=True)
class Pki:
    root: Path

    def authority(self, name: str) -> Authority:
        return Authority(self.root / name)

    @property
    def trusted(self) -> Authority:
        return self.authority(TRUSTED)

    @property
    def untrusted(self) -> Authority:
        return self.authority(UNTRUSTED)


def create(root: Path, hosts) -> Pki:
    """Makes both authorities under `root`, each with a certificate per host."""
    result = Pki(root)
    for name in (TRUSTED, UNTRUSTED):
        _make_authority(result.authority(name), name, hosts)
    return result


def _make_authority(authority: Authority, label: str, hosts):
    authority.root.mkdir(parents=True, mode=0o700)
    ca_key = authority.root / "ca.key"
    config = authority.root / "ca.cnf"
    config.write_text(_CONFIG.format(names="DNS.1 = unused.invalid"))
    _openssl("req", "-x509", "-new", *_new_key(ca_key), "-config", config,
             "-extensions", "ca_ext", "-subj", f"/O=Orvela e2e/CN=Orvela e2e {label} CA",
             "-days", _DAYS, "-out", authority.ca_cert)
    for host in hosts:
        csr = authority.root / f"{host}.csr"
        host_config = authority.root / f"{host}.cnf"
        host_config.write_text(_CONFIG.format(names=f"DNS.1 = {host}"))
        _openssl("req", "-new", *_new_key(authority.key(host)), "-config", host_config,
                 "-subj", f"/CN={host}", "-out", csr)
        _openssl("x509", "-req", "-in", csr, "-CA", authority.ca_cert, "-CAkey", ca_key,
                 "-set_serial", str(secrets.randbits(63)), "-days", _DAYS,
                 "-extfile", host_config, "-extensions", "server_ext",
                 "-out", authority.cert(host))


def _new_key(path: Path):
    return ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", path]


def _openssl(*args):
    run = subprocess.run(["openssl", *map(str, args)], stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=COMMAND)
    if run.returncode != 0:
        raise RuntimeError(f"openssl {args[0]} failed: {run.stderr.decode(errors='replace')}")
