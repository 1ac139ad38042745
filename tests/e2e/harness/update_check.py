"""One client start seen through its update check: the query and whatever else
the update site was asked, the prompt's texts, the check's end, the quiet exit.

How the client is started and how its windows are found is the caller's:
`start` takes both as functions, so any desktop can drive it.
"""
import threading
from dataclasses import dataclass

from . import update_site
from .limits import UPDATE_CHECK_ENDED, UPDATE_REQUEST, WM_REACTION
from .processes import thread_names
from .standins import StandIns
from .waiting import wait_until

PROMPT_TITLE = "TarvikOrvela2.0 升级提醒"
ACCEPT = "立即下载"
DECLINE = "稍后"
CHECK_THREAD = "update-check"  # the client's name for the thread that runs the check


def prompt_message(version, changelog):
    return f"发现新版本 v{version}，是否立即下载更新？\n\n更新说明：\n{changelog}"


@dataclass
class UpdateCheck:
    client: object       # program.Program
    window: object       # the main window, as the caller's desktop names it
    query: object        # tls_server.Request, or None if not waited for
    standins: StandIns
    seen: threading.Event  # the check's thread was seen by its name while it asked

    def check_running(self):
        return CHECK_THREAD in thread_names(self.client.pid)

    def wait_check_ended(self):
        """Waits until the check's thread has ended, so that what it found, if
        anything, is posted to the window's loop. Its absence counts as its end
        only once it was seen: by its name while start() held its query, or
        still running now, or, if it never got to ask, by its handshake."""
        wait_until(lambda: self.seen.is_set() or self.check_running()
                   or self._refused_before_asking(), UPDATE_REQUEST,
                   "the update check's thread by its name", unless=self.client.gone)
        wait_until(lambda: not self.check_running(), UPDATE_CHECK_ENDED,
                   "the update check's thread to end", unless=self.client.gone)

    def _refused_before_asking(self):
        since = self.client.started_at
        to_update_site = lambda entry: entry.sni == update_site.HOST and entry.at >= since  # noqa: E731
        contacted = (self.standins.handshakes.snapshot(to_update_site)
                     or self.standins.tls_failures.snapshot(to_update_site))
        return contacted and not update_requests(self.standins, since)

    def assert_quiet_exit(self):
        """Once the main window is closed: the process ends promptly with 0, having
        printed nothing."""
        self.client.end(close=lambda: None)


def update_requests(standins, since=0.0):
    """What the update site was asked since `since`, in order."""
    return standins.requests.snapshot(lambda r: r.host == update_site.HOST and r.at >= since)


def await_query(standins, client, timeout=UPDATE_REQUEST):
    """The first update query `client` sent since it started."""
    return standins.wait_for_request(update_site.HOST, None, None, timeout,
                                     since=client.started_at, unless=client.gone)


def start(scenario, launch, main_window, standins, wait_for_query=True):
    """Starts a client with launch() whose update query `scenario` answers; waits for
    main_window(client), its main window, and (unless told not to) for the query."""
    seen = threading.Event()
    launched = []

    def held_until_seen(request):
        # The first query is answered once the thread that waits for it shows
        # by its name: a check that never names it fails wait_check_ended().
        if not seen.is_set():
            try:
                client = wait_until(lambda: launched and launched[0], WM_REACTION, "the client")
                wait_until(lambda: CHECK_THREAD in thread_names(client.pid), WM_REACTION,
                           "the update check's thread by its name", unless=client.gone)
                seen.set()
            except AssertionError:
                pass  # answered all the same: wait_check_ended() fails on it
        return scenario(request)

    standins.update.scenario = held_until_seen
    client = launch()
    launched.append(client)
    window = main_window(client)
    query = await_query(standins, client) if wait_for_query else None
    return UpdateCheck(client, window, query, standins, seen)
