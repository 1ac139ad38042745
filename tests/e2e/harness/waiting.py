"""Bounded waiting; no wait in the e2e tests may run forever."""
import time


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
