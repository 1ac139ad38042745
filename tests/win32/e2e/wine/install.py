"""The programs under test, from the environment, and the client installed in a prefix."""
import filecmp
import os
import shutil
from pathlib import Path

CLIENT_ENV = "ORVELA_WIN_CLIENT"               # tarvik-orvela2.exe
STANDIN_RUNTIME_ENV = "ORVELA_STANDIN_RUNTIME"  # the stand-in's WebView2Loader.dll
REAL_LOADER_ENV = "ORVELA_WEBVIEW_LOADER"       # the SDK's WebView2Loader.dll
WINDOW_READER_ENV = "ORVELA_WINDOW_READER"      # window_reader.exe
HOST_ENV = "ORVELA_WIN_BRIDGE_HOST"             # bridge_host.exe: a window at any address, the app's page included
LOADER_NAME = "WebView2Loader.dll"
CLIENT_NAME = "tarvik-orvela2.exe"


def file_from_env(variable) -> Path:
    value = os.environ.get(variable, "")
    if not value or not Path(value).is_absolute():
        raise RuntimeError(f"set {variable} to an absolute path")
    if not Path(value).is_file():
        raise RuntimeError(f"{variable}={value} is not a file")
    return Path(value)


def install(prefix, folder: str, loader: Path, program_env=CLIENT_ENV) -> Path:
    """Copies the client (or the program `program_env` names) and `loader` into
    C:\\Program Files\\<folder>, as a user's copy of the two files would be;
    returns the program's path on the Unix side."""
    target = prefix.drive_c / "Program Files" / folder
    target.mkdir(parents=True, exist_ok=True)
    program = file_from_env(program_env)
    name = CLIENT_NAME if program_env == CLIENT_ENV else program.name
    _put(program, target / name)
    _put(loader, target / LOADER_NAME)
    return target / name


def _put(source: Path, path: Path):
    """`source` at `path`, never written in place: a start still running from
    there keeps the file it has, as Windows keeps an image in use from being
    written. Wine maps an image's page-aligned sections (its import table, its
    data) from the file itself, and a truncation drops even the pages it wrote
    since, so a copy over the file would undo the running start's imports."""
    if path.is_file() and filecmp.cmp(source, path, shallow=False):
        return
    fresh = path.with_name(path.name + ".new")
    shutil.copyfile(source, fresh)
    os.replace(fresh, path)
