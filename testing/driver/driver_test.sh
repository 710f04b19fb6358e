#!/usr/bin/env bash
# End to end from the shell: the driver over a data folder, against the stand-in program.
#   driver_test.sh DRIVER STANDIN
set -euo pipefail
driver=$1
standin=$2
work=$(mktemp -d)
standin_pid=
cleanup() {
  if [ -n "$standin_pid" ]; then kill "$standin_pid" 2>/dev/null || true; wait "$standin_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
expect() {  # expect OUTPUT LINE
  grep -qxF -- "$2" <<<"$1" || { echo "$1" >&2; fail "missing line: $2"; }
}

# Both ways of asking list every command.
for out in "$("$driver" --help)" "$(printf 'help\n' | "$driver" --data "$work/help")"; do
  for command in status answer load sync signin signout network fit help; do
    grep -qE "^  ([a-z]+ \| )?$command " <<<"$out" || { echo "$out" >&2; fail "help does not list $command"; }
  done
done

# A local collection: answers recorded in one run are there in the next.
out=$(printf 'answer 00000000-0000-4000-8000-000000000001 3 2\nanswer x 9 1\nstatus\n' | "$driver" --data "$work/local")
expect "$out" "recorded"
expect "$out" "answers: 1"
expect "$out" "mode: this device only"
grep -q '^refused: An answer could not be saved: ' <<<"$out" || fail "a bad answer was not refused"
out=$(printf 'status\nfit\n' | "$driver" --data "$work/local")
expect "$out" "answers: 1"
grep -q '^fit: ' <<<"$out" || fail "fit printed nothing"
[ -f "$work/local/collection.json" ] || fail "no collection file"

# Signing in hands the local answer over; later answers sync; signing out keeps the unsent ones.
"$standin" --account ada@example.com pw >"$work/standin.out" &
standin_pid=$!
for _ in $(seq 100); do
  grep -q '^Serving ' "$work/standin.out" 2>/dev/null && break
  sleep 0.05
done
base=$(sed -n 's/^Serving \([^ ]*\) .*/\1/p' "$work/standin.out")
[ -n "$base" ] || fail "the stand-in did not start"

out=$(printf '%s\n' "signin $base ada@example.com pw" "status" "answer first 4 1.5" "sync" \
  "signin http://example.com ada@example.com pw" "signout" "status" | "$driver" --data "$work/local")
expect "$out" "signed in"
expect "$out" "mode: synced"
expect "$out" "answersQueued: 0"
expect "$out" "recorded"
expect "$out" "queued: 0"
expect "$out" "sign-in failed: Tessalo signs in only over https, so that your password is never sent in clear."
expect "$out" "signed out"
expect "$out" "mode: this device only"
ls "$work/local"/paired-*.json >/dev/null 2>&1 && fail "the signed-in copy outlived the sign-out"

# An answer not yet sent at sign-out waits in its own file and goes up at the next sign-in.
out=$(printf '%s\n' "signin $base ada@example.com pw" "answer first 2 3" "signout" | "$driver" --data "$work/local")
expect "$out" "signed out"
ls "$work/local"/unsent-*.json >/dev/null 2>&1 || fail "no kept answers file"
out=$(printf '%s\n' "signin $base ada@example.com pw" "status" | "$driver" --data "$work/local")
expect "$out" "answersQueued: 0"
ls "$work/local"/unsent-*.json >/dev/null 2>&1 && fail "the kept answers file outlived the sign-in"
echo "driver end to end: ok"
