#!/usr/bin/env bash
# Renders the application mark icons/app-icon.svg into the icon files that the
# build and the packages use. The results are committed, so building needs no
# renderer; run this again after changing the drawing.
#   tools/render-icons.sh [OUTPUT_DIR]    (default: icons/)
# Needs rsvg-convert (librsvg2-bin) and /usr/bin/python3.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source="$root/icons/app-icon.svg"
out="${1:-$root/icons}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

render() { # SIZE OUTPUT
  rsvg-convert --width "$1" --height "$1" --format png --output "$2" "$source"
}

mkdir -p "$out"
render 32 "$out/32x32.png"
render 128 "$out/128x128.png"
render 256 "$out/128x128@2x.png"
# The file icon of the Windows executable: one 16 x 16 PNG entry.
render 16 "$work/16x16.png"
/usr/bin/python3 "$root/tools/png-to-ico.py" "$out/icon.ico" "$work/16x16.png"
