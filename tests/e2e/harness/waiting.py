"""Bounded waiting; no wait in the e2e tests may run forever."""
import time

# Limits shared by tests and the benchmark (seconds). Generous: CI has 2 cores.
X_START = 15          # Xvfb, openbox and the bus are ready
WINDOW_MAPPED = 45    # client started -> its window is viewable
PAGE_LOADED = 60      # client started -> the page reported its load event
WM_REACTION = 10      # window manager applied a request (maximize, resize)
PROMPT_EXIT = 5       # close request -> process gone
STARTUP_FAILURE = 30  # client without a display has exited
TEARDOWN = 10         # a helper process ends after being asked to
UPDATE_REQUEST = 60   # client started -> its update query reached the stand-in
PROMPT_SHOWN = 20     # offer served -> the update prompt is showing
BROWSER_STARTED = 20  # link accepted -> the default browser was started
QUIET = 3             # nothing happening for this long counts as "never" (~30x usual)


class WaitTimeout(AssertionError):
    """A condition did not come true in time."""


class WaitAbandoned(AssertionError):
    """A condition can no longer come true (e.g. the client has exited)."""


def check_abandon(unless, what):
    """Raises WaitAbandoned if `unless` (optional callable) gives a reason."""
    reason = unless() if unless is not None else None
    if reason:
        raise WaitAbandoned(f"gave up waiting for {what}: {reason}")


def wait_until(predicate, timeout, what, interval=0.05, unless=None, pause=time.sleep):
    """Returns the first truthy predicate() or raises WaitTimeout after `timeout` seconds.

    `unless` returns a reason to give up early, or None. `pause(seconds)` waits
    between tries; it may return early when something happened.
    """
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        check_abandon(unless, what)
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise WaitTimeout(f"timed out after {timeout:g}s waiting for {what}")
        pause(min(interval, remaining))
