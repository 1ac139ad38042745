"""Process trees, read from /proc."""
from pathlib import Path

# Where the engine runs its page sandbox from; without either it cannot build one.
BUBBLEWRAP = "/usr/bin/bwrap"
BUS_PROXY = "/usr/bin/xdg-dbus-proxy"


def _parent_of(pid):
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    # The command name may hold spaces and brackets: fields follow the last ')'.
    return int(stat[stat.rindex(")") + 2:].split()[1])


def process_tree(root):
    """`root` and all its living descendants."""
    children = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            parent = _parent_of(int(entry.name))
            if parent is not None:
                children.setdefault(parent, []).append(int(entry.name))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo += children.get(pid, [])
    return tree
