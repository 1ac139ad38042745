#!/usr/bin/env bash
# Runs the unchanged client on this display against local stand-ins of the web
# service and the update service, with no network access at all.
# Usage: sudo scripts/preview.sh [CLIENT]   (CLIENT defaults to build/dev/tarvik-orvela2)
# Root is needed for the private network namespace. The client reaches the X
# server through its socket in /tmp/.X11-unix (abstract sockets stay outside).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
client=$(realpath -m "${1:-$repo/build/dev/tarvik-orvela2}")

if [ ! -x "$client" ]; then
  echo "preview: no client at $client (build it first: cmake --preset dev && cmake --build --preset dev)" >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=DISPLAY,XAUTHORITY "$0" "$client"
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "preview: DISPLAY is not set" >&2
  exit 1
fi
display_number=${DISPLAY#*:}
display_number=${display_number%%.*}
if [ ! -S "/tmp/.X11-unix/X$display_number" ]; then
  echo "preview: no socket /tmp/.X11-unix/X$display_number for DISPLAY=$DISPLAY" >&2
  exit 1
fi
# Under sudo the caller's X authority file is not always passed on.
if [ -z "${XAUTHORITY:-}" ] && [ -n "${SUDO_USER:-}" ]; then
  user_home=$(getent passwd "$SUDO_USER" | cut -d: -f6)
  if [ -r "$user_home/.Xauthority" ]; then export XAUTHORITY="$user_home/.Xauthority"; fi
fi
exec "$repo/tests/e2e/run-sandboxed" /usr/bin/python3 "$repo/tests/e2e/programs/preview.py" "$client"
