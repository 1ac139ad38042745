"""The bridge's body limit as every stage checks it: the limit the build
compiled in, the answer a page gets over it, and the sizes around it."""
import pytest

from .compiled import BRIDGE_BODY_BYTES

BODY_CAP = BRIDGE_BODY_BYTES
TOO_LARGE = f"bridge request too large: arguments may take {BODY_CAP} bytes"

# (bytes, read): arguments of the app's own page at the cap are read and the
# command runs; one byte more is refused with TOO_LARGE.
BODY_SIZES = [
    pytest.param(BODY_CAP, True, id="at the cap"),
    pytest.param(BODY_CAP + 1, False, id="one over"),
]
