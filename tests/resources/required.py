"""Tools a test needs: under ctest (which sets ORVELA_REQUIRE_TOOLS) a missing
one fails the test and names its package; only a local pytest run skips."""
import os

import pytest

REQUIRE_ENV = "ORVELA_REQUIRE_TOOLS"


def tool(present, package, what):
    if present:
        return
    message = f"{what} needs the Debian package {package} (scripts/install-deps.sh installs it)"
    if os.environ.get(REQUIRE_ENV):
        pytest.fail(message, pytrace=False)
    pytest.skip(f"{message}; skipped in a local run only, {REQUIRE_ENV} makes it fail")
