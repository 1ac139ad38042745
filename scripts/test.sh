#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs the unit
# tests, then the end-to-end tests under Xvfb, then cross-compiles the Windows
# client and runs its unit and end-to-end tests under Wine. With --deep it
# goes on to the unit and end-to-end tests under the address/undefined-behaviour
# sanitizers, the unit tests under the thread sanitizer, and a short run of
# each fuzzer. Needs root: the end-to-end tests make their own network and
# mount namespaces, so a user other than root goes through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
deep=false
case "$*" in
  "") ;;
  --deep) deep=true ;;
  *) echo "usage: bash scripts/test.sh [--deep]" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then exec sudo bash "$0" "$@"; fi
started=$SECONDS
section() { printf '\n=== %s (%dm%02ds) ===\n' "$1" $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)); }

bash scripts/install-deps.sh
section "warnings as errors: build, unit tests, end-to-end tests"
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci -L unit
ctest --preset ci -LE unit

section "Windows: cross-compiled build, unit tests, the installer and the end-to-end stage under Wine"
cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows
ctest --test-dir build/windows --output-on-failure -L e2e-wine

if [ "$deep" = false ]; then
  section "all passed (bash scripts/test.sh --deep adds the sanitizers and fuzzers)"
  exit 0
fi

section "address and undefined-behaviour sanitizers: unit and end-to-end tests"
cmake --preset asan >/dev/null
cmake --build --preset asan
# The resource tests read compiled bytes: nothing for a sanitizer to see.
ctest --preset asan -L unit -E '^resources[.]'
ctest --preset asan -LE unit

section "thread sanitizer: unit tests"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan

section "fuzzers: a short run of each"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz

section "all passed"
