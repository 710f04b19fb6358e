#!/usr/bin/env bash
# Launch to first window of a signed-in computer: with a keyring that answers, and with one that
# never does (a stand-in Secret Service holding every call, as a keyring stuck behind an unlock
# prompt that cannot show does). Median of five runs each, under Xvfb with a private session bus
# and a throwaway keyring, as the walks have (aims: 1 s with the silent keyring, about 0.7 s with
# the answering one). Needs a build (scripts/build); bench/app/startup.sh runs it too.
#   bench/app/startup-keyring.sh [build folder]
root=$(cd "$(dirname "$0")/../.." && pwd)
export TESSALO_BUILD_DIR=${1:-${TESSALO_BUILD_DIR:-$root/build}} TESSALO_SOURCE_DIR=$root
. "$root/testing/walks/lib.sh"
walk_begin "$0" "$@"

median_ms() {
  local runs=() run started shown
  for run in 1 2 3 4 5; do
    started=$(date +%s%3N)
    shown=$(env -u TESSALO_WALK_REPORT TESSALO_EXIT_AFTER_FIRST_FRAME=1 timeout 60 "$WALK_BUILD/client/tessalo" \
      2>/dev/null | sed -n 's/^first frame at \([0-9]*\) ms$/\1/p')
    [[ -n $shown ]] || { echo "run $run drew no frame" >&2; exit 1; }
    runs+=($((shown - started)))
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p
}

walk_signed_in
answering=$(median_ms)
walk_keyring_standin never
silent=$(median_ms)
printf 'signed in, launch to first window, median of 5\n'
printf '  keyring answers:        %s ms (aim about 700)\n' "$answering"
printf '  keyring never answers:  %s ms (aim < 1000; 120000 before the keyring was read off the main thread)\n' "$silent"
