# The store driver against the stand-in program with the session's real keyring: sign-in stores
# the credentials there, a later run finds them and loads the starter collection, and the
# stand-in's request log shows what was asked.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

driver=$WALK_BUILD/client/tessalo-driver
"$WALK_BUILD/client/tessalo-shots" --write-fixture starter --collection "$WALK_TMP/starter.json"
walk_standin --account ada@example.com pw --collection "$WALK_TMP/starter.json" --log "$WALK_TMP/requests.log"

expect() {  # expect OUTPUT LINE
  grep -qxF -- "$2" <<<"$1" || walk_fail "missing line: $2 in: $1"
}
out=$(printf '%s\n' "signin $WALK_SERVICE_URL ada@example.com pw" | "$driver" --data "$WALK_TMP/data" --keyring)
expect "$out" "signed in"
out=$(printf '%s\n' load status | "$driver" --data "$WALK_TMP/data" --keyring)
expect "$out" "phase: ready"
expect "$out" "mode: synced"
grep -q '^cards: 27$' <<<"$out" || walk_fail "the starter collection did not arrive: $out"
out=$(printf '%s\n' status | "$driver" --data "$WALK_TMP/data")
expect "$out" "mode: this device only"
grep -q '^POST /api/v1/' "$WALK_TMP/requests.log" || walk_fail "the stand-in logged no request"
if grep -q 'pw' "$WALK_TMP/requests.log"; then walk_fail "the request log holds a password"; fi
echo "keyring walk: credentials kept in the keyring, starter collection loaded"
