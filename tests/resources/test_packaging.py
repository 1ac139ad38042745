"""What `cmake --install` and the Debian package put on a system, from this build tree."""
import os
import re
import shlex
import subprocess
import xml.etree.ElementTree as ET
from pathlib import Path

import pytest

import imagefiles
import packaged
from packaged import APP_ID, PACKAGE, VERSION, run

SOURCE = Path(os.environ.get("ORVELA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
DESCRIPTION = "TarvikOrvela2.0 生成式引擎优化客户端"
ICON_SIZES = {"32x32": 32, "128x128": 128, "256x256": 256}
FILES = {  # relative to the prefix
    "bin/tarvik-orvela2",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    *(f"share/icons/hicolor/{size}/apps/{APP_ID}.png" for size in ICON_SIZES),
}
# Packages the client cannot start without on a bare system.
REQUIRED_DEPENDS = {"libgtk-3-0", "libwebkit2gtk-4.1-0", "libcurl4"}


def files_under(root: Path):
    return {str(p.relative_to(root)) for p in root.rglob("*") if not p.is_dir()}


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    prefix = tmp_path_factory.mktemp("install") / "usr"
    run("cmake", "--install", packaged.build_dir(), "--prefix", prefix)
    return prefix


@pytest.fixture(scope="module")
def deb(tmp_path_factory):
    return packaged.make_deb(tmp_path_factory.mktemp("cpack"))


@pytest.fixture(scope="module")
def installed_root(deb, tmp_path_factory):
    return packaged.install_deb(deb, tmp_path_factory.mktemp("root"))


def check_layout(prefix: Path):
    """The shared checks of an installed tree, whichever way it was installed."""
    assert files_under(prefix) == FILES
    binary = prefix / "bin" / "tarvik-orvela2"
    assert os.access(binary, os.X_OK)
    for size, pixels in ICON_SIZES.items():
        png = imagefiles.read(prefix / "share" / "icons" / "hicolor" / size / "apps" / f"{APP_ID}.png")
        assert (png.width, png.height) == (pixels, pixels), size

    entry = packaged.desktop_entry(prefix / "share" / "applications" / f"{APP_ID}.desktop")
    assert entry["Type"] == "Application"
    assert entry["Name"] == "TarvikOrvela2.0"
    assert entry["Comment"] == DESCRIPTION
    assert entry["Icon"] == APP_ID
    assert entry["Terminal"] == "false"
    # Docks match windows to the entry by this class on X11 and by the entry's
    # name on Wayland: both are the identifier.
    assert entry["StartupWMClass"] == APP_ID
    # The menu runs Exec through PATH; the package's bin folder is on it.
    command, *args = shlex.split(entry["Exec"])
    assert (command, args) == ("tarvik-orvela2", [])
    assert (prefix / "bin" / command).is_file()


def test_cmake_install_puts_everything_in_place(prefix):
    check_layout(prefix)
    for size, name in (("32x32", "32x32.png"), ("128x128", "128x128.png"),
                       ("256x256", "128x128@2x.png")):
        installed = prefix / "share" / "icons" / "hicolor" / size / "apps" / f"{APP_ID}.png"
        assert installed.read_bytes() == (SOURCE / "icons" / name).read_bytes()


def test_desktop_entry_and_metainfo_validate(prefix):
    desktop = prefix / "share" / "applications" / f"{APP_ID}.desktop"
    result = subprocess.run(["desktop-file-validate", str(desktop)], capture_output=True,
                            text=True, timeout=60)
    assert result.returncode == 0 and not result.stdout.strip(), result.stdout + result.stderr
    # validate-tree also checks that the metainfo's launchable names a desktop file there.
    metainfo = prefix / "share" / "metainfo" / f"{APP_ID}.metainfo.xml"
    for argv in (["appstreamcli", "validate", "--no-net", "--pedantic", str(metainfo)],
                 ["appstreamcli", "validate-tree", "--no-net", str(prefix.parent)]):
        result = subprocess.run(argv, capture_output=True, text=True, timeout=60)
        assert result.returncode == 0, result.stdout + result.stderr


def test_metainfo_carries_the_identity(prefix):
    root = ET.parse(prefix / "share" / "metainfo" / f"{APP_ID}.metainfo.xml").getroot()
    assert root.tag == "component" and root.get("type") == "desktop-application"
    assert root.findtext("id") == APP_ID
    assert root.findtext("name") == "TarvikOrvela2.0"
    assert DESCRIPTION in " ".join(root.find("description").itertext())
    (launchable,) = root.findall("launchable")
    assert (launchable.get("type"), launchable.text) == ("desktop-id", f"{APP_ID}.desktop")
    assert [b.text for b in root.findall("provides/binary")] == ["tarvik-orvela2"]
    assert root.find("content_rating") is not None
    assert [r.get("version") for r in root.findall("releases/release")] == [VERSION]


def test_deb_is_named_for_the_package_and_lists_its_files(deb):
    arch = run("dpkg", "--print-architecture").stdout.strip()
    assert deb.name == f"{PACKAGE}_{VERSION}_{arch}.deb"
    listing = run("dpkg-deb", "--contents", deb).stdout
    files = {line.split()[-1] for line in listing.splitlines() if not line.startswith("d")}
    assert files == {f"./usr/{f}" for f in FILES}
    assert re.search(r"^-rwxr-xr-x root/root .* \./usr/bin/tarvik-orvela2$", listing, re.M)


def test_deb_control_declares_identity_and_dependencies(deb):
    assert packaged.control_field(deb, "Package") == PACKAGE
    assert packaged.control_field(deb, "Version") == VERSION
    assert packaged.control_field(deb, "Description").splitlines()[0] == DESCRIPTION
    assert REQUIRED_DEPENDS <= set(packaged.depends(deb))


def test_deb_depends_covers_every_library_the_executable_loads(deb, tmp_path):
    """On a clean system only Depends brings the libraries in: each library named
    in the executable must come from a package that Depends lists."""
    run("dpkg-deb", "--extract", deb, tmp_path)
    binary = tmp_path / "usr" / "bin" / "tarvik-orvela2"
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]",
                        run("readelf", "--dynamic", binary).stdout)
    assert needed
    resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", run("ldd", binary).stdout, re.M))
    depends = set(packaged.depends(deb))
    for library in needed:
        assert library in resolved, f"{library} does not resolve"
        owners = owning_packages(resolved[library])
        assert owners & depends, f"{library} comes from {owners or 'no package'}, not in Depends"


def owning_packages(path):
    # With merged /usr the database may know a library under /lib or /usr/lib.
    real = os.path.realpath(path)
    for candidate in dict.fromkeys((path, real, re.sub(r"^/usr/", "/", real),
                                    re.sub(r"^/(?!usr/)", "/usr/", path))):
        found = subprocess.run(["dpkg-query", "--search", candidate], capture_output=True,
                               text=True, timeout=60)
        if found.returncode == 0:
            return {name.split(":")[0] for name in found.stdout.split(": ", 1)[0].split(", ")}
    return set()


def test_deb_installs_into_an_empty_root(deb, installed_root):
    status = run("dpkg", f"--root={installed_root}", "--status", PACKAGE).stdout
    assert "Status: install ok installed" in status
    listed = run("dpkg", f"--root={installed_root}", "--listfiles", PACKAGE).stdout.split()
    assert {f"/usr/{f}" for f in FILES} <= set(listed)
    check_layout(installed_root / "usr")
