"""setup.exe, made by cpack from this build tree, installed and uninstalled
silently under Wine in a throw-away prefix. The prefix has no web view
runtime, so every install here also runs through the missing-runtime notice."""
import os
import pwd
import re
import shutil
import struct
import subprocess
import tempfile
from pathlib import Path

import pytest

BUILD = Path(os.environ["ORVELA_BUILD_DIR"])
CPACK = os.environ.get("ORVELA_CPACK", "cpack")
CLIENT = Path(os.environ["ORVELA_WIN_CLIENT"])
COMMAND = 120  # seconds: any one cpack or Wine run

PRODUCT = "TarvikOrvela2.0"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.tarvik.orvela2"
PROFILE = "com.tarvik.orvela2"
USER = pwd.getpwuid(os.getuid()).pw_name
INSTALL_DIR = rf"C:\users\{USER}\AppData\Local\Programs\{PRODUCT}"
PROGRAMS = ["tarvik-orvela2.exe", "WebView2Loader.dll", "uninstall.exe"]


# ---- the version block, read from the PE files ------------------------------

RT_VERSION = 16


def _resource_leaves(data, rsrc, base, offset=0, depth=0):
    """(type id, data) of every leaf under the resource directory at `offset`."""
    named, ids = struct.unpack_from("<HH", data, rsrc + offset + 12)
    for i in range(named + ids):
        name, target = struct.unpack_from("<II", data, rsrc + offset + 16 + 8 * i)
        if target & 0x80000000:
            for kind, leaf in _resource_leaves(data, rsrc, base, target & 0x7FFFFFFF, depth + 1):
                yield (name if depth == 0 else kind), leaf
        else:
            rva, size = struct.unpack_from("<II", data, rsrc + target)
            yield None, data[rsrc + rva - base:rsrc + rva - base + size]


def version_resource(path):
    data = Path(path).read_bytes()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0"
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    table = pe + 24 + optional_size
    for i in range(sections):
        name, _, rva, _, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if name.rstrip(b"\0") == b".rsrc":
            (block,) = [leaf for kind, leaf in _resource_leaves(data, raw, rva) if kind == RT_VERSION]
            return block
    raise AssertionError(f"{path} has no resources")


def version_nodes(data, pos=0):
    """A VS_VERSIONINFO block as (key, value, children), text values decoded."""
    length, value_length, text = struct.unpack_from("<HHH", data, pos)
    end = pos + length
    key_end = data.index(b"\0\0", pos + 6)
    while (key_end - pos) % 2:
        key_end = data.index(b"\0\0", key_end + 1)
    key = data[pos + 6:key_end].decode("utf-16-le")
    p = (key_end + 2 + 3) & ~3
    raw = data[p:p + (value_length * 2 if text else value_length)]
    value = raw.decode("utf-16-le").rstrip("\0") if text else raw
    p = (p + len(raw) + 3) & ~3
    children = []
    while p < end:
        child, p = version_nodes(data, p)
        children.append(child)
    return (key, value, children), (end + 3) & ~3


def version_block(path):
    (key, fixed, children), _ = version_nodes(version_resource(path))
    assert key == "VS_VERSION_INFO"
    file_and_product = struct.unpack_from("<4I", fixed, 8)
    strings = {table: {k: v for k, v, _ in entries}
               for name, _, tables in children if name == "StringFileInfo"
               for table, _, entries in tables}
    return file_and_product, strings


@pytest.fixture(scope="module")
def setup_exe(tmp_path_factory):
    out = tmp_path_factory.mktemp("cpack")
    log = out / "cpack.log"
    with log.open("w") as sink:
        status = subprocess.run([CPACK, "-G", "NSIS", "--config", BUILD / "CPackConfig.cmake", "-B", out],
                                cwd=BUILD, stdout=sink, stderr=subprocess.STDOUT, timeout=COMMAND).returncode
    assert status == 0, log.read_text()
    return out / "setup.exe"


def test_setup_carries_the_version_block_of_the_executable(setup_exe):
    versions, strings = version_block(setup_exe)
    assert (versions, strings) == version_block(CLIENT)
    assert list(strings) == ["000004b0"] and strings["000004b0"]["ProductVersion"] == "2.0.0"


# ---- install and uninstall under Wine ---------------------------------------

