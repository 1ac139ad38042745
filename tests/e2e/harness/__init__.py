"""Reusable pieces for driving the real client end to end.

sandbox   -- private namespaces, hosts file and trusted test CA
pki       -- throw-away certificate authorities made with openssl
tls_server, service_site, update_site, standins -- the stand-in HTTPS services
xsession  -- Xvfb + openbox + session bus
client    -- fresh user folders and client processes
x11       -- what the window manager and a user see of the windows
waiting   -- bounded waits
limits    -- every time limit, in seconds
bridge_probe -- the test host and its probe page's reports
permission_catalog -- the commands granted by default
artifacts -- screenshots worth keeping; diagnostics of a failed run
accessibility -- AT-SPI view of a session's windows; pressing buttons
browser, plain_http -- a stand-in default browser; plain HTTP that nothing should reach
user_input -- real keyboard and pointer input (xdotool)
update_check -- a run seen through its update check: query, prompt, quiet exit
"""
