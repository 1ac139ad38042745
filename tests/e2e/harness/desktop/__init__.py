"""The Linux desktop the client runs on in these tests, and what a user does there.

session   -- what every private desktop session shares: its daemons and a session bus
xsession  -- Xvfb + openbox + session bus
wayland_session -- weston (headless) + session bus, no X server
client    -- fresh HOME/XDG folders and client processes joining a session
x11       -- what the window manager and a user see of the windows
accessibility -- AT-SPI view of a session's windows; pressing buttons
bus_standins -- notification service and file manager stand-ins on the session bus
browser   -- a stand-in default browser, made the default through XDG
user_input -- real keyboard and pointer input (xdotool)
update_prompt -- the update prompt on an X session: finding it, answering it, no prompt
"""