class Prefix:
    def __init__(self, root: Path):
        self.root = root
        # No menu entries for the host's desktop, and nothing in the real HOME.
        self.env = {"PATH": "/usr/bin:/bin", "HOME": str(root / "home"), "WINEPREFIX": str(root / "wine"),
                    "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=,winemenubuilder.exe=d"}
        self.users = root / "wine" / "drive_c" / "users" / USER
        self.runs = 0

    def unix(self, windows_path):
        assert windows_path.startswith("C:\\")
        return self.root / "wine" / "drive_c" / Path(*windows_path[3:].split("\\"))

    def run(self, *command, wait_for_all=False):
        """Runs a command under Wine; with `wait_for_all`, also every program it
        started (the prefix's server ends a few seconds after its last one)."""
        self.runs += 1
        out, err = (self.root / f"{self.runs}.{name}" for name in ("out", "err"))
        with out.open("w") as stdout, err.open("w") as stderr:
            status = subprocess.run(command, env=self.env, stdout=stdout, stderr=stderr,
                                    timeout=COMMAND).returncode
            if wait_for_all:
                subprocess.run(["wineserver", "-w"], env=self.env, timeout=COMMAND)
        return status, out.read_text(errors="replace"), err.read_text(errors="replace")

    def uninstall_entry(self):
        status, out, _ = self.run("wine", "reg", "query", UNINSTALL_KEY)
        if status != 0:
            return None
        values = {}
        for name, kind, value in re.findall(r"^\s+(\S+)\s+(REG_\w+)\s+(.*?)\s*$", out, re.M):
            values[name] = int(value, 16) if kind == "REG_DWORD" else value
        return values


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    """One prefix for the module: the second install follows an uninstall."""
    root = tmp_path_factory.mktemp("wine")
    (root / "home").mkdir()
    p = Prefix(root)
    yield p
    subprocess.run(["wineserver", "-k"], env=p.env, timeout=COMMAND, stderr=subprocess.DEVNULL)
    shutil.rmtree(root / "wine", ignore_errors=True)


def installed_paths(prefix):
    return [prefix.unix(rf"{INSTALL_DIR}\{name}") for name in PROGRAMS] + [
        prefix.users / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs" / f"{PRODUCT}.lnk"]


@pytest.mark.parametrize("switches, profile_kept", [([], True), (["/REMOVEPROFILE"], False)],
                         ids=["keeps-profile", "removes-profile"])
def test_silent_install_then_uninstall(setup_exe, prefix, switches, profile_kept):
    status, _, err = prefix.run("wine", str(setup_exe), "/S")
    assert status == 0, err
    paths = installed_paths(prefix)
    assert [p for p in paths if not p.is_file()] == []
    assert rf"{INSTALL_DIR}\tarvik-orvela2.exe".encode() in paths[-1].read_bytes(), "the shortcut's target"

    entry = prefix.uninstall_entry()
    assert entry, "no uninstall entry"
    size_kib = sum(p.stat().st_size for p in paths[:3]) // 1024
    assert abs(entry.pop("EstimatedSize") - size_kib) <= len(PROGRAMS)
    assert entry == {
        "DisplayName": PRODUCT,
        "DisplayVersion": "2.0.0",
        "Publisher": "tarvik",
        "DisplayIcon": rf"{INSTALL_DIR}\tarvik-orvela2.exe",
        "InstallLocation": INSTALL_DIR,
        "UninstallString": rf'"{INSTALL_DIR}\uninstall.exe"',
        "QuietUninstallString": rf'"{INSTALL_DIR}\uninstall.exe" /S',
        "NoModify": 1,
        "NoRepair": 1,
    }

    profile = prefix.users / "AppData/Local" / PROFILE
    (profile / "EBWebView").mkdir(parents=True, exist_ok=True)
    (profile / "EBWebView" / "Local State").write_text("{}")
    # The uninstaller hands over to a copy of itself and returns at once.
    status, _, err = prefix.run("wine", str(prefix.unix(rf"{INSTALL_DIR}\uninstall.exe")), "/S", *switches,
                                wait_for_all=True)
    assert status == 0, err
    assert [p for p in paths if p.exists()] == []
    assert not prefix.unix(INSTALL_DIR).exists()
    assert prefix.uninstall_entry() is None
    assert (profile / "EBWebView" / "Local State").is_file() == profile_kept
    assert profile.exists() == profile_kept
