"""Process trees, read from /proc."""
from pathlib import Path

# Where the engine runs its page sandbox from; without either it cannot build one.
BUBBLEWRAP = "/usr/bin/bwrap"
BUS_PROXY = "/usr/bin/xdg-dbus-proxy"


def _parent_of(pid):
    fields = _status_fields(pid)
    return int(fields[1]) if fields else None


def _status_fields(pid):
    """The fields of /proc/PID/stat after the command name, or None once it is gone."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    # The command name may hold spaces and brackets: fields follow the last ')'.
    return stat[stat.rindex(")") + 2:].split()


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


def group_members(group):
    """The living processes of process group `group`."""
    found = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            fields = _status_fields(int(entry.name))
            if fields and fields[0] != "Z" and int(fields[2]) == group:
                found.append(int(entry.name))
    return found


def thread_names(root):
    """The names of the threads of `root` and its descendants."""
    names = []
    for pid in process_tree(root):
        for comm in Path(f"/proc/{pid}/task").glob("*/comm"):
            try:
                names.append(comm.read_text().rstrip("\n"))
            except OSError:
                pass  # the thread has just ended
    return names
