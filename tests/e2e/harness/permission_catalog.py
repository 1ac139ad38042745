"""The permission catalog the client is built with: which commands its defaults grant,
and how a page is shown to be refused every one of them."""
import json
from pathlib import Path

_CATALOG = Path(__file__).resolve().parents[3] / "config/permissions/catalog.json"


def granted_commands(catalog=_CATALOG):
    """Wire names of every command the permission catalog's default sets allow."""
    wires = []
    for facility, entry in json.loads(Path(catalog).read_text()).items():
        commands = set(entry.get("commands", ()))
        for permission in entry.get("default", ()):
            command = permission.removeprefix("allow-").replace("-", "_")
            if permission.startswith("allow-") and command in commands:
                wires.append(f"plugin:{facility.split(':')[-1]}|{command}")
    return wires


def refused(wire):
    """What a page's `invoke(wire)` settles to when the permission set refuses it."""
    return {"ok": False, "error": f"Command {wire} not allowed by ACL", "type": "string"}


# How the engine fails a page's own fetch that its content rules stopped in the page.
STOPPED = "TypeError: Load failed"


def kept_out(outcome, wire):
    """Whether a page's `invoke(wire)` was refused with the bridge's text: the page script
    gives it for a request the engine stopped in the page, the bridge for one that arrived
    before the engine's rules were ready."""
    return outcome == refused(wire)


def invoke_every_granted():
    """Page script, for an async function with `facts`, `bridge` and `settle` in scope:
    invokes every granted command without arguments; the outcomes go to facts.granted."""
    return (f"facts.granted = {{}};\n"
            f"for (const wire of {json.dumps(granted_commands())}) "
            f"facts.granted[wire] = await settle(bridge.invoke(wire, {{}}));")


def not_refused(outcomes):
    """What a page got (from invoke_every_granted) for each granted command that it
    lacks or that was neither stopped nor refused, and for any other command it reports."""
    granted = set(granted_commands())
    return {wire: outcomes.get(wire) for wire in sorted(granted | set(outcomes))
            if wire not in granted or not kept_out(outcomes.get(wire), wire)}
