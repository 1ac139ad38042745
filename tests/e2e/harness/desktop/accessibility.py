"""What assistive technology sees of a client's windows, and pressing its buttons, via AT-SPI.

libatspi binds a process to the first accessibility bus it meets, but every
test has its own X session and bus; so each session gets an agent process
(this module run with -m) that speaks JSON lines on stdin/stdout.
The client must run without NO_AT_BRIDGE (launch it with tuning={}).
"""
import json
import os
import select
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

from ..limits import ACCESSIBILITY_REPLY, TEARDOWN
from ..waiting import WaitTimeout, check_abandon, wait_until

_POLL = 0.1          # between tree snapshots while waiting
_MAX_NODES = 400     # a window's walk stops here; the page can be large
_HARNESS_PARENT = Path(__file__).resolve().parents[2]


class AccessibilityError(AssertionError):
    """The agent could not answer (e.g. the tree changed under it)."""


@dataclass(frozen=True)
class Node:
    role: str        # AT-SPI role name, e.g. "push button"
    name: str
    text: str | None  # the Text interface's whole content, if it has one
    actions: tuple
    attributes: tuple = ()  # a document's, as "Name:value" (e.g. "URI:about:blank")
    states: frozenset = frozenset()  # e.g. "focused", "default"

    def attribute(self, name):
        """A document attribute's value, or None."""
        return next((a.partition(":")[2] for a in self.attributes
                     if a.partition(":")[0] == name), None)


@dataclass(frozen=True)
class Window:
    """A top-level accessible of an application and everything inside it."""
    role: str
    name: str
    states: frozenset
    nodes: tuple
    description: str = ""
    described_by: tuple = ()  # the nodes its described-by relation points at

    def node(self, role, name):
        """The one node with that role and name."""
        [found] = [node for node in self.nodes if node.role == role and node.name == name]
        return found

    def names(self, role):
        return [node.name for node in self.nodes if node.role == role]

    @property
    def buttons(self):
        return self.names("push button")

    @property
    def labels(self):
        return [node for node in self.nodes if node.role == "label"]


class Accessibility:
    """Agent for one X session; `session_env` is XSession.env. Use as a context manager."""

    def __init__(self, session_env, log: Path):
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "PYTHONPATH": str(_HARNESS_PARENT),
               "PYTHONDONTWRITEBYTECODE": "1", "PYTHONUNBUFFERED": "1",
               **{k: v for k, v in session_env.items() if v is not None}}
        with open(log, "wb") as errors:
            self._agent = subprocess.Popen(
                [sys.executable, "-m", __name__], env=env,
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors)
        self._log = log
        self._pending = b""

    def __enter__(self):
        return self

    def __exit__(self, *_exc):
        self.close()

    def close(self):
        if self._agent.poll() is None:
            self._agent.stdin.close()
            try:
                self._agent.wait(TEARDOWN)
            except subprocess.TimeoutExpired:
                self._agent.kill()
                self._agent.wait(TEARDOWN)

    def _ask(self, **request):
        self._agent.stdin.write((json.dumps(request) + "\n").encode())
        self._agent.stdin.flush()
        deadline = time.monotonic() + ACCESSIBILITY_REPLY
        while b"\n" not in self._pending:
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not select.select([self._agent.stdout], [], [], remaining)[0]:
                self._agent.kill()
                raise WaitTimeout(f"accessibility agent silent for {ACCESSIBILITY_REPLY}s "
                                  f"on {request}")
            chunk = os.read(self._agent.stdout.fileno(), 65536)
            if not chunk:
                raise AccessibilityError(f"accessibility agent died: {self._log.read_text()}")
            self._pending += chunk
        line, self._pending = self._pending.split(b"\n", 1)
        reply = json.loads(line)
        if not reply["ok"]:
            raise AccessibilityError(reply["error"])
        return reply["result"]

    def windows(self, pid):
        """The showing top-level accessibles of process `pid` (empty if it has none)."""
        def node(n):
            return Node(n["role"], n["name"], n["text"], tuple(n["actions"]),
                        tuple(n["attributes"]), frozenset(n["states"]))

        return [Window(w["role"], w["name"], frozenset(w["states"]),
                       tuple(node(n) for n in w["nodes"]), w["description"],
                       tuple(node(n) for n in w["described_by"]))
                for w in self._ask(op="windows", pid=pid)]

    def whole_windows(self, pid, timeout, unless=None):
        """windows(pid) from a walk that finished: one that the tree changed under
        is walked again, and one that keeps failing for `timeout` seconds fails."""
        def read():
            try:
                return (self.windows(pid),)
            except AccessibilityError:
                return None
        [windows] = wait_until(read, timeout, f"a whole read of the windows of pid {pid}",
                               interval=_POLL, unless=unless)
        return windows

    def wait_for_window(self, pid, role, timeout, unless=None):
        """The first showing top-level accessible of `pid` with that role."""
        deadline = time.monotonic() + timeout
        last_error = None
        while True:
            try:
                found = [w for w in self.windows(pid) if w.role == role]
                if found:
                    return found[0]
            except AccessibilityError as error:
                last_error = error  # e.g. a window went away mid-walk; look again
            check_abandon(unless, f"a {role} of pid {pid}")
            if time.monotonic() >= deadline:
                raise WaitTimeout(f"timed out after {timeout:g}s waiting for a {role} of pid {pid}"
                                  f"; last error: {last_error}")
            time.sleep(_POLL)

    def press(self, pid, window: Window, button, action="click"):
        """Performs a button's action as a screen reader user does; False if refused."""
        return self._ask(op="press", pid=pid, role=window.role, window=window.name,
                         button=button, action=action)


