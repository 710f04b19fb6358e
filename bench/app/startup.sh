#!/usr/bin/env bash
# Start-up time of the tessalo executable: from starting the process to its first frame, over the
# "large" and the "starter" local fixtures, under Xvfb; prints the median of five runs of each
# (aims: large under 1.5 s, starter under 300 ms), then signed in with an answering and with a
# silent keyring (bench/app/startup-keyring.sh). Needs a build (scripts/build).
#   bench/app/startup.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${TESSALO_BUILD_DIR:-$root/build}}
if [[ -z ${TESSALO_BENCH_INSIDE:-} ]]; then
  export TESSALO_BENCH_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$build"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

median_ms() {
  local fixture=$1 runs=() run
  for run in 1 2 3 4 5; do
    local home=$scratch/$fixture-$run
    mkdir -p "$home/data/Tessalo" "$home/config" "$home/cache" "$home/runtime"
    chmod 700 "$home/runtime"
    "$build/client/tessalo-shots" --write-fixture "$fixture" --data "$home/data/Tessalo" >/dev/null
    local started shown
    started=$(date +%s%3N)
    shown=$(HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
      XDG_RUNTIME_DIR=$home/runtime DBUS_SESSION_BUS_ADDRESS=unix:path=$home/no-bus \
      TESSALO_EXIT_AFTER_FIRST_FRAME=1 timeout 60 "$build/client/tessalo" 2>/dev/null |
      sed -n 's/^first frame at \([0-9]*\) ms$/\1/p')
    [[ -n $shown ]] || { echo "the $fixture run $run drew no frame" >&2; exit 1; }
    runs+=($((shown - started)))
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p
}

large=$(median_ms large)
starter=$(median_ms starter)
printf 'start-up to first frame, median of 5\n'
printf '  large fixture:   %s ms (aim < 1500)\n' "$large"
printf '  starter fixture: %s ms (aim < 300)\n' "$starter"
# Signed in, with a keyring that answers and one that never does: a session bus and keyring of its own.
env -u TESSALO_BENCH_INSIDE bash "$root/bench/app/startup-keyring.sh" "$build"
