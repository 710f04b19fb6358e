# Signed in: the driver signs in to the stand-in with the session's keyring; the application then
# shows the deck list, and Ctrl+R asks the service for a sync. With the service gone and no copy
# on disk the window says it could not reach the server, and "Use This Device Only" opens the
# collection kept on this computer.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

app=$WALK_BUILD/client/tessalo
walk_signed_in
standin=$WALK_STANDIN_PID

start() {
  "$app" >"$WALK_TMP/app-$RANDOM.log" 2>&1 &
  WALK_PIDS+=("$!")
  app_pid=$!
  walk_wait "window('main') is not None"
}
syncs() { grep -c '^POST /api/v1/sync' "$WALK_TMP/requests.log" || true; }

start
walk_wait "item('walk.content')['text'] == 'deckList'"
walk_screenshot signedin-decks
before=$(syncs)
walk_keys Tessalo ctrl+r
for _ in $(seq 50); do (( $(syncs) > before )) && break; sleep 0.1; done
(( $(syncs) > before )) || walk_fail "Ctrl+R sent no sync"
walk_keys Tessalo ctrl+q
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done

kill "$standin"
rm -f "$XDG_DATA_HOME"/Tessalo/paired-*.json
start
walk_wait "item('walk.content')['text'] == 'failed'"
walk_wait "item('walk.failureTitle')['text'] == 'Could not reach the server'"
walk_screenshot signedin-unreachable
walk_click walk.useThisDeviceOnly
walk_wait "item('walk.content')['text'] in ('welcome', 'deckList')"
walk_screenshot signedin-local
walk_no_nested_loops
echo "signed-in walk: deck list, Ctrl+R syncs, unreachable service, then this device only"
