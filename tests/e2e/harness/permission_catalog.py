"""The permission catalog the client is built with: which commands its defaults grant."""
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