# --- the agent ---------------------------------------------------------------

def _serve():
    import pyatspi
    from gi.repository import GLib

    context = GLib.MainContext.default()

    def toplevels(pid):
        # Deliver queued tree-change events, and forget what was cached before them.
        while context.iteration(False):
            pass
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                mine = app is not None and app.get_process_id() == pid
            except GLib.Error:
                continue  # an application that has just gone away
            if mine:
                app.clear_cache()
                for window in app:
                    if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                        yield window

    def describe_node(acc):
        try:
            text = acc.queryText()
            content = text.getText(0, text.characterCount)
        except NotImplementedError:
            content = None
        try:
            action = acc.queryAction()
            actions = [action.getName(i) for i in range(action.nActions)]
        except NotImplementedError:
            actions = []
        try:
            attributes = list(acc.queryDocument().getAttributes())
        except NotImplementedError:
            attributes = []
        return {"role": acc.getRoleName(), "name": acc.name, "text": content,
                "actions": actions, "attributes": attributes,
                "states": [s.value_nick for s in acc.getState().getStates()]}

    def described_by(window):
        return [describe_node(relation.getTarget(i))
                for relation in window.getRelationSet()
                if relation.getRelationType() == pyatspi.RELATION_DESCRIBED_BY
                for i in range(relation.getNTargets())]

    def descendants(window):
        stack, count = list(window)[::-1], 0
        while stack and count < _MAX_NODES:
            acc = stack.pop()
            if acc is None:
                continue
            count += 1
            yield acc
            stack.extend(list(acc)[::-1])

    def windows(pid):
        return [{"role": w.getRoleName(), "name": w.name,
                 "states": [s.value_nick for s in w.getState().getStates()],
                 "nodes": [describe_node(a) for a in descendants(w)],
                 "description": w.description, "described_by": described_by(w)}
                for w in toplevels(pid)]

    def press(pid, role, window, button, action):
        for top in toplevels(pid):
            if top.getRoleName() != role or top.name != window:
                continue
            for acc in descendants(top):
                if acc.getRoleName() == "push button" and acc.name == button:
                    actions = acc.queryAction()
                    for i in range(actions.nActions):
                        if actions.getName(i) == action:
                            return bool(actions.doAction(i))
                    raise LookupError(f"{button!r} has no {action!r} action")
        raise LookupError(f"no showing {role} {window!r} with a button {button!r}")

    operations = {"windows": windows, "press": press}
    for line in sys.stdin:
        request = json.loads(line)
        operation = operations[request.pop("op")]
        try:
            reply = {"ok": True, "result": operation(**request)}
        except Exception as error:  # reported to the test, which decides
            reply = {"ok": False, "error": f"{type(error).__name__}: {error}"}
        sys.stdout.write(json.dumps(reply) + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    _serve()
