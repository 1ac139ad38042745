"""The client's executable as Windows' loader reads it: what the linker put
among its resources, beside what the resource compiler made of windows/ (the
compiled .res is checked on the build machine, tests/resources)."""
from wine import executable
from wine.install import CLIENT_ENV, file_from_env

import windows_manifest

EN_US = 1033


def test_manifest_is_the_common_controls_dependency_alone():
    """One manifest, the 334-byte one: a toolchain's default manifest or a
    DPI-awareness block would show here."""
    found = executable.resources(file_from_env(CLIENT_ENV).read_bytes())
    manifests = {key: data for key, data in found.items() if key[0] == executable.RT_MANIFEST}
    assert list(manifests) == [(executable.RT_MANIFEST, 1, EN_US)]
    windows_manifest.check(manifests[(executable.RT_MANIFEST, 1, EN_US)])
