"""The programs under test, from the environment, and the client installed in a prefix."""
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
    shutil.copyfile(program, target / name)
    shutil.copyfile(loader, target / LOADER_NAME)
    return target / name
