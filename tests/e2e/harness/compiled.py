"""The limits the client under test was compiled with, as its build read them
from the compiled code (tests/e2e/compiled) into the file that
$ORVELA_COMPILED_LIMITS names; ctest sets it. Tests take a limit from here
rather than restating it; a build whose limits are not the product's fails
every stage on import, before a table built on them could pass."""
import json
import os
from pathlib import Path

ENV = "ORVELA_COMPILED_LIMITS"


def _read():
    value = os.environ.get(ENV)
    if not value:
        raise RuntimeError(f"{ENV} is not set: the build tree's compiled_limits.json "
                           "(tests/e2e/compiled, or tests/win32/e2e/compiled in a Windows build)")
    return json.loads(Path(value).read_text())


# The product's limits, written out once.
PRODUCT = {"update_reply_bytes": 1 << 20, "update_phase_seconds": 30, "update_redirects": 10,
           "bridge_body_bytes": 1 << 20}

_limits = _read()
if _limits != PRODUCT:
    raise RuntimeError(f"the client was built with the limits {_limits}, not the product's {PRODUCT}")
UPDATE_REPLY_BYTES = _limits["update_reply_bytes"]      # the longest update reply read
UPDATE_PHASE_SECONDS = _limits["update_phase_seconds"]  # for its headers, then as long for its body
UPDATE_REDIRECTS = _limits["update_redirects"]          # followed by one query; one more fails it
BRIDGE_BODY_BYTES = _limits["bridge_body_bytes"]        # the most a bridge request's arguments take
