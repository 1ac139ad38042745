"""Time limits of the e2e tests, the harness and the benchmarks, in seconds.

Generous: CI has two cores, and another web view may be starting. A limit
bounds a wait that ends far sooner unless something is wrong. Only QUIET is
sat out in full, as it stands for "never", and only where nothing observable
can end the wait (the Wine stage's task dialogs and browser starts).
"""

# Start-up
X_START = 15            # Xvfb, openbox and the bus are ready
WINDOW_MAPPED = 45      # client started -> its window is viewable
PAGE_LOADED = 60        # client started -> the page reported its load event
PROBE_DONE = 60         # host or client started -> the probe's report arrived
STARTUP_FAILURE = 30    # client without a display has exited
SECOND_START = 10       # a start while the client runs -> it handed over and exited
UPDATE_REQUEST = 60     # client started -> its update query reached the stand-in
UPDATE_ASKED = 10       # page loaded -> the update query, if the client makes one, arrived
UPDATE_CHECK_ENDED = 90  # query sent -> the check is over (its two 30 s phases at most)
ERROR_PAGE = 60         # client started, or a retry pressed -> its error page shows to assistive technology

# Reactions
WM_REACTION = 10        # window manager applied a request (maximize, resize, focus)
PROMPT_SHOWN = 20       # offer served -> the update prompt is showing
DIALOG_SHOWN = 30       # a probe step asked for a dialog -> its window is viewable
BROWSER_STARTED = 20    # link accepted -> the default browser (or mail, phone app) was started
PROMPT_EXIT = 5         # close request -> process gone
POPUP_SHOWN = 30        # click on a page's window.open -> the popup is viewable, its page reported
WINDOW_CLOSED = 10      # a window asked to close (by the user or a script) is gone
KEY_REACTION = 30       # a key or button pressed -> the page, the window or a dialog it opens reacted

# Downloads
DOWNLOADS_DONE = 30     # page loaded -> its downloads are saved, refused or failed, and the notices sent
REVEALED = 10           # a notice's action invoked -> the file manager was asked to show the file
RETRIED = 90            # the service is back -> its page replaced the error page with no input
                        # (the longest wait between retries, then a load)

# "Never"
QUIET = 3               # nothing happening for this long counts as "never" (~30x usual)

# Helper programs
COMMAND = 30            # one run of a command-line tool (openssl, mount, xdotool, import, gio)
TEARDOWN = 10           # a helper process ends after being asked to
ACCESSIBILITY_REPLY = 30  # one request to the accessibility agent, its AT-SPI calls included

# Stand-in servers
TLS_HANDSHAKE = 10      # one connection's handshake
IDLE_CONNECTION = 30    # a kept-alive connection without a request is dropped
WITHHELD_REPLY = 600    # a withheld reply is given up at the latest

# Benchmarks
BRIDGE_PHASE = 10       # one timed bridge phase may take this much beyond twice its length
