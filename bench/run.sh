#!/bin/bash
# Builds the dev preset and runs the four benchmarks with their defaults.
# Figures go to the terminal and to $OUT (text, raw JSON, the start-up chart).
#   bench/run.sh                        # build/dev, 10 runs each
#   bench/run.sh --refresh-chart        # also copies the chart to bench/results/startup.svg
#   RUNS=3 BRIDGE_RUNS=2 bench/run.sh   # a quick look
#   BUILD=/tmp/bench-build bench/run.sh # another build folder (configured if new)
# The benchmarks need root for their namespaces; sudo is used when needed.
set -euo pipefail

refresh_chart=false
case ${1:-} in
  "") ;;
  --refresh-chart) refresh_chart=true ;;
  *) echo "usage: bench/run.sh [--refresh-chart]" >&2; exit 2 ;;
esac

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$repo/build/dev}
runs=${RUNS:-10}
bridge_runs=${BRIDGE_RUNS:-5}
prompt_runs=${PROMPT_RUNS:-5}
out=${OUT:-$build/bench/results/$(date +%Y%m%d-%H%M%S)}

cd "$repo"
if [[ -z ${BUILD:-} ]]; then
  cmake --preset dev
  cmake --build --preset dev --target tarvik-orvela2 bench_floor bridge_host e2e_compiled_limits_json
else
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build" --target tarvik-orvela2 bench_floor bridge_host e2e_compiled_limits_json
fi

sandboxed=("$repo/tests/e2e/run-sandboxed")
[[ $(id -u) -eq 0 ]] || sandboxed=(sudo "${sandboxed[@]}")
mkdir -p "$out"

run() {
  local name=$1
  shift
  echo "== $name" >&2
  # Through env: sudo would drop the variable. The harness reads the
  # client's compiled limits from it.
  "${sandboxed[@]}" /usr/bin/env "ORVELA_COMPILED_LIMITS=$build/tests/e2e/compiled/compiled_limits.json" \
    /usr/bin/python3 "$repo/bench/$name.py" "$@" --json "$out/$name.json" | tee "$out/$name.txt"
}

run startup --client "$build/tarvik-orvela2" --floor "$build/bench/bench_floor" --runs "$runs" \
  --svg "$out/startup.svg"
run update_delay --client "$build/tarvik-orvela2" --runs "$runs"
run bridge --host "$build/tests/e2e/host/bridge_host" --runs "$bridge_runs"
run prompt_delay --client "$build/tarvik-orvela2" --runs "$prompt_runs"
echo "figures: $out" >&2
if $refresh_chart; then
  cp "$out/startup.svg" "$repo/bench/results/startup.svg"
  echo "chart copied to bench/results/startup.svg: update the machine, date and ratios above it in README.md" >&2
fi
