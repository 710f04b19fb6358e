# The Sync pane signed in: opened by its settings link, "Sync Now" reaches the service; with the
# service gone, the next start shows the store's offline notice as the status line.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

app=$WALK_BUILD/client/tessalo
walk_signed_in
standin=$WALK_STANDIN_PID

start() {
  "$app" tessalo://settings/sync >"$WALK_TMP/app-$RANDOM.log" 2>&1 &
  WALK_PIDS+=("$!")
  app_pid=$!
  walk_wait "window('main') is not None"
  walk_wait "item('walk.sync.now') is not None"
}
syncs() { grep -c '^POST /api/v1/sync' "$WALK_TMP/requests.log" || true; }

start
walk_wait "item('walk.sync.now')['enabled']"
before=$(syncs)
walk_click walk.sync.now
for _ in $(seq 50); do (( $(syncs) > before )) && break; sleep 0.1; done
(( $(syncs) > before )) || walk_fail "Sync Now sent no sync"
walk_wait "item('walk.sync.status')['text'] == 'Up to date.'"
walk_screenshot settings-sync-up-to-date
walk_keys Tessalo ctrl+q
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done

kill "$standin"
start
walk_wait "item('walk.sync.status')['text'].startswith('Could not reach the server')"
walk_screenshot settings-sync-offline
echo "sync walk: Sync Now reached the service; without it the status line is the offline notice"
