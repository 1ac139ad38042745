"""One client start seen through its update check: the query and whatever else
the update site was asked, the prompt's texts, the check's end, the quiet exit.

How the client is started and how its windows are found is the caller's:
`start` takes both as functions, so any desktop can drive it.
"""
from dataclasses import dataclass

from . import update_site
from .limits import UPDATE_CHECK_ENDED, UPDATE_REQUEST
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

    def check_running(self):
        return CHECK_THREAD in thread_names(self.client.pid)

    def wait_check_ended(self):
        """Waits until the check's thread has ended, so that what it found, if
        anything, is posted to the window's loop. It starts before it asks: once
        anything it asked has arrived, its absence is its end."""
        wait_until(lambda: not self.check_running(), UPDATE_CHECK_ENDED,
                   "the update check's thread to end", unless=self.client.gone)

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
    standins.update.scenario = scenario
    client = launch()
    window = main_window(client)
    query = await_query(standins, client) if wait_for_query else None
    return UpdateCheck(client, window, query, standins)
