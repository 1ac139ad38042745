#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every
# test: unit tests first, then the end-to-end tests under Xvfb. Needs root:
# the end-to-end tests make their own network and mount namespaces, so a
# user other than root goes through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then exec sudo bash "$0" "$@"; fi
bash scripts/install-deps.sh
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci -L unit
ctest --preset ci -LE unit
