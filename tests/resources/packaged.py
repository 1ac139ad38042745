"""Builds and installs the client's Debian package from the build tree under test."""
import configparser
import os
import shutil
import subprocess
from pathlib import Path

APP_ID = "com.tarvik.orvela2"
PACKAGE = "tarvik-orvela2"
VERSION = "2.0.0"
HOST_STATUS = Path("/var/lib/dpkg/status")


def build_dir() -> Path:
    value = os.environ.get("ORVELA_BUILD_DIR", "")
    if not value:
        raise RuntimeError("set ORVELA_BUILD_DIR to the build tree (ctest does)")
    return Path(value)


def run(*argv, timeout=300, **kwargs):
    return subprocess.run([str(a) for a in argv], check=True, capture_output=True, text=True,
                          timeout=timeout, **kwargs)


def make_deb(out: Path) -> Path:
    """Runs cpack on the build tree; returns the one .deb it wrote."""
    run("cpack", "-G", "DEB", "--config", build_dir() / "CPackConfig.cmake", "-B", out)
    debs = sorted(out.glob("*.deb"))
    assert len(debs) == 1, debs
    return debs[0]


def control_field(deb: Path, field: str) -> str:
    return run("dpkg-deb", "--field", deb, field).stdout.strip()


def depends(deb: Path):
    """Package names in the Depends field (first choice of each alternative)."""
    names = []
    for clause in control_field(deb, "Depends").split(","):
        first = clause.split("|")[0].strip()
        names.append(first.split("(")[0].strip().split(":")[0])
    return names


def install_deb(deb: Path, root: Path) -> Path:
    """Installs the package with dpkg into an empty root. Its package database holds
    this system's records of the packages named in Depends, so dpkg checks their
    names and versions as it would on a system that has them installed."""
    admin = root / "var" / "lib" / "dpkg"
    for sub in ("info", "updates", "triggers"):
        (admin / sub).mkdir(parents=True, exist_ok=True)
    wanted = set(depends(deb))
    stanzas = HOST_STATUS.read_text(encoding="utf-8").split("\n\n")
    kept = [s for s in stanzas
            if any(line.startswith("Package: ") and line[9:] in wanted for line in s.splitlines())]
    (admin / "status").write_text("\n\n".join(kept) + "\n", encoding="utf-8")
    (admin / "available").touch()
    run("dpkg", f"--root={root}", "--log=/dev/null", "--install", deb)
    return root


def desktop_entry(path: Path):
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",))
    parser.optionxform = str  # keys are case-sensitive
    parser.read(path, encoding="utf-8")
    return dict(parser["Desktop Entry"])
