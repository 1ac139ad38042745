"""Reusable pieces for driving the real client end to end.

The modules here know nothing of the desktop the client runs on, so a stage
for another backend can take them as they are; what a Linux desktop session
needs (X, Wayland, AT-SPI, the session bus, input) is in `desktop/`, and
nothing here imports it.

sandbox   -- private namespaces, hosts file and trusted test CA
pki       -- throw-away certificate authorities made with openssl
tls_server, service_site, update_site, standins -- the stand-in HTTPS services
plain_http -- plain HTTP that nothing should reach
proxy     -- a CONNECT proxy on loopback
update_check -- a run seen through its update check: query, prompt texts, quiet exit
program   -- programs under test: found from the environment, run in a process group
processes -- process trees
waiting   -- bounded waits
limits    -- every time limit, in seconds
compiled  -- the client's own limits, as its build compiled them
update_cases, bridge_cases -- the tables of cases every stage checks
bridge_probe -- the test host and its probe page's reports
permission_catalog -- the commands granted by default
artifacts -- screenshots worth keeping; diagnostics of a failed run
"""
